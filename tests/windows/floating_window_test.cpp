// The floating layer window under RunLayer for the stand-in MapX host: the view map built like
// the host's, a toggle that stays in the view map, OK that copies exactly the change to the
// host's map, Cancel and ExitLayer that leave it alone; the load's bad cases; the layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/label.h"
#include "platform/controls/map_control.h"
#include "platform/controls/menu.h"
#include "platform/controls/option_button.h"
#include "platform/controls/timer.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/window_manager.h"
#include "server/registration.h"
#include "standins/mapinfo/windows.h"
#include "standins/mapx/host_application.h"
#include "standins/mapx/install.h"
#include "standins/mapx/transcript.h"
#include "support/program_folder.h"
#include "windows/floating_window.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
namespace px = platform::mapx;
namespace fs = std::filesystem;
using ::testing::ElementsAre;

std::string sample(const char* table) {
  return (fs::path(TESSALY_SAMPLE_DIR) / (std::string(table) + ".tab")).string();
}

class FloatingWindowTest : public ProgramFolderTest {
 public:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
    platform::resetObjectTables();
    registerServerClasses();
    platform::os::registerFileSystemObject();
    standins::mapx::install();
    setLayerWindowSources({}, {});
  }
  void TearDown() override {
    if (window().loaded()) window().unload();
    host.reset();
    standins::mapx::uninstall();
    ProgramFolderTest::TearDown();
  }

  Form& window() { return ztLayerControl(); }
  void makeHost(std::vector<std::string> tables) {
    standins::mapx::HostOptions options;
    options.tables = std::move(tables);
    host = std::make_unique<standins::mapx::HostApplication>(options);
  }
  void whileShown(std::string what, std::function<void()> action) {
    platform::headlessLoop().enqueueAction(std::move(what), std::move(action));
  }
  std::shared_ptr<px::Map> view() {
    return std::dynamic_pointer_cast<px::Map>(window().control<MapControl>("MapDisplay").map());
  }
  // A click in the middle of a cell of the window's grid.
  void clickCell(int32_t row, const char* column) {
    auto& grid = window().control<FlexGrid>("LyrGrid");
    const int32_t col = getcolnum(column);
    input::click(grid, grid.colPos(col) + grid.colWidth(col) / 2,
                 grid.rowPos(row) + grid.rowHeight(row) / 2);
  }
  void press(const char* control) {
    auto& c = window().control<Control>(control);
    input::click(c, c.width() / 2, c.height() / 2);
  }
  // A click on the view map, through the control's mouse entry as its widget passes it on.
  void clickView(double x, double y) {
    const auto& display = window().control<MapControl>("MapDisplay");
    display.mouse(MapMouse::Press, x, y, false);
    display.mouse(MapMouse::Release, x, y, false);
  }
  // The members set on the view map itself, in order.
  std::vector<std::string> viewSets() const {
    std::vector<std::string> out;
    for (const auto& e : standins::mapx::transcript().entries())
      if (e.kind == standins::mapx::TranscriptEntry::Kind::Set && e.path == "MapDisplay")
        out.push_back(e.member);
    return out;
  }
  std::vector<std::string> hostEntries() const {
    return standins::mapx::transcript().textsUnder("Map 1");
  }
  // The host map's entries that change it: its sets and calls but the sample pictures drawn
  // from its styles, and the host's own title and redraw switch.
  std::vector<std::string> hostChanges() const {
    std::vector<std::string> out;
    for (const auto& e : standins::mapx::transcript().entries()) {
      if (e.path != "Map 1" && !e.path.starts_with("Map 1.")) continue;
      if (e.member.starts_with("Export")) continue;
      const std::string text = e.text();
      if (!text.starts_with("Map 1.AutoRedraw") && !text.starts_with("Map 1.Title"))
        out.push_back(text);
    }
    return out;
  }
  // The log without the paper units a MapX host has no MapInfo to send to
  // (updatecontrolsfromprefs' Unitclick).
  std::vector<std::string> programLog() const {
    std::vector<std::string> out;
    for (const std::string& line : logLines())
      if (!line.starts_with("\"Error from Unitclick "))
        out.push_back(line);
    return out;
  }

  std::unique_ptr<standins::mapx::HostApplication> host;
};

