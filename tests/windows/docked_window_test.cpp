// The docked layer window: its design, its life under RunMapInfoLayer beside the simulated
// MapInfo (load, modal show, OK, Cancel, shut-down) and its placement along the bottom edge of
// MapInfo's main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/variant.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/label.h"
#include "platform/controls/option_button.h"
#include "platform/controls/timer.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "resources/pictures.h"
#include "standins/mapinfo/application.h"
#include "windows/docked_window.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
namespace os = platform::os;

std::string captionOf(const Control& c) {
  if (auto* l = dynamic_cast<const Label*>(&c)) return l->caption();
  if (auto* b = dynamic_cast<const CheckBox*>(&c)) return b->caption();
  if (auto* o = dynamic_cast<const OptionButton*>(&c)) return o->caption();
  return "";
}

struct ControlCase {
  const char* name;
  Kind kind;
  const char* container;
  const char* caption;
  const char* toolTip;
  bool visible = true;
  bool enabled = true;
};

const ControlCase kControls[] = {
    {"LyrGrid", Kind::FlexGrid, "", "", ""},
    {"TV1", Kind::TreeView, "", "", ""},
    {"Timer1", Kind::Timer, "", "", "", true, false},
    {"DragBar", Kind::Frame, "", "", ""},
    {"SymPicL", Kind::Label, "SymPic", "", ""},
    {"MapButtonFrame", Kind::Frame, "", "", "", false},
    {"Pan", Kind::CommandButton, "MapButtonFrame", "", "", false},
    {"Map_custom", Kind::OptionButton, "MapPropsFrame", "Custom", ""},
    {"map_bounds", Kind::CheckBox, "MapPropsFrame", "Bounds",
     "Show layer bounds and zoom to entire mapper"},
    {"map_samezoom", Kind::OptionButton, "MapPropsFrame", "Zoom",
     "Zoom by original map zoom width"},
    {"ZoomScale", Kind::Label, "MapPropsFrame", "Scale", "Scale of displayed map"},
    {"Mapframe", Kind::Frame, "", "", "Layer settings view"},
    {"MapInfoFrame", Kind::PictureBox, "Mapframe", "", ""},
    {"RedrawNOW", Kind::CommandButton, "Buttonframe", "", "Refresh Orvane grid"},
    {"Docked", Kind::CheckBox, "Buttonframe", "", "", false},
    {"OK", Kind::CommandButton, "Buttonframe", "", "Close Orvane"},
    {"MapImmediate", Kind::CheckBox, "Buttonframe", "Immediate", "Make map changes immediately",
     false, false},
    {"RedrawMAP", Kind::CheckBox, "Buttonframe", "Redraw", "Turn map drawing on/off", false, false},
    {"Info", Kind::CommandButton, "Buttonframe", "", "Tessaly Information"},
    {"QueryTab_EditedPic", Kind::Image, "", "", "Layer has unsaved changes", false},
};

TEST(DockedWindowDesign, ControlsHaveTheirKindsContainersTextsAndStates) {
  Form form(dockedWindowDesign());
  form.load();
  for (const auto& want : kControls) {
    SCOPED_TRACE(want.name);
    Control* c = form.find(want.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind(), want.kind);
    EXPECT_EQ(c->container() ? c->container()->name() : std::string(), want.container);
    EXPECT_EQ(captionOf(*c), want.caption);
    EXPECT_EQ(c->toolTipText(), want.toolTip);
    EXPECT_EQ(c->visible(), want.visible);
    EXPECT_EQ(c->enabled(), want.enabled);
  }
  EXPECT_EQ(form.control<Timer>("Timer1").interval(), 1000);
  EXPECT_EQ(form.find("Buttonframe")->width(), 1155);
  EXPECT_EQ(form.find("Buttonframe")->height(), 1140);
  EXPECT_EQ(form.find("TV1")->width(), 2295);
  EXPECT_NE(form.find("CollapseColsPic", 6), nullptr);
  form.unload();
}

