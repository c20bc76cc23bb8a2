// The creators of the five property classes (Mapper, MIProps, MIPropsStyle,
// MIPropsLabelProps, MIPropsLabelStyle), which the server registers under the program's
// ProgIDs and the attach creates by those ProgIDs.
#pragma once

#include "platform/automation/variant.h"

namespace tessaly {

class Mapper;
class MIProps;

platform::ObjectRef newMapper();
platform::ObjectRef newMIProps();
platform::ObjectRef newMIPropsStyle();
platform::ObjectRef newMIPropsLabelProps();
platform::ObjectRef newMIPropsLabelStyle();

// The MapInfo property objects the attach bound in gMapper and gProps; error 91 when the
// variable holds none, or a MapX host's object.
Mapper& boundMapper();
MIProps& boundMIProps();

}  // namespace tessaly