TEST_F(FloatingWindowTest, AToggleStaysInTheViewUntilOkCopiesIt) {
  makeHost({sample("Cities"), sample("Roads"), sample("States")});
  bool sawWindow = false;
  whileShown("the user looks at the window", [&] {
    sawWindow = window().isModal() && window().visible();
    EXPECT_EQ(window().caption(), "Tessaly 2.33");
    auto& grid = window().control<FlexGrid>("LyrGrid");
    EXPECT_EQ(grid.cols(), 39);
    ASSERT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.textMatrix(3, 0), "States");
    ASSERT_TRUE(view());
    ASSERT_EQ(view()->layers()->count(), 3);
    for (int32_t i = 1; i <= 3; ++i)
      EXPECT_EQ(view()->layers()->item(i)->fileSpec(), host->map()->layers()->item(i)->fileSpec());
    EXPECT_TRUE(window().control<Control>("MapDisplay").visible());
    EXPECT_FALSE(window().control<Control>("MapInfoFrame").visible());
    EXPECT_FALSE(window().control<Control>("TV1").visible());
    EXPECT_FALSE(window().control<Control>("MapImmediate").enabled());
    EXPECT_TRUE(window().control<Timer>("Timer2").enabled());
    standins::mapx::transcript().clear();
  });
  whileShown("the user hides States", [&] {
    clickCell(3, "visible");
    EXPECT_FALSE(view()->layers()->item(3)->visible());
    EXPECT_TRUE(host->map()->layers()->item(3)->visible());
    EXPECT_TRUE(hostEntries().empty());
  });
  // The user makes the window shorter: the next tick lays it out again.
  int32_t laidOut = 0;
  whileShown("the user shortens the window", [&] {
    laidOut = window().height();
    window().setHeight(laidOut - 600);
  });
  platform::headlessLoop().enqueueWait(1100);
  whileShown("the user looks again", [&] {
    EXPECT_EQ(window().height(), laidOut);
    EXPECT_TRUE(state.gRelayout);
  });
  whileShown("the user presses OK", [&] { press("OK"); });
  EXPECT_EQ(host->runLayer(), "ok");
  EXPECT_TRUE(sawWindow);
  EXPECT_FALSE(window().loaded());
  EXPECT_FALSE(host->map()->layers()->item(3)->visible());
  EXPECT_TRUE(host->map()->autoRedraw());
  // The copy sets every member of every layer; the only value that differs is the toggle.
  const auto changes = hostChanges();
  EXPECT_NE(std::find(changes.begin(), changes.end(),
                      "Map 1.Layers(3 \"States\").Visible = False"),
            changes.end());
  for (const std::string& e : changes) {
    if (e.find(".Visible = False") != std::string::npos) {
      EXPECT_EQ(e, "Map 1.Layers(3 \"States\").Visible = False");
    }
  }
  EXPECT_TRUE(programLog().empty()) << programLog().front();
}

// A MapX start and its end, by OK and by Cancel, send nothing to a MapInfo the host does not
// have: the program's log is empty, compared whole. The map frame's labels show the view map's
// zoom width and unit from the first draw, and no scale.
TEST_F(FloatingWindowTest, AMapXStartAndItsEndLogNothingAndTheLabelsShowTheMap) {
  for (const char* button : {"OK", "Cancel"}) {
    SCOPED_TRACE(button);
    makeHost({sample("Cities"), sample("Roads"), sample("States")});
    std::string zoomWidth, scale;
    whileShown("the user reads the labels and ends the window", [&, button] {
      zoomWidth = window().control<Label>("ZoomWidth").caption();
      scale = window().control<Label>("ZoomScale").caption();
      press(button);
    });
    host->runLayer();
    EXPECT_THAT(logLines(), ::testing::IsEmpty());
    EXPECT_EQ(zoomWidth, " 463.94803 Mile");
    EXPECT_EQ(scale, "");
  }
}