TEST(DockedWindowDesign, MenusAreHiddenPopupsWithTheirDesignStates) {
  Form form(dockedWindowDesign());
  form.load();
  for (const char* top :
       {"mnu_layers_popup", "tables_popup", "Table_catalog_popup", "Window_popup"}) {
    ASSERT_NE(form.findItem(top), nullptr) << top;
    EXPECT_FALSE(form.findItem(top)->visible()) << top;
  }
  struct ItemCase {
    const char* name;
    bool checked, enabled, visible;
  } items[] = {{"Unit_cm", true, true, true},
               {"Unit_pt", false, true, true},
               {"View_Entire", false, false, true},
               {"self_test", false, true, false},
               {"VQ_on_top", true, true, true},
               {"mni_Cell_copy", false, true, false},
               {"Tables_shade_Selected", false, false, false},
               {"worcat_show_path", true, true, true},
               {"App_Exit", false, true, true}};
  for (const auto& want : items) {
    SCOPED_TRACE(want.name);
    MenuItem* item = form.findItem(want.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->checked(), want.checked);
    EXPECT_EQ(item->enabled(), want.enabled);
    EXPECT_EQ(item->visible(), want.visible);
  }
  form.unload();
}

TEST(DockedWindowDesign, PictureHoldersAndButtonsGetTheirPicturesAtLoad) {
  Form form(dockedWindowDesign());
  form.load();
  loadResourcePictures(form);
  for (const char* button : {"OK", "Cancel", "RedrawNOW", "Info", "Pan"})
    EXPECT_NE(form.control<CommandButton>(button).picture(), nullptr) << button;
  EXPECT_NE(form.control<CheckBox>("Docked").picture(), nullptr);
  form.unload();
}

class RunLayerTest : public DockedWindowTest {
 protected:
  Form& window() { return ztLayerDocked(); }
  // Queues a user action for while the window is shown modally.
  void whileShown(std::string what, std::function<void()> action) {
    platform::headlessLoop().enqueueAction(std::move(what), std::move(action));
  }
  const os::WindowRecord& windowRecord() { return *os::windowManager().find(window().hWnd()); }
  const os::WindowRecord& frameRecord() {
    return *os::windowManager().find(session().frameHandle());
  }
};

TEST_F(RunLayerTest, LoadShowsTheWindowModallyAndOkEndsTheCallWithTheShutDown) {
  startMapInfo();
  bool sawModal = false;
  whileShown("the user looks at the window", [&] {
    sawModal = window().loaded() && window().isModal();
    EXPECT_TRUE(state.gGridReady);
    EXPECT_TRUE(state.gImmediate);
    EXPECT_TRUE(state.gOnTop);
    EXPECT_TRUE(state.gShowTooltips);
    // No file-system object is registered here: step 6 fails, is logged with its marker,
    // and the load goes on with the next step.
    const auto log = logLines();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "\"From load docked 6/ActiveX component can't create object\""),
              log.end());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.starts_with("\"From load"); }),
              1);
    // The sample map's grid: the header rows and one row a layer, names in column 0.
    auto& grid = window().control<FlexGrid>("LyrGrid");
    EXPECT_EQ(state.gGridKind, 1);
    EXPECT_EQ(state.gLayerCount, 3);
    EXPECT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.textMatrix(2, 0), "States");
    EXPECT_EQ(state.gMapWin, state.gOrigWin);  // docked and immediate: the user's window
    EXPECT_TRUE(window().control<Timer>("Timer1").enabled());
    EXPECT_TRUE(window().findItem("show_tooltips")->checked());
    EXPECT_FALSE(window().findItem("tabcat_show_path")->checked());
    EXPECT_FALSE(window().findItem("worcat_show_path")->checked());
  });
  whileShown("the user clicks OK", [&] {
    auto& ok = window().control<CommandButton>("OK");
    input::click(ok, ok.width() / 2, ok.height() / 2);
  });
  companion().startProgram();

  EXPECT_TRUE(sawModal);
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
  EXPECT_FALSE(window().loaded());
  // The shut-down's statements close the call, in their order.
  const std::vector<std::string> tail = {"statusbar Show", "Alter Buttonpad \"Callback\" Destroy",
                                         "Set progressbars on", "Set event processing on",
                                         "Set Application Window 0"};
  const auto dos = programDos();
  auto at = std::search(dos.begin(), dos.end(), tail.begin(), tail.end());
  EXPECT_NE(at, dos.end());
  EXPECT_EQ(session().callback(), nullptr);
  EXPECT_EQ(session().findPad("Callback"), nullptr);
  EXPECT_TRUE(state.gClosing);
  EXPECT_EQ(state.gMapInfo, nullptr);
  EXPECT_EQ(state.gMBApp, nullptr);
  EXPECT_EQ(state.gMBGlobals, nullptr);
  EXPECT_EQ(state.gCallback, nullptr);
  EXPECT_EQ(state.gFSO, nullptr);
  EXPECT_EQ(state.gLayerForm, nullptr);
}

