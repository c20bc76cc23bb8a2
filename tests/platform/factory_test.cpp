// Object creation by ProgID and the running-object table.
#include "platform/automation/factory.h"

#include <gtest/gtest.h>

#include "platform/app.h"
#include "platform/automation/error.h"

namespace platform {
namespace {

// Thing overrides only className, so every late-bound member falls to Object's defaults, which the
// 438 test relies on.
class Thing : public Object {
 public:
  std::string className() const override { return "Thing"; }
};

class ObjectTables : public testing::Test {
 protected:
  // Resets the object tables after each test, so classes and running objects registered in one
  // test are not found by the next.
  void TearDown() override { resetObjectTables(); }
};

TEST_F(ObjectTables, CreatesByProgIdWithoutRegardToCase) {
  registerClass("Tessaly.ztLayer", [] { return std::make_shared<Thing>(); });
  EXPECT_EQ(createObject("tessaly.ZTLAYER")->className(), "Thing");
  // Each createObject call runs the registered factory anew, so two calls give two distinct
  // objects.
  EXPECT_NE(createObject("Tessaly.ztLayer"), createObject("Tessaly.ztLayer"));
}

TEST_F(ObjectTables, UnknownProgIdRaises429) {
  try {
    createObject("MapX.Map.4");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kCantCreateObject);
  }
  registerClass("MapX.Map.4", [] { return std::make_shared<Thing>(); });
  // The class is removed even though it is named here in a different case from its registration.
  unregisterClass("mapx.map.4");
  EXPECT_THROW(createObject("MapX.Map.4"), Error);
}

TEST_F(ObjectTables, GetObjectFindsOnlyARunningInstance) {
  EXPECT_THROW(getObject("MapInfo.Application"), Error);
  auto running = std::make_shared<Thing>();
  registerActiveObject("MapInfo.Runtime", running);
  // Only the name registered in the running-object table answers; it does not stand in for another
  // ProgID.
  EXPECT_THROW(getObject("MapInfo.Application"), Error);
  EXPECT_EQ(getObject("mapinfo.runtime"), running);
  revokeActiveObject("MapInfo.Runtime");
  EXPECT_THROW(getObject("MapInfo.Runtime"), Error);
}

TEST_F(ObjectTables, LateBoundMembersDefaultTo438) {
  Thing t;
  try {
    t.get("Visible");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kMemberNotSupported);
  }
  // call and let fall to the same default and raise an Error.
  EXPECT_THROW(t.call("Refresh"), Error);
  EXPECT_THROW(t.let("Visible", Variant(true)), Error);
}

TEST(AppIdentity, BuildDecidesTitleAndProgIdPrefix) {
  App::setBuild(Build::TessalyX);
  EXPECT_EQ(App::title(), "TessalyX");
  EXPECT_EQ(App::progId("MIProps"), "TessalyX.MIProps");
  EXPECT_TRUE(App::isEarlierBuild());
  // Setting the build again changes the prefix that progId gives from then on.
  App::setBuild(Build::Tessaly);
  EXPECT_EQ(App::progId("ztLayer"), "Tessaly.ztLayer");
}

}  // namespace
}  // namespace platform