// The floating window over a MapX host, in both builds: after a click on a setting cell the
// layer menu offers its items, and each works on the view map at the clicked row (Roads); OK
// then gives the host's map the view map's layers.
struct LayerItemCase {
  const char* item;     // the menu item
  const char* handler;  // the procedure it runs
  std::function<void()> before;
  std::function<void(px::Map& view, FlexGrid& grid)> check;
};

TEST_F(FloatingWindowTest, TheLayerItemsWorkOnTheViewMapAfterAClickInBothBuilds) {
  const LayerItemCase cases[] = {
      {"Add_Layer", "Add_layer_Click",
       [] { platform::os::scriptedDialogs().answer(sample("Rivers")); },
       [](px::Map& v, FlexGrid&) {
         ASSERT_EQ(v.layers()->count(), 4);
         EXPECT_EQ(v.layers()->item(2)->name(), "Rivers");
         EXPECT_EQ(v.layers()->item(3)->name(), "Roads");
       }},
      // A file that is not a table is told and leaves the view map as it was.
      {"Add_Layer", "Add_layer_Click",
       [this] {
         std::ofstream(folder() / "Notes.tab") << "not a table\n";
         platform::os::scriptedDialogs().answer((folder() / "Notes.tab").string());
         platform::os::scriptedDialogs().answer("ok", "Layer could not be added: ");
       },
       [](px::Map& v, FlexGrid&) { EXPECT_EQ(v.layers()->count(), 3); }},
      {"Remove_layer", "Remove_layer_Click", [] {},
       [](px::Map& v, FlexGrid&) {
         ASSERT_EQ(v.layers()->count(), 2);
         EXPECT_EQ(v.layers()->item(2)->name(), "States");
       }},
      {"Group_selected", "Group_selected_Click", [] {},
       [](px::Map&, FlexGrid& g) { EXPECT_EQ(g.textMatrix(2, getcolnum("group")), "Group 2"); }},
      {"View_Entire", "View_Entire_Click", [] {},
       [](px::Map& v, FlexGrid&) {
         const auto b = v.layers()->item("Roads")->bounds();
         EXPECT_NEAR(v.centerX(), (b->xMin() + b->xMax()) / 2, 1e-6);
         EXPECT_NEAR(v.centerY(), (b->yMin() + b->yMax()) / 2, 1e-6);
       }},
  };
  for (const platform::Build build : {platform::Build::Tessaly, platform::Build::TessalyX}) {
    platform::App::setBuild(build);
    registerServerClasses();
    for (const LayerItemCase& c : cases) {
      SCOPED_TRACE(std::string(c.item) +
                   (build == platform::Build::TessalyX ? " TessalyX" : " Tessaly"));
      makeHost({sample("Cities"), sample("Roads"), sample("States")});
      std::vector<std::string> viewNames;
      whileShown("the user clicks Roads' visible cell and chooses the item", [&] {
        clickCell(2, "visible");
        const MenuItem* item = window().findItem(c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->enabled());
        c.before();
        window().call(c.handler);
        c.check(*view(), window().control<FlexGrid>("LyrGrid"));
        for (int32_t i = 1; i <= view()->layers()->count(); ++i)
          viewNames.push_back(view()->layers()->item(i)->name());
        press("OK");
      });
      EXPECT_EQ(host->runLayer(), "ok");
      std::vector<std::string> hostNames;
      for (int32_t i = 1; i <= host->map()->layers()->count(); ++i)
        hostNames.push_back(host->map()->layers()->item(i)->name());
      EXPECT_EQ(hostNames, viewNames);
      // The click's own toggle went with the operation (Roads is gone after Remove).
      if (std::find(hostNames.begin(), hostNames.end(), "Roads") != hostNames.end()) {
        EXPECT_FALSE(host->map()->layers()->item("Roads")->visible());
      }
    }
  }
  platform::App::setBuild(platform::Build::Tessaly);
  registerServerClasses();
}