TEST_F(RunLayerTest, ExitVqCancelsAndEndsTheCall) {
  startMapInfo();
  whileShown("the companion asks the window to close", [&] { companion().raiseAdvice("exit vq"); });
  companion().startProgram();
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
  EXPECT_FALSE(window().loaded());
  EXPECT_EQ(session().callback(), nullptr);
}

// Each way the user or the companion ends the window ends the call with "ok" and leaves
// MapInfo as the program found it: its windows and tables, event processing and progress
// bars on, the status bar shown, no button pad, no callback.
enum class Ending { OkButton, ExitVqAdvice, Button2002, CompanionMenuClose };

std::string endingName(Ending how) {
  switch (how) {
    case Ending::OkButton:
      return "OkButton";
    case Ending::ExitVqAdvice:
      return "ExitVqAdvice";
    case Ending::Button2002:
      return "Button2002";
    case Ending::CompanionMenuClose:
      return "CompanionMenuClose";
  }
  return "";
}

class WindowEndingTest : public RunLayerTest, public ::testing::WithParamInterface<Ending> {
 protected:
  void end(Ending how) {
    switch (how) {
      case Ending::OkButton: {
        auto& ok = window().control<CommandButton>("OK");
        input::click(ok, ok.width() / 2, ok.height() / 2);
        break;
      }
      case Ending::ExitVqAdvice:
        companion().raiseAdvice("exit vq");
        break;
      case Ending::Button2002:
        companion().raiseAdvice("anything", standins::companion::kEndButton);
        break;
      case Ending::CompanionMenuClose:
        companion().closeLayerWindow();
        break;
    }
  }
};

TEST_P(WindowEndingTest, EndsTheCallLeavingMapInfoAsItFoundIt) {
  startMapInfo();
  auto mapInfo = session().application();
  const std::string windows = mapInfo->Eval("NumWindows()");
  const std::string tables = mapInfo->Eval("NumTables()");
  const std::string userWindow = mapInfo->Eval("WindowID(frontwindow())");
  whileShown("the window is ended", [&] { end(GetParam()); });
  companion().startProgram();

  EXPECT_EQ(companion().lastStartAnswer(), "ok");
  EXPECT_FALSE(window().loaded());
  EXPECT_EQ(mapInfo->Eval("NumWindows()"), windows);
  EXPECT_EQ(mapInfo->Eval("NumTables()"), tables);
  EXPECT_EQ(mapInfo->Eval("WindowInfo(" + userWindow + ", 3)"), "1");
  expectMapInfoAsFound();
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowEndingTest,
                         ::testing::Values(Ending::OkButton, Ending::ExitVqAdvice,
                                           Ending::Button2002, Ending::CompanionMenuClose),
                         [](const auto& info) { return endingName(info.param); });

// MapInfo closing: the companion's "exit mapinfo" ends the call; from the reading of the advice
// on, nothing reaches MapInfo or the companion, and every object is released.
TEST_F(RunLayerTest, ExitMapInfoEndsTheCallSendingNothing) {
  startMapInfo();
  whileShown("MapInfo is closing", [&] { companion().raiseAdvice("exit mapinfo"); });
  companion().startProgram();

  EXPECT_EQ(companion().lastStartAnswer(), "ok");
  EXPECT_FALSE(window().loaded());
  const auto& entries = session().transcript().entries();
  auto advice = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
    return e.channel == standins::mapinfo::Channel::GlobalRead && e.text == "VQadvice" &&
           e.answer == "exit mapinfo";
  });
  ASSERT_NE(advice, entries.end());
  for (auto e = advice + 1; e != entries.end(); ++e)
    EXPECT_NE(e->origin.kind, standins::mapinfo::OriginKind::Program)
        << standins::mapinfo::describe(*e);
  EXPECT_EQ(state.gMapInfo, nullptr);
  EXPECT_EQ(state.gMapper, nullptr);
  EXPECT_EQ(state.gProps, nullptr);
  EXPECT_EQ(state.gLabelProps, nullptr);
  EXPECT_EQ(state.gMBApp, nullptr);
  EXPECT_EQ(state.gCallback, nullptr);
  EXPECT_EQ(state.gMBGlobals, nullptr);
  EXPECT_EQ(state.gFSO, nullptr);
  EXPECT_EQ(state.gLayerForm, nullptr);
  // The handlers cannot be released any more: the companion's globals went with the advice.
  const auto log = logLines();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "\"Error from MapInfoHandlers Object variable or With block variable not "
                      "set\""),
            log.end());
}

