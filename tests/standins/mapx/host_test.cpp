// The MapX host application stand-in calling a test double of the server: the call sequence
// and what the host does with "ok", "cancel" and "", the posted ExitLayer, and the missing
// server.
#include <fstream>

#include "mapx_fixture.h"
#include "platform/app.h"
#include "platform/mapx.h"
#include "platform/text.h"
#include "standins/mapx/host_application.h"

namespace standins::mapx {
namespace {

using namespace testing_support;
namespace px = platform::mapx;
using platform::Variant;

// The server as the host sees it: records the calls and what the map showed on entry, and
// answers RunLayer with what `onRun` does.
class FakeServer : public platform::Object {
 public:
  // The name the host sees for the server it creates.
  std::string className() const override { return "ztLayer"; }
  // Records every method name. RunLayer and ExitLayer are matched case-insensitively, and any
  // other call goes to the base Object.
  Variant call(std::string_view method, std::span<const Variant> args) override {
    calls.emplace_back(method);
    if (platform::iequals(method, "RunLayer")) {
      // args[0] is the host's map. Its title is read here, before onRun can change anything.
      const platform::ObjectRef map = args[0].toObject();
      const platform::ObjectRef title = map->get("Title").toObject();
      captionOnEntry = title->get("Caption").toString();
      titleVisibleOnEntry = title->get("Visible").toBool();
      // Without onRun, the server answers cancel.
      return Variant(onRun ? onRun(map) : std::string("cancel"));
    }
    if (platform::iequals(method, "ExitLayer")) {
      exited = true;
      // Setting exited ends the modal loop that an onRun may be waiting in.
      return Variant("OK");
    }
    return Object::call(method, args);
  }

  std::vector<std::string> calls;
  std::string captionOnEntry;
  bool titleVisibleOnEntry = true;
  bool exited = false;
  std::function<std::string(const platform::ObjectRef&)> onRun;
};

class HostTest : public MapxTest {
 protected:
  void SetUp() override {
    MapxTest::SetUp();
    server_ = std::make_shared<FakeServer>();
    // The factory returns the same server_ every time, so the test can inspect what the host did
    // to it.
    platform::registerClass("Tessaly.ztLayer", [this] { return server_; });
  }
  void TearDown() override {
    // Restores the build that EarlierBuildCallsItsOwnServer switches.
    platform::App::setBuild(platform::Build::Tessaly);
    MapxTest::TearDown();
  }
  HostOptions options() {
    HostOptions o;
    // Two tables give two layers, Roads first, then States.
    o.tables = {sampleTable("Roads.tab").string(), sampleTable("States.tab").string()};
    return o;
  }

