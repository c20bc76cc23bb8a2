// The server's class table: each public class and the creator behind its ProgID.
#include "server/registration.h"

#include <memory>

#include "model/property_classes.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "server/micallback.h"
#include "server/ztlayer.h"

namespace tessaly {

void registerServerClasses() {
  using platform::App;
  // Both server objects are made with make_shared, so a shared_ptr owns each from the start;
  // MICallback::RunCommand needs this, because it locks weak_from_this() to keep itself alive
  // while "exit mapinfo" lets go of the shared reference.
  platform::registerClass(App::progId("ztLayer"), [] { return std::make_shared<ztLayer>(); });
  platform::registerClass(App::progId("MICallback"), [] { return std::make_shared<MICallback>(); });
  // These classes pass their creators from model/property_classes.h directly, with no wrapping
  // lambda.
  platform::registerClass(App::progId("Mapper"), newMapper);
  platform::registerClass(App::progId("MIProps"), newMIProps);
  platform::registerClass(App::progId("MIPropsStyle"), newMIPropsStyle);
  platform::registerClass(App::progId("MIPropsLabelProps"), newMIPropsLabelProps);
  platform::registerClass(App::progId("MIPropsLabelStyle"), newMIPropsLabelStyle);
}

}  // namespace tessaly