// Docked, every change goes to the user's map at once: there is nothing for Cancel or the
// bounds overlay to work on, so both stay disabled and a click on Cancel ends nothing.
TEST_F(RunLayerTest, ImmediateModeDisablesCancelAndBounds) {
  startMapInfo();
  whileShown("the user clicks Cancel", [&] {
    EXPECT_TRUE(state.gImmediate);
    auto& cancel = window().control<CommandButton>("Cancel");
    EXPECT_FALSE(cancel.enabled());
    EXPECT_FALSE(window().find("map_bounds")->enabled());
    input::click(cancel, cancel.width() / 2, cancel.height() / 2);
  });
  whileShown("the window is still there", [&] {
    EXPECT_TRUE(window().loaded());
    EXPECT_TRUE(window().visible());
    window().hide();
  });
  companion().startProgram();
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
}

// The dock switch with the grid ready accepts and hides the window; the entry call then loads
// it anew, docked again, and returns only when that window ends.
TEST_F(RunLayerTest, DockSwitchReloadsTheDockedWindow) {
  startMapInfo();
  whileShown("the user switches the dock box", [&] {
    window().call("Docked_Click");
    EXPECT_FALSE(state.gDocked);
    EXPECT_TRUE(state.gDockSwitch);
    EXPECT_TRUE(state.gOkResult);
  });
  whileShown("the reloaded window is closed", [&] {
    EXPECT_TRUE(window().loaded());
    EXPECT_TRUE(state.gDocked);
    EXPECT_FALSE(state.gDockSwitch);
    EXPECT_TRUE(state.gGridReady);
    EXPECT_EQ(window().control<CheckBox>("Docked").value(), CheckBox::kChecked);
    EXPECT_EQ(window().control<FlexGrid>("LyrGrid").textMatrix(2, 0), "States");
    window().hide();
  });
  companion().startProgram();
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
  const auto dos = programDos();
  EXPECT_EQ(std::count(dos.begin(), dos.end(), "Alter Buttonpad \"Callback\" Destroy"), 2);
  EXPECT_EQ(session().callback(), nullptr);
}

TEST_F(RunLayerTest, DockSwitchWhileTheGridIsBusyOnlyTurnsThePreference) {
  startMapInfo();
  whileShown("the user switches the dock box during a load", [&] {
    state.gGridReady = false;
    window().call("Docked_Click");
    state.gGridReady = true;
    EXPECT_FALSE(state.gDocked);
    EXPECT_FALSE(state.gDockSwitch);
    EXPECT_EQ(window().control<CheckBox>("Docked").toolTipText(), "Orvane is floating");
  });
  whileShown("the window is still shown", [&] {
    EXPECT_TRUE(window().visible());
    window().hide();
  });
  companion().startProgram();
  const auto dos = programDos();
  EXPECT_EQ(std::count(dos.begin(), dos.end(), "Alter Buttonpad \"Callback\" Destroy"), 1);
}

// The docked window starts on top of every window; the menu item turns that over and back,
// and the companion hears each state through "gVQ_on_top".
TEST_F(RunLayerTest, KeepOnTopStartsOnAndTurnsOverFromTheMenu) {
  startMapInfo();
  whileShown("the user turns keep-on-top off and on", [&] {
    auto* item = window().findItem("VQ_on_top");
    ASSERT_NE(item, nullptr);
    auto onTop = [&] { return state.gMBGlobals->Item("gVQ_on_top")->Value().toString(); };
    const std::vector<std::tuple<bool, bool, std::string>> states = {
        {true, true, "1"}, {false, false, "0"}, {true, true, "1"}};
    for (size_t i = 0; i < states.size(); ++i) {
      SCOPED_TRACE(i);
      if (i > 0) window().call("vq_on_top_click");
      const auto& [checked, topMost, global] = states[i];
      EXPECT_EQ(item->checked(), checked);
      EXPECT_EQ(state.gOnTop, checked);
      EXPECT_EQ(windowRecord().topMost, topMost);
      EXPECT_EQ(onTop(), global);
    }
    window().hide();
  });
  companion().startProgram();
  for (const std::string& line : logLines())
    EXPECT_EQ(line.find("vq_on_top"), std::string::npos) << line;
}