// For a MapX host the dock switch is out of reach, and its procedure does nothing: there is
// nothing to dock to, and the window stays open with the user's edits.
TEST_F(FloatingWindowTest, ForAMapXHostTheDockSwitchIsDisabledAndDoesNothing) {
  makeHost({sample("States")});
  const bool docked = state.gDocked;
  whileShown("the user tries the dock switch", [&] {
    auto& box = window().control<CheckBox>("Docked");
    EXPECT_FALSE(box.enabled());
    const int16_t value = box.value();
    press("Docked");
    window().call("Docked_Click");
    EXPECT_EQ(box.value(), value);
    EXPECT_EQ(state.gDocked, docked);
    EXPECT_FALSE(state.gDockSwitch);
    EXPECT_TRUE(window().visible());
  });
  whileShown("the user presses OK", [&] { press("OK"); });
  EXPECT_EQ(host->runLayer(), "ok");
  EXPECT_TRUE(programLog().empty()) << programLog().front();
}

// The map tools of a MapX host work on the view map: Custom shows the four tools, a tool goes
// to the view map alone, Scale and Zoom take the view back to where it opened and hide the
// tools (their frame stays), and the captions read the zoom in the host's unit.
TEST_F(FloatingWindowTest, MapXToolsZoomTheViewAndScaleTakesItBack) {
  makeHost({sample("Cities"), sample("Roads"), sample("States")});
  whileShown("the user zooms in and goes back", [&] {
    Form& form = window();
    const double zoom = view()->zoom();
    const double x = view()->centerX(), y = view()->centerY();
    const double hostZoom = host->map()->zoom();
    EXPECT_EQ(state.gOrigZoomWidth, static_cast<float>(zoom));
    EXPECT_EQ(state.gOrigScaleZoom, static_cast<float>(zoom));
    EXPECT_EQ(state.gOrigCenterX, static_cast<float>(x));
    EXPECT_EQ(state.gOrigCenterY, static_cast<float>(y));

    press("Map_custom");
    for (const char* name : {"MapButtonFrame", "ZoomIn", "ZoomOut", "Pan", "SelectTool"})
      EXPECT_TRUE(form.control<Control>(name).visible()) << name;
    struct ToolCase {
      const char* button;
      int32_t tool;
    };
    for (const ToolCase& t : {ToolCase{"SelectTool", px::kToolSelect},
                              ToolCase{"Pan", px::kToolPan}, ToolCase{"ZoomOut", px::kToolZoomOut},
                              ToolCase{"ZoomIn", px::kToolZoomIn}}) {
      press(t.button);
      EXPECT_EQ(view()->currentTool(), t.tool) << t.button;
    }
    clickView(10, 10);
    EXPECT_DOUBLE_EQ(view()->zoom(), zoom / 2);
    EXPECT_DOUBLE_EQ(host->map()->zoom(), hostZoom);

    for (const char* option : {"Map_SameScale", "map_samezoom"}) {
      SCOPED_TRACE(option);
      clickView(10, 10);
      standins::mapx::transcript().clear();
      // Chosen twice: a click, and a second one after the double-click time.
      press(option);
      form.call(std::string(option) + "_Click");
      EXPECT_EQ(view()->zoom(), static_cast<double>(static_cast<float>(zoom)));
      EXPECT_EQ(view()->centerX(), static_cast<double>(static_cast<float>(x)));
      EXPECT_EQ(view()->centerY(), static_cast<double>(static_cast<float>(y)));
      EXPECT_THAT(viewSets(), ElementsAre("Zoom", "CenterX", "CenterY", "Zoom", "CenterX",
                                          "CenterY"));
      EXPECT_TRUE(form.control<Control>("MapButtonFrame").visible());
      for (const char* name : {"ZoomIn", "ZoomOut", "Pan", "SelectTool"})
        EXPECT_FALSE(form.control<Control>(name).visible()) << name;
      // The zoom as the Single it is kept in, in the host's unit.
      EXPECT_EQ(form.control<Label>("ZoomWidth").caption(), " 463.94803 Mile");
      EXPECT_EQ(form.control<Label>("ScaleUnits").caption(), "paperunit:Mile");
      EXPECT_EQ(form.control<Label>("ZoomScale").caption(), "");
      for (const char* label : {"ScaleUnits", "ZoomScale"})
        EXPECT_EQ(form.control<Label>(label).toolTipText(),
                  "Scale is shown in form paperunits:mapunits");
    }
    press("OK");
  });
  EXPECT_EQ(host->runLayer(), "ok");
  // Nothing tried to reach a MapInfo: no tool, option or caption logged a failure.
  EXPECT_TRUE(programLog().empty()) << programLog().front();
}

