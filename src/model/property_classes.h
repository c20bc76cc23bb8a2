// The creators of the five property classes (Mapper, MIProps, MIPropsStyle,
// MIPropsLabelProps, MIPropsLabelStyle), which the server registers under the program's
// ProgIDs and the attach creates by those ProgIDs.
#pragma once

#include "platform/automation/variant.h"

namespace tessaly {

platform::ObjectRef newMapper();
platform::ObjectRef newMIProps();
platform::ObjectRef newMIPropsStyle();
platform::ObjectRef newMIPropsLabelProps();
platform::ObjectRef newMIPropsLabelStyle();

}  // namespace tessaly
