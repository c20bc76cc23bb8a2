// The creators of the five property classes, which the server registers under the program's
// ProgIDs and the attach creates by those ProgIDs.
#include "model/property_classes.h"

#include <memory>

#include "core/state.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "model/mi_props_style.h"
#include "platform/automation/error.h"

namespace tessaly {

platform::ObjectRef newMapper() {
  return std::make_shared<Mapper>();
}
platform::ObjectRef newMIProps() {
  return std::make_shared<MIProps>();
}
platform::ObjectRef newMIPropsStyle() {
  return std::make_shared<MIPropsStyle>();
}
platform::ObjectRef newMIPropsLabelProps() {
  return std::make_shared<MIPropsLabelProps>();
}
platform::ObjectRef newMIPropsLabelStyle() {
  return std::make_shared<MIPropsLabelStyle>();
}

Mapper& boundMapper() {
  auto* mapper = dynamic_cast<Mapper*>(state.gMapper.get());
  if (!mapper) platform::raise(platform::err::kObjectNotSet);
  return *mapper;
}

MIProps& boundMIProps() {
  auto* props = dynamic_cast<MIProps*>(state.gProps.get());
  if (!props) platform::raise(platform::err::kObjectNotSet);
  return *props;
}

}  // namespace tessaly