TEST_F(FloatingWindowTest, CancelAndExitLayerLeaveTheHostAlone) {
  struct Case {
    const char* name;
    std::function<void(FloatingWindowTest&)> end;
  };
  const Case cases[] = {
      {"Cancel", [](FloatingWindowTest& t) { t.press("Cancel"); }},
      {"ExitLayer", [](FloatingWindowTest& t) { t.host->postExitLayer(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeHost({sample("Roads"), sample("States")});
    standins::mapx::transcript().clear();
    whileShown("the user hides Roads", [&] { clickCell(1, "visible"); });
    whileShown(c.name, [&] { c.end(*this); });
    EXPECT_EQ(host->runLayer(), "cancel");
    EXPECT_TRUE(host->map()->layers()->item(1)->visible());
    EXPECT_TRUE(hostChanges().empty()) << hostChanges().front();
    EXPECT_FALSE(window().loaded());
  }
}

TEST_F(FloatingWindowTest, AHostMapWithoutLayersOpensAHeaderOnlyGridAndOkAnswersOk) {
  makeHost({});
  whileShown("the user looks and accepts", [&] {
    EXPECT_EQ(window().control<FlexGrid>("LyrGrid").rows(), 1);
    press("OK");
  });
  EXPECT_EQ(host->runLayer(), "ok");
}

TEST_F(FloatingWindowTest, ALayerTheViewCannotCopyIsLoggedAndOkChangesNothing) {
  const fs::path gone = folder() / "Gone.tab";
  fs::copy_file(sample("Roads"), gone);
  for (const char* ext : {".dat", ".map", ".id"})
    fs::copy_file(fs::path(sample("Roads")).replace_extension(ext),
                  fs::path(gone).replace_extension(ext));
  makeHost({sample("States"), gone.string()});
  for (const char* ext : {".tab", ".dat", ".map", ".id"})
    fs::remove(fs::path(gone).replace_extension(ext));
  standins::mapx::transcript().clear();
  // The copy cannot be made: the window stays open after OK, and the user cancels.
  whileShown("the user accepts, is told, and cancels", [&] {
    press("OK");
    EXPECT_TRUE(window().visible());
    press("Cancel");
  });
  EXPECT_EQ(host->runLayer(), "cancel");
  const auto log = programLog();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log[0].starts_with("\"Error from createlayer: ")) << log[0];
  EXPECT_TRUE(hostChanges().empty());
  const auto& asked = platform::os::scriptedDialogs().requests();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().prompt, "Orvane error: Layer mismatch on save (changes too complex) 2 1");
}

TEST_F(FloatingWindowTest, ALoadErrorIsLoggedAndAnswersCancelWithoutAWindow) {
  makeHost({sample("States")});
  platform::unregisterClass(platform::os::kFileSystemObjectProgId);
  EXPECT_EQ(host->runLayer(), "cancel");
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "\"From load ztlayer ActiveX component can't create object\"");
}

TEST_F(FloatingWindowTest, WithoutMapXRunLayerAnswersNothingAndOpensNoWindow) {
  makeHost({sample("States")});
  standins::mapx::uninstall();
  EXPECT_EQ(host->runLayer(), "");
  EXPECT_FALSE(window().loaded());
}