// Labels switched on in a layer's label-properties cell: the companion opens MapInfo's text
// style dialog, answers through the "style" advice, and the picked font becomes the labels'
// font, drawn as the cell's sample.
TEST_F(RunLayerTest, LabelFontPickRoundTripThroughTheCompanion) {
  startMapInfo();
  std::string win;
  int32_t row = 0;
  whileShown("the user switches the States labels on", [&] {
    win = std::to_string(state.gMapWin);
    session().doStatements("Set Map Window " + win + " Layer 1 Label Visibility Off");
    row = layertorow(1);
    state.gSelCount = 1;
    state.gSelRows.assign({0, row});
    state.gCurLayer = 1;
    state.gClickedLayer = 1;
    getlayerobjects(1, false);
    state.gLabelPropsSrc = state.gLabelProps;
    window().control<FlexGrid>("LyrGrid").setRow(row);
    int32_t layer = 1;
    bool toggle = true;
    platform::os::scriptedDialogs().answer("Font (\"Courier New\",1,12,255)", "Text Style");
    setlabelprops(state.gLabelProps, layer, toggle);
    // The click that started the pick ends with the grid ready, so the answer is taken.
    EXPECT_FALSE(state.gGridReady);
    state.gGridReady = true;
  });
  whileShown("the user looks at the labels", [&] {
    auto mapInfo = session().application();
    EXPECT_EQ(mapInfo->Eval("LayerInfo(" + win + ", 1, 25)"), "3");
    EXPECT_EQ(mapInfo->Eval("LayerInfo(" + win + ", 1, 18)"), "Font (\"Courier New\",1,12,255)");
    auto& grid = window().control<FlexGrid>("LyrGrid");
    grid.setRow(row);
    grid.setCol(getcolnum("label properties"));
    EXPECT_TRUE(grid.cellPicture());
    EXPECT_TRUE(state.gGridReady);
    EXPECT_TRUE(grid.redraw());
    EXPECT_TRUE(state.gPickRows.empty());
    window().hide();
  });
  companion().startProgram();
  for (const std::string& line : logLines())
    EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

// The load shows the save-position option as the preferences hold it (off here); the menu
// item turns the option and its check mark over together.
TEST_F(RunLayerTest, SaveUserPositionTurnsOverWithItsMenuItem) {
  startMapInfo();
  whileShown("the user turns save-position on and off", [&] {
    auto* item = window().findItem("Save_user_position");
    ASSERT_NE(item, nullptr);
    for (const bool on : {false, true, false}) {
      SCOPED_TRACE(on);
      EXPECT_EQ(item->checked(), on);
      EXPECT_EQ(state.gSaveUserPos, on);
      window().call("save_user_position_click");
    }
    window().hide();
  });
  companion().startProgram();
  for (const std::string& line : logLines())
    EXPECT_EQ(line.find("save_user_position"), std::string::npos) << line;
}

TEST_F(RunLayerTest, LoadWithoutAMapOpensTheWindowWithAnEmptyGrid) {
  startMapInfo(false);
  whileShown("the user looks at the window", [&] {
    EXPECT_EQ(window().control<FlexGrid>("LyrGrid").cols(), 38);
    EXPECT_EQ(state.gGridKind, 0);
    window().hide();
  });
  companion().startProgram();
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
}

// The window placed along the bottom of MapInfo's frame for each state of the frame.
TEST_F(RunLayerTest, FollowsMapInfosFrameThroughResizeMinimiseAndRestore) {
  startMapInfo();
  whileShown("MapInfo's frame changes", [&] {
    auto& wm = os::windowManager();
    const os::HWND frame = session().frameHandle();
    wm.setRect(frame, {100, 50, 900, 650});
    state.gRelayout = false;
    PositionDocked(false, false);
    const int32_t height = window().height();
    EXPECT_EQ(windowRecord().rect.left, 100);
    EXPECT_EQ(windowRecord().rect.right, 900);
    EXPECT_EQ(windowRecord().rect.bottom * 15, 650 * 15);
    EXPECT_EQ(window().find("Buttonframe")->left(), window().width() - 1155 - 25);

    wm.setState(frame, os::WindowState::Minimised);
    PositionDocked(false, false);
    EXPECT_TRUE(state.gNoRelayout);
    EXPECT_EQ(state.gMBGlobals->Item("gvqMinimised")->Value().toString(), "1");

    wm.setState(frame, os::WindowState::Normal);
    PositionDocked(false, true);
    EXPECT_FALSE(state.gNoRelayout);
    EXPECT_EQ(state.gMBGlobals->Item("gvqMinimised")->Value().toString(), "0");
    EXPECT_EQ(window().height(), height);  // the minimised spell does not shrink it
    EXPECT_EQ(windowRecord().rect.left, 100);

    wm.setState(frame, os::WindowState::Maximised);
    PositionDocked(false, false);
    EXPECT_EQ(windowRecord().rect.left, 0);
    EXPECT_EQ(windowRecord().rect.right, wm.screenWidth());
    EXPECT_EQ(state.gLastMIState, 3);
    window().hide();
  });
  companion().startProgram();
}

// The same cycle end to end: MapInfo's frame changes, the companion sees it and advises
// "resize" or "restore" through the button pad, and the window follows. Timer ticks while
// MapInfo is minimised store no height.
TEST_F(RunLayerTest, CompanionAdviceKeepsTheWindowUnderMapInfosFrame) {
  startMapInfo();
  auto& wm = os::windowManager();
  const os::HWND frame = session().frameHandle();
  int32_t height = 0;
  int32_t storedHeight = 0;
  auto minimised = [&] { return state.gMBGlobals->Item("gvqMinimised")->Value().toString(); };
  whileShown("MapInfo's frame is moved and resized", [&] {
    height = window().height();
    wm.setRect(frame, {100, 50, 900, 650});
  });
  // The timer's re-layout stores the height the user gave the window.
  platform::headlessLoop().enqueueWait(2500);
  whileShown("MapInfo is minimised", [&] {
    EXPECT_EQ(windowRecord().rect.left, 100);
    EXPECT_EQ(windowRecord().rect.right, 900);
    EXPECT_EQ(windowRecord().rect.bottom, 650);
    EXPECT_EQ(window().height(), height);
    storedHeight = state.gDockedHeight;
    EXPECT_EQ(storedHeight, height);
    wm.setState(frame, os::WindowState::Minimised);
  });
  platform::headlessLoop().enqueueWait(2500);
  whileShown("MapInfo is restored", [&] {
    EXPECT_EQ(minimised(), "1");
    EXPECT_TRUE(state.gNoRelayout);
    EXPECT_EQ(state.gDockedHeight, storedHeight);
    wm.setState(frame, os::WindowState::Normal);
  });
  platform::headlessLoop().enqueueWait(2500);
  whileShown("MapInfo is maximised", [&] {
    EXPECT_EQ(minimised(), "0");
    EXPECT_FALSE(state.gNoRelayout);
    EXPECT_EQ(window().height(), height);
    EXPECT_EQ(state.gDockedHeight, storedHeight);
    EXPECT_EQ(windowRecord().rect.left, 100);
    EXPECT_EQ(windowRecord().rect.bottom, 650);
    wm.setState(frame, os::WindowState::Maximised);
  });
  whileShown("the user looks at the window", [&] {
    EXPECT_EQ(windowRecord().rect.left, 0);
    EXPECT_EQ(windowRecord().rect.right, wm.screenWidth());
    EXPECT_EQ(window().height(), height);
    EXPECT_EQ(state.gLastMIState, 3);
    window().hide();
  });
  companion().startProgram();
  for (const std::string& line : logLines())
    EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

// MapInfo tells the callback of a window the tree has not seen: the tree is built anew and
// lists it.
TEST_F(RunLayerTest, ChangeInAnUnknownWindowRebuildsTheTree) {
  startMapInfo();
  std::string key;
  whileShown("the user opens another map", [&] {
    session().doStatements("Map From Roads");
    key = "K" + session().application()->Eval("WindowID(frontwindow())");
    EXPECT_FALSE(IsNode(key));
  });
  whileShown("the user looks at the tree", [&] {
    const auto& entries = session().transcript().entries();
    EXPECT_NE(std::find_if(entries.begin(), entries.end(),
                           [](const auto& e) {
                             return e.channel == standins::mapinfo::Channel::Callback &&
                                    e.text.starts_with("WindowContentsChanged");
                           }),
              entries.end());
    EXPECT_TRUE(IsNode(key)) << key;
    EXPECT_TRUE(state.gGridReady);
    window().hide();
  });
  companion().startProgram();
}

TEST_F(RunLayerTest, TimerLaysTheWindowOutWhenItsHeightChanges) {
  startMapInfo();
  whileShown("the user drags the top edge", [&] {
    window().setHeight(window().height() + 600);
    window().setWidth(9000);
  });
  platform::headlessLoop().enqueueWait(150);
  whileShown("a timer tick later", [&] {
    auto& buttons = *window().find("Buttonframe");
    auto& grid = *window().find("LyrGrid");
    EXPECT_EQ(buttons.left(), window().width() - 1155 - 25);
    EXPECT_EQ(grid.height(), window().height() - 40);
    EXPECT_EQ(window().control<Timer>("Timer1").interval(), 1000);
    window().hide();
  });
  companion().startProgram();
}

// A height change while a grid loads waits for the load: the first tick after it lays the
// window out.
TEST_F(RunLayerTest, TimerWaitsForTheGridBeforeLayingOut) {
  startMapInfo();
  int32_t buttonsLeft = 0;
  platform::headlessLoop().enqueueWait(1500);  // the first lay-out after the load
  whileShown("the window grows while a grid loads", [&] {
    buttonsLeft = window().find("Buttonframe")->left();
    state.gGridReady = false;
    window().setWidth(window().width() + 1500);
    window().setHeight(window().height() + 600);
  });
  platform::headlessLoop().enqueueWait(2500);
  whileShown("the load ends", [&] {
    EXPECT_EQ(window().find("Buttonframe")->left(), buttonsLeft);
    state.gGridReady = true;
  });
  platform::headlessLoop().enqueueWait(1100);
  whileShown("a tick later", [&] {
    EXPECT_EQ(window().find("Buttonframe")->left(), window().width() - 1155 - 25);
    EXPECT_EQ(window().find("LyrGrid")->height(), window().height() - 40);
    window().hide();
  });
  companion().startProgram();
}

// A load that starts while a shut-down is under way does nothing and shows nothing.
TEST_F(RunLayerTest, LoadDuringAShutDownDoesNothing) {
  startMapInfo();
  state.gClosing = true;
  state.gLayerForm = &window();
  window().load();
  EXPECT_FALSE(window().visible());
  EXPECT_FALSE(state.gGridReady);
  EXPECT_EQ(state.gMapInfo, nullptr);
  EXPECT_TRUE(programDos().empty());
  EXPECT_TRUE(logLines().empty());
  window().unload();
  state.gLayerForm = nullptr;
}

// Docked and immediate, the edits went to the user's own window: leaving the map, kept or
// dropped, closes none of the user's windows, not even the one attached before.
TEST_F(RunLayerTest, LeavingTheMapClosesNoneOfTheUsersWindows) {
  startMapInfo();
  whileShown("the map is left twice", [&] {
    session().doStatements("Map From States");
    const int32_t second = static_cast<int32_t>(
        platform::leadingNumber(state.gMapInfo->Eval("WindowID(frontwindow())")));
    state.gSpareWin = second;
    const size_t before = programDos().size();
    DiscardCloseMap();
    EXPECT_TRUE(state.gGridReady);
    EXPECT_FALSE(state.gOkResult);
    EXPECT_EQ(state.gSpareWin, 0);
    state.gMapWin = state.gOrigWin = state.gSpareWin = second;
    saveclosemap();
    EXPECT_TRUE(state.gOkResult);
    EXPECT_TRUE(state.gGridReady);
    const auto dos = programDos();
    for (size_t i = before; i < dos.size(); ++i)
      EXPECT_FALSE(dos[i].starts_with("Close window")) << dos[i];
    EXPECT_EQ(std::count(dos.begin() + static_cast<std::ptrdiff_t>(before), dos.end(),
                         "Set Application Window 0"),
              2);
    EXPECT_EQ(state.gMapInfo->Eval("WindowInfo(" + std::to_string(second) + ", 1)").empty(), false);
    window().hide();
  });
  companion().startProgram();
}

TEST_F(RunLayerTest, RefreshFollowsAnotherMapInFront) {
  startMapInfo();
  whileShown("another map comes to the front and the user refreshes", [&] {
    const int32_t first = state.gMapWin;
    session().doStatements("Map From Roads");
    RefreshMap();
    EXPECT_NE(state.gMapWin, first);
    EXPECT_EQ(state.gMapWin, state.gOrigWin);
    EXPECT_EQ(state.gLayerCount, 1);
    auto& grid = window().control<FlexGrid>("LyrGrid");
    EXPECT_EQ(grid.textMatrix(2, 0), "Roads");
    EXPECT_TRUE(grid.visible());
    EXPECT_TRUE(state.gGridReady);
    window().hide();
  });
  companion().startProgram();
}

// The earlier build's refresh reopens its window through the dock switch when another map is
// in front, and only reloads the grid, after a word to the user, when no map is.
TEST_F(RunLayerTest, EarlierBuildRefreshReopensTheWindowOnTheMapInFront) {
  startMapInfo();
  whileShown("a browser comes to the front and the user refreshes", [&] {
    session().doStatements("Browse * From Cities");
    platform::headlessLoop().doEvents();  // the companion's advice on the new front window
    platform::App::setBuild(platform::Build::TessalyX);
    RefreshMap();
    platform::App::setBuild(platform::Build::Tessaly);
    const auto& asked = os::scriptedDialogs().requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().prompt, "Click on a map first");
    EXPECT_FALSE(state.gDockSwitch);
    EXPECT_EQ(window().control<FlexGrid>("LyrGrid").textMatrix(2, 0), "States");
    EXPECT_TRUE(state.gGridReady);
  });
  whileShown("another map comes to the front and the user refreshes", [&] {
    session().doStatements("Map From Roads");
    platform::headlessLoop().doEvents();
    platform::App::setBuild(platform::Build::TessalyX);
    RefreshMap();
    platform::App::setBuild(platform::Build::Tessaly);
    EXPECT_TRUE(state.gDockSwitch);
    EXPECT_TRUE(state.gOkResult);
  });
  whileShown("the reopened window shows the map in front", [&] {
    EXPECT_EQ(window().control<FlexGrid>("LyrGrid").textMatrix(2, 0), "Roads");
    window().hide();
  });
  companion().startProgram();
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
}

// A layout grid follows only a layout in front, with the layout's table as its frame table.
TEST_F(RunLayerTest, LayoutGridRefreshAttachesOnlyALayoutInFront) {
  startMapInfo();
  whileShown("a layout grid is refreshed with a map, then a layout in front", [&] {
    const int32_t map = state.gMapWin;
    state.gGridKind = 3;
    RefreshMap();
    EXPECT_EQ(state.gMapWin, map);

    session().doStatements("Layout");
    auto mapInfo = session().application();
    const std::string layout = mapInfo->Eval("WindowID(frontwindow())");
    state.gGridKind = 3;
    RefreshMap();
    EXPECT_EQ(std::to_string(state.gMapWin), layout);
    EXPECT_EQ(state.gFrameTable, mapInfo->Eval("WindowInfo(" + layout + ", 10)"));
    EXPECT_EQ(state.gBrowseTable, state.gFrameTable);
    EXPECT_TRUE(state.gGridReady);
    window().hide();
  });
  companion().startProgram();
}

// While MapInfo is minimised the layout leaves the window's size alone, so the next timer tick
// stores no shrunken height.
TEST_F(RunLayerTest, LayoutWhileMapInfoIsMinimisedKeepsTheWindowsSize) {
  startMapInfo();
  whileShown("MapInfo is minimised and the window laid out", [&] {
    const int32_t height = window().height();
    const auto before = windowRecord().rect;
    os::windowManager().setState(session().frameHandle(), os::WindowState::Minimised);
    window().call("Resize_LayerForm");
    EXPECT_EQ(window().height(), height);
    EXPECT_EQ(windowRecord().rect.height(), before.height());
    window().hide();
  });
  companion().startProgram();
}

TEST_F(RunLayerTest, TableAttachShowsTheRecordCount) {
  startMapInfo();
  whileShown("a table is attached", [&] {
    state.gTableId = 1;
    InitialiseNewTable();
    auto& info = window().control<Label>("Info1");
    EXPECT_GT(state.gLayerCount, 0);
    EXPECT_EQ(info.caption(), "Record count:\r\n " + std::to_string(state.gLayerCount));
    EXPECT_TRUE(info.visible());
    window().hide();
  });
  companion().startProgram();
}

// The record count's two lines lie inside the docked window at its usual height, and at a
// height that leaves more room below the buttons it stays where the layout puts it.
TEST_F(RunLayerTest, RecordCountShowsBothItsLinesInsideTheWindow) {
  startMapInfo();
  whileShown("a table is attached", [&] {
    state.gTableId = 1;
    auto& info = window().control<Label>("Info1");
    const Control& buttons = window().control<Control>("Buttonframe");
    const Control& progress = window().control<Control>("ProgressBar1");
    for (const int32_t height : {window().height(), window().height() + 3000}) {
      SCOPED_TRACE(height);
      window().move(window().left(), window().top(), window().width(), height);
      window().call("Resize_LayerForm");
      InitialiseNewTable();
      EXPECT_TRUE(info.visible());
      EXPECT_LE(info.top() + info.height(), window().scaleHeight());
      EXPECT_GE(info.top(), buttons.top() + buttons.height());
      if (buttons.top() + buttons.height() + progress.height() + 50 + info.height() <=
          window().scaleHeight()) {
        EXPECT_EQ(info.top(), buttons.top() + buttons.height() + progress.height() + 50);
      }
    }
    window().hide();
  });
  companion().startProgram();
}

}  // namespace
}  // namespace tessaly::testing