  std::shared_ptr<FakeServer> server_;
};

TEST_F(HostTest, OkAnswerKeepsTheServersChangesAndTurnsRedrawBackOn) {
  HostApplication host(options());
  ASSERT_EQ(host.map()->layers()->count(), 2);
  EXPECT_EQ(host.map()->layers()->item(1)->name(), "Roads");
  server_->onRun = [](const platform::ObjectRef& map) {
    // What the program's copy on OK does: redraw off, then the view's changes.
    map->let("AutoRedraw", Variant(false));
    object(map, "Layers", {})
        ->get("Item", std::vector<Variant>{Variant(2)})
        .toObject()
        ->let("Visible", Variant(false));
    return std::string("ok");
  };
  // Clearing the transcript leaves only what runLayer does.
  transcript().clear();
  EXPECT_EQ(host.runLayer(), "ok");
  EXPECT_EQ(server_->calls, (std::vector<std::string>{"RunLayer"}));
  EXPECT_EQ(server_->captionOnEntry, "Map 1");
  EXPECT_FALSE(server_->titleVisibleOnEntry);
  EXPECT_TRUE(host.map()->autoRedraw());
  EXPECT_FALSE(host.map()->layers()->item(2)->visible());
  EXPECT_EQ(host.status(), "RunLayer answered ok");
  // The host sets the caption and hides the title before the call. The server's changes follow,
  // and then the host turns AutoRedraw back on after the ok.
  EXPECT_EQ(transcript().texts(),
            (std::vector<std::string>{"Map 1.Title.Caption = \"Map 1\"",
                                      "Map 1.Title.Visible = False", "Map 1.AutoRedraw = False",
                                      "Map 1.Layers(2 \"States\").Visible = False",
                                      "Map 1.AutoRedraw = True"}));
  // Setting AutoRedraw back repainted the host's map.
  EXPECT_EQ(host.map()->repaintCount(), 1);
  // The map still renders after the run.
  EXPECT_GT(host.map()->render(160, 120).width(), 0);
}

TEST_F(HostTest, CancelLeavesTheMapAndTheSameCaptionComesBack) {
  HostOptions o = options();
  o.caption = "Parcels";
  HostApplication host(o);
  EXPECT_EQ(host.runLayer(), "cancel");
  // Running twice with cancel shows the same caption each time.
  EXPECT_EQ(host.runLayer(), "cancel");
  EXPECT_EQ(server_->captionOnEntry, "Parcels");
  EXPECT_TRUE(host.map()->layers()->item(1)->visible());
  EXPECT_TRUE(host.map()->autoRedraw());
  EXPECT_EQ(host.status(), "RunLayer answered cancel");
}

TEST_F(HostTest, PostedExitLayerReachesTheServerWhileRunLayerWaits) {
  HostApplication host(options());
  server_->onRun = [this](const platform::ObjectRef&) {
    // The floating window's modal loop, ended by ExitLayer's unload.
    platform::eventLoop().runModal([this] { return server_->exited; }, "ztLayerControl");
    return std::string("cancel");
  };
  // This action fires inside RunLayer's modal loop and posts ExitLayer, which reaches the waiting
  // server.
  platform::headlessLoop().enqueueAction("host timer", [&] { host.postExitLayer(); });
  EXPECT_EQ(host.runLayer(), "cancel");
  EXPECT_EQ(server_->calls, (std::vector<std::string>{"RunLayer", "ExitLayer"}));
  EXPECT_EQ(host.exitAnswers(), (std::vector<std::string>{"OK"}));
  // After RunLayer the server is released: a late ExitLayer reaches nobody.
  host.postExitLayer();
  platform::headlessLoop().doEvents();
  EXPECT_EQ(server_->calls.size(), 2u);
}

TEST_F(HostTest, MissingServerIsReportedAndNothingIsCalled) {
  // Without a registered class the server cannot be created, so runLayer answers an empty string.
  platform::unregisterClass("Tessaly.ztLayer");
  HostApplication host(options());
  transcript().clear();
  EXPECT_EQ(host.runLayer(), "");
  EXPECT_TRUE(platform::istartsWith(host.status(), "Cannot create Tessaly.ztLayer"));
  // The map is left untouched, with no transcript entries and no caption set.
  EXPECT_TRUE(transcript().texts().empty());
  EXPECT_EQ(host.map()->title()->caption(), "");
}

TEST_F(HostTest, EarlierBuildCallsItsOwnServer) {
  // The TessalyX build creates its server from the TessalyX ProgID, so server_ is never called.
  platform::App::setBuild(platform::Build::TessalyX);
  auto earlier = std::make_shared<FakeServer>();
  earlier->onRun = [](const platform::ObjectRef&) { return std::string(); };
  platform::registerClass("TessalyX.ztLayer", [earlier] { return earlier; });
  HostApplication host(options());
  EXPECT_EQ(host.runLayer(), "");
  EXPECT_EQ(earlier->calls, (std::vector<std::string>{"RunLayer"}));
  EXPECT_TRUE(server_->calls.empty());
  EXPECT_TRUE(host.map()->autoRedraw());
}

TEST_F(HostTest, GeosetNamesTheCaption) {
  const fs::path gst = fs::temp_directory_path() / "mapx_host.gst";
  // A minimal geoset whose metadata names it Coast and lists one table.
  std::ofstream(gst) << "!GEOSET\n!VERSION 400\nbegin_metadata\n\"\\GEOSET\\NAME\" = \"Coast\"\n"
                     << "\"\\TABLE\\1\\FILE\" = \"" << sampleTable("Cities.tab").string()
                     << "\"\nend_metadata\n";
  HostOptions o;
  o.geoset = gst.string();
  HostApplication host(o);
  EXPECT_EQ(host.caption(), "Coast");
  EXPECT_EQ(host.map()->geoset(), gst.string());
  EXPECT_EQ(host.map()->layers()->count(), 1);
  host.runLayer();
  EXPECT_EQ(server_->captionOnEntry, "Coast");
  // Removes the temporary geoset.
  fs::remove(gst);
}

}  // namespace
}  // namespace standins::mapx