std::string floatingCaption(const Control& c) {
  if (auto* l = dynamic_cast<const platform::controls::Label*>(&c)) return l->caption();
  if (auto* b = dynamic_cast<const CommandButton*>(&c)) return b->caption();
  if (auto* x = dynamic_cast<const CheckBox*>(&c)) return x->caption();
  if (auto* o = dynamic_cast<const platform::controls::OptionButton*>(&c)) return o->caption();
  return "";
}

// The floating window's design texts, as the docked window's design test checks its own: the
// buttons' captions and tooltips, and the layer menu's captions with the self test hidden.
TEST(FloatingWindowDesign, ControlsAndMenuItemsHaveTheirDesignTexts) {
  Form form(floatingWindowDesign());
  form.load();
  struct ControlCase {
    const char* name;
    const char* caption;
    const char* toolTip;
    bool visible;
  } controls[] = {
      {"OK", "", "Accept Orvane changes", true},
      {"Cancel", "", "", true},
      {"RedrawNOW", "", "Refresh Orvane grid", true},
      {"Info", "", "Tessaly Information", true},
      {"MapImmediate", "Immediate", "Make map changes immediately", true},
      {"RedrawMAP", "Redraw", "Turn map drawing on/off", false},
      {"Mapframe", "", "Layer settings view", true},
      {"map_bounds", "Bounds", "Show layer bounds and zoom to entire mapper", true},
      {"Map_custom", "Custom", "", true},
  };
  for (const ControlCase& want : controls) {
    SCOPED_TRACE(want.name);
    Control* c = form.find(want.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(floatingCaption(*c), want.caption);
    EXPECT_EQ(c->toolTipText(), want.toolTip);
    EXPECT_EQ(c->visible(), want.visible);
  }
  struct ItemCase {
    const char* name;
    const char* caption;
    bool visible;
  } items[] = {{"VQ_on_Top", "Keep Orvane on Top", true},
               {"show_MI_statusbar", "Show MapInfo status bar", true},
               {"show_tooltips", "Show tool tips", true},
               {"Self_test", "Self-Test", false}};
  for (const ItemCase& want : items) {
    SCOPED_TRACE(want.name);
    platform::controls::MenuItem* item = form.findItem(want.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption(), want.caption);
    EXPECT_EQ(item->visible(), want.visible);
  }
  EXPECT_FALSE(form.findItem("layers_popup")->visible());
  form.unload();
}

// The layout on its own, on a loaded window of a MapX host.
class FloatingLayoutTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::resetObjectTables();
    standins::mapx::install();
    form = std::make_unique<Form>(floatingWindowDesign());
    form->load();
    // A MapX host's window: no tree left of the grid.
    form->control<Control>("TV1").setVisible(false);
    state.gLayerForm = form.get();
    state.gMapInfoMode = false;
    state.gMapWin = 0;
  }
  void TearDown() override {
    form->unload();
    form.reset();
    standins::mapx::uninstall();
    ProgramFolderTest::TearDown();
  }
  FlexGrid& grid() { return form->control<FlexGrid>("LyrGrid"); }
  Control& part(const char* name) { return form->control<Control>(name); }
  std::unique_ptr<Form> form;
};

TEST_F(FloatingLayoutTest, AHeaderOnlyGridPutsTheMapFrame400BelowIt) {
  grid().setRows(1);
  grid().setCols(3);
  layFloatingWindow(*form);
  EXPECT_EQ(grid().height(), grid().rowHeight(0) + 200);
  EXPECT_EQ(part("Mapframe").top(), grid().height() + 400);
  EXPECT_EQ(part("Mapframe").left(), 360);
  EXPECT_EQ(part("MapPropsFrame").left(), 360 + 3230 + 20);
  EXPECT_EQ(part("MapButtonFrame").left(), 20);
  EXPECT_EQ(form->height(), part("Mapframe").top() + 2415 + 600);
  EXPECT_EQ(form->width(), 2 * 360 + 1200 + 3230 + 1200 + 20);
  EXPECT_EQ(part("Buttonframe").left(), std::max(360 + 3230 + 1200 + 10,
                                                 form->width() - 2 * 360 - 1200));
  EXPECT_EQ(part("msg").left(), 360 + grid().width() - 1200 - part("msg").width());
  EXPECT_EQ(state.gFormWidth, form->width());
  EXPECT_EQ(state.gFormHeight, form->height());
}

