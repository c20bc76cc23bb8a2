// The property classes behind the server's ProgIDs: each ProgID of the running build makes a
// fresh object of its class, of the interface the shared state keeps it under.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "model/mi_props_style.h"
#include "model_test.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "server/registration.h"

namespace tessaly::testing {
namespace {

class Registration : public ModelTest {};

// Creating progId must give an object of type T that reports className.
template <typename T>
void expectClass(const std::string& progId, const std::string& className) {
  const platform::ObjectRef object = platform::createObject(progId);
  ASSERT_NE(std::dynamic_pointer_cast<T>(object), nullptr) << progId;
  EXPECT_EQ(object->className(), className);
  // ObjectRefs are compared, so a second creation must give a distinct object.
  EXPECT_NE(platform::createObject(progId), object) << "one object per creation";
}

TEST_F(Registration, EachBuildsProgIdsMakeThePropertyClasses) {
  // Classes are registered again after each setBuild, so the ProgIDs and their prefix follow the
  // build in force.
  for (platform::Build build : {platform::Build::Tessaly, platform::Build::TessalyX}) {
    platform::App::setBuild(build);
    registerServerClasses();
    const std::string prefix = platform::App::progIdPrefix();
    expectClass<Mapper>(prefix + "Mapper", "Mapper");
    expectClass<MIProps>(prefix + "MIProps", "MIProps");
    expectClass<MIPropsStyle>(prefix + "MIPropsStyle", "MIPropsStyle");
    expectClass<MIPropsLabelProps>(prefix + "MIPropsLabelProps", "MIPropsLabelProps");
    expectClass<MIPropsLabelStyle>(prefix + "MIPropsLabelStyle", "MIPropsLabelStyle");
  }
}

TEST_F(Registration, LabelStyleIsAnEmptyStyle) {
  // MIPropsLabelStyle raises platform::Error for its style members, whether called directly or
  // through get.
  MIPropsLabelStyle labelStyle;
  EXPECT_THROW(labelStyle.lineStyle(), platform::Error);
  EXPECT_THROW(labelStyle.get("LineStyle"), platform::Error);
  EXPECT_THROW(labelStyle.textFont(), platform::Error);
}

}  // namespace
}  // namespace tessaly::testing