TEST_F(FloatingLayoutTest, ManyColumnsOnAWideScreenKeepTheWindowOnIt) {
  auto& wm = platform::os::windowManager();
  wm.setScreenSize(2560, 1440);
  grid().setCols(39);
  for (int32_t c = 0; c < 39; ++c) grid().setColWidth(c, 2000);
  const int32_t screen = 2560 * 15;
  layFloatingWindow(*form);
  EXPECT_EQ(grid().width(), screen - 2 * 360);
  EXPECT_EQ(form->width(), screen);
  EXPECT_EQ(form->left(), 10);

  // A narrow grid dragged partly off the right edge comes back with 500 twips to spare.
  grid().setCols(3);
  layFloatingWindow(*form);
  form->setLeft(screen - 2000);
  layFloatingWindow(*form);
  EXPECT_EQ(form->left(), screen - form->width() - 500);
  wm.setScreenSize(1920, 1080);
}

TEST_F(FloatingLayoutTest, BesideMapInfoOnlyAnEditedWindowIsLaidOut) {
  state.gMapInfoMode = true;
  const int32_t height = form->height();
  layFloatingWindow(*form);
  EXPECT_EQ(form->height(), height);
  platform::App::setBuild(platform::Build::TessalyX);
  layFloatingWindow(*form);
  platform::App::setBuild(platform::Build::Tessaly);
  EXPECT_NE(form->height(), height);
}

TEST_F(FloatingLayoutTest, MapRedrawSwitchesTheViewMapOnlyForExactWords) {
  auto map = std::dynamic_pointer_cast<px::Map>(form->control<MapControl>("MapDisplay").map());
  ASSERT_TRUE(map);
  map->setAutoRedraw(true);
  MapRedraw("off");
  EXPECT_FALSE(map->autoRedraw());
  MapRedraw("On");
  EXPECT_FALSE(map->autoRedraw());
  MapRedraw("on");
  EXPECT_TRUE(map->autoRedraw());
}

// Beside MapInfo Tessaly always docks: its floating window's own MapInfo steps run only when it
// is loaded directly.
class FloatingBesideMapInfoTest : public DockedWindowTest {
 protected:
  void SetUp() override {
    DockedWindowTest::SetUp();
    platform::os::registerFileSystemObject();
  }
  void TearDown() override {
    if (ztLayerControl().loaded()) ztLayerControl().unload();
    DockedWindowTest::TearDown();
  }
};

TEST_F(FloatingBesideMapInfoTest, ADirectLoadWorksOnACopyOfTheUsersMap) {
  startMapInfo();
  Form& window = ztLayerControl();
  state.gMapInfoMode = true;
  state.gDocked = false;
  state.gImmediate = false;
  state.gLayerForm = &window;
  int32_t copy = 0, user = 0;
  platform::headlessLoop().enqueueAction("the user looks", [&] {
    EXPECT_TRUE(window.isModal());
    EXPECT_EQ(window.control<FlexGrid>("LyrGrid").cols(), 38);
    EXPECT_TRUE(window.control<Control>("TV1").visible());
    EXPECT_TRUE(window.control<Control>("MapInfoFrame").visible());
    EXPECT_EQ(window.control<FlexGrid>("LyrGrid").left(), 120 + 2295);
    copy = state.gMapWin;
    user = state.gOrigWin;
    EXPECT_NE(copy, user);
    const auto dos = programDos();
    EXPECT_NE(std::find_if(dos.begin(), dos.end(),
                           [&](const std::string& d) {
                             return d.starts_with("Set Map Window  " + std::to_string(copy) +
                                                  " zoom ");
                           }),
              dos.end());
    EXPECT_TRUE(window.control<platform::controls::Label>("ZoomScale").caption().starts_with("1: "));
  });
  platform::headlessLoop().enqueueAction("the user cancels", [&] {
    auto& cancel = window.control<CommandButton>("Cancel");
    input::click(cancel, cancel.width() / 2, cancel.height() / 2);
  });
  window.load();
  window.unload();
  ASSERT_NE(copy, 0);
  EXPECT_EQ(session().windows().find(copy), nullptr);
  EXPECT_NE(session().windows().find(user), nullptr);
}

// OK on the working copy beside MapInfo puts a clone in place of the user's map: a layout frame
// that showed the user's map shows the clone afterwards; a frame of another window stays.
TEST_F(FloatingBesideMapInfoTest, OkOnTheCopyKeepsTheUsersLayoutOnTheMap) {
  startMapInfo();
  const std::string user = session().eval("WindowID(frontwindow())");
  session().doStatements("Map From Cities");
  const std::string other = session().eval("WindowID(frontwindow())");
  session().doStatements("Layout");
  const std::string layout = session().eval("WindowID(frontwindow())");
  session().doStatements("Create Frame Into Window " + layout + " (1,1) (4,3) From Window " + user);
  session().doStatements("Create Frame Into Window " + layout + " (1,4) (4,6) From Window " +
                         other);
  session().doStatements("Set Window " + user + " Front");
  Form& window = ztLayerControl();
  state.gMapInfoMode = true;
  state.gDocked = false;
  state.gImmediate = false;
  state.gLayerForm = &window;
  platform::headlessLoop().enqueueAction("the user presses OK", [&] {
    auto& ok = window.control<CommandButton>("OK");
    input::click(ok, ok.width() / 2, ok.height() / 2);
  });
  window.load();
  window.unload();
  EXPECT_EQ(session().windows().find(std::stoi(user)), nullptr) << "the user's map is replaced";
  const std::string table = session().eval("WindowInfo(" + layout + ", 10)");
  session().doStatements("Fetch rec 1 from " + table);
  const std::string shown = session().eval("ObjectInfo(" + table + ".obj, 4)");
  EXPECT_NE(shown, user);
  EXPECT_EQ(session().eval("WindowInfo(" + shown + ", 3)"), "1") << "the frame shows a map";
  session().doStatements("Fetch rec 2 from " + table);
  EXPECT_EQ(session().eval("ObjectInfo(" + table + ".obj, 4)"), other) << "other frames stay";
  EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
}

// Beside MapInfo with no map in front the attach fails: the window hides itself before it is
// ever shown and the user sees "Exit".
TEST_F(FloatingBesideMapInfoTest, AFailedAttachShowsExitAndNeverTheWindow) {
  startMapInfo();
  session().doStatements("Browse * From Cities");
  Form& window = ztLayerControl();
  state.gMapInfoMode = true;
  state.gDocked = false;
  state.gImmediate = false;
  state.gLayerForm = &window;
  // No user action is queued: a window shown modally would fail the test.
  platform::os::scriptedDialogs().answer("ok", "Exit");
  window.load();
  EXPECT_FALSE(window.visible());
  EXPECT_FALSE(window.isModal());
  window.unload();
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back(), "Exit");
  EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
}

// Tessaly's floating window has no Paint handler: drawing it leaves AutoRedraw alone; a
// mouse-up on the window itself sets it.
TEST_F(FloatingBesideMapInfoTest, OnlyAMouseUpOnTheWindowSetsAutoRedraw) {
  startMapInfo();
  Form& window = ztLayerControl();
  state.gMapInfoMode = true;
  state.gDocked = false;
  state.gImmediate = false;
  state.gLayerForm = &window;
  platform::headlessLoop().enqueueAction("the window is drawn and clicked", [&] {
    window.refresh();
    window.paint();
    EXPECT_FALSE(window.autoRedraw());
    window.mouseUp(1, 0, 300, 300);
    EXPECT_TRUE(window.autoRedraw());
    auto& cancel = window.control<CommandButton>("Cancel");
    input::click(cancel, cancel.width() / 2, cancel.height() / 2);
  });
  window.load();
  window.unload();
}

}  // namespace
}  // namespace tessaly::testing
