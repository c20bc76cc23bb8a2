// The earlier build's docked layer window beside the simulated MapInfo: its smaller design,
// its load without step markers, its own attach (refusing a front window that is no map), the
// advice words it knows, and how OK, Cancel and the companion end the call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/prefs_file.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/label.h"
#include "platform/mapinfo.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/window_manager.h"
#include "server/registration.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/application.h"
#include "windows/docked_window.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
namespace os = platform::os;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

constexpr const char* kEarlierPad =
    "Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE \"RunCommand\" hide ";

// Runs the earlier build for the length of a scope; the window designs read it.
struct EarlierBuild {
  EarlierBuild() { platform::App::setBuild(platform::Build::TessalyX); }
  ~EarlierBuild() { platform::App::setBuild(platform::Build::Tessaly); }
};

TEST(EarlierDockedDesign, HasNoTreeSplitterProgressRecordCountOrSymbolPreview) {
  EarlierBuild earlier;
  Form form(dockedWindowDesign());
  form.load();
  for (const char* absent :
       {"TV1", "ImageList1", "DragBar", "ProgressBar1", "Info1", "SymPic", "SymPicL", "SymPicL1"})
    EXPECT_EQ(form.find(absent), nullptr) << absent;
  // The dock switch and the immediate box are in the user's reach.
  for (const char* shown : {"Docked", "MapImmediate"}) {
    SCOPED_TRACE(shown);
    ASSERT_NE(form.find(shown), nullptr);
    EXPECT_TRUE(form.find(shown)->visible());
    EXPECT_TRUE(form.find(shown)->enabled());
  }
  for (const char* kept : {"LyrGrid", "Timer1", "Buttonframe", "OK", "Cancel", "RedrawNOW", "Info",
                           "TopLine", "MapInfoFrame"})
    EXPECT_NE(form.find(kept), nullptr) << kept;
  EXPECT_FALSE(form.find("RedrawMAP")->visible());
  form.unload();
}

TEST(EarlierDockedDesign, HasOneLayersPopupWithTheFloatingWindowsItems) {
  EarlierBuild earlier;
  Form form(dockedWindowDesign());
  form.load();
  for (const char* absent : {"mnu_layers_popup", "tables_popup", "Table_catalog_popup",
                             "Window_popup", "Layout_units", "Find_Selection_inMI", "Sort_restore",
                             "mni_Cell_copy", "Optimal_order", "mni_fit_windows", "Step_execute"})
    EXPECT_EQ(form.findItem(absent), nullptr) << absent;
  ASSERT_NE(form.findItem("layers_popup"), nullptr);
  EXPECT_FALSE(form.findItem("layers_popup")->visible());
  struct ItemCase {
    const char* name;
    const char* caption;
    bool checked, enabled, visible;
  } items[] = {{"Expand_Row", "Expand row height to fit", true, true, true},
               {"show_tooltips", "Show tool tips", true, true, true},
               {"View_Entire", "View Entire Selected", false, false, true},
               {"Remove_layer", "Remove layer", false, false, true},
               {"Ungroup_layers", "Ungroup layers", false, false, true},
               {"VQ_on_top", "Keep Orvane on top", true, true, true},
               {"Save_user_position", "Save user position", false, true, true},
               {"self_test", "Self test", false, true, false}};
  for (const auto& want : items) {
    SCOPED_TRACE(want.name);
    MenuItem* item = form.findItem(want.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption(), want.caption);
    EXPECT_EQ(item->checked(), want.checked);
    EXPECT_EQ(item->enabled(), want.enabled);
    EXPECT_EQ(item->visible(), want.visible);
  }
  form.unload();
}

// The earlier build started by the companion beside the simulated MapInfo, with the docked
// preference set (the earlier build honours it).
class EarlierDockedTest : public DockedWindowTest {
 protected:
  void SetUp() override {
    DockedWindowTest::SetUp();
    platform::App::setBuild(platform::Build::TessalyX);
    registerServerClasses();
    state.gDocked = true;
    writeprefs();
  }
  void TearDown() override {
    DockedWindowTest::TearDown();
    platform::App::setBuild(platform::Build::Tessaly);
  }

  void start(bool withMap = true) {
    startMapInfo(withMap, {standins::companion::Options::Target::TessalyX});
  }
  Form& window() { return ztLayerDocked(); }
  static void whileShown(std::string what, std::function<void()> action) {
    platform::headlessLoop().enqueueAction(std::move(what), std::move(action));
  }
  static void click(const char* button, Form& form) {
    auto& b = form.control<CommandButton>(button);
    input::click(b, b.width() / 2, b.height() / 2);
  }
  std::vector<std::string> prompts() const {
    std::vector<std::string> shown;
    for (const auto& request : os::scriptedDialogs().requests()) shown.push_back(request.prompt);
    return shown;
  }
  std::vector<std::string> loadLogLines() const {
    std::vector<std::string> lines;
    for (const auto& line : logLines())
      if (line.starts_with("\"From load")) lines.push_back(line);
    return lines;
  }
};

TEST_F(EarlierDockedTest, LoadAttachesTheFrontMapItselfAndShowsItsGrid) {
  start();
  const std::string userWindow = session().application()->Eval("WindowID(frontwindow())");
  whileShown("the user looks at the window", [&] {
    EXPECT_TRUE(window().isModal());
    EXPECT_TRUE(state.gGridReady);
    EXPECT_TRUE(state.gImmediate);
    EXPECT_EQ(std::to_string(state.gMapWin), userWindow);
    EXPECT_EQ(state.gMapWin, state.gOrigWin);
    auto& grid = window().control<FlexGrid>("LyrGrid");
    EXPECT_EQ(state.gGridKind, 1);
    EXPECT_EQ(grid.textMatrix(2, 0), "States");
    // Laid out without a tree: the grid starts after the toggle-status picture's width and
    // ends at the button column.
    EXPECT_EQ(grid.left(), window().find("ToggleStatusPic", 0)->width());
    EXPECT_EQ(grid.left() + grid.width(), window().width() - 1155 - 25);
    EXPECT_EQ(grid.height(), window().height() - 40);
    // The pad has button 2001 only, and the companion knows the window.
    const auto* pad = session().findPad("Callback");
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(pad->buttons.size(), 1u);
    EXPECT_EQ(pad->buttons[0].id, 2001);
    EXPECT_EQ(pad->buttons[0].oleMethod, "RunCommand");
    EXPECT_NE(session().callback(), nullptr);
    EXPECT_EQ(state.gMBGlobals->Item("hwnd")->Value().toLong(),
              static_cast<int32_t>(window().hWnd()));
    EXPECT_TRUE(session().eventProcessing());
    EXPECT_TRUE(session().progressBars());
    window().hide();
  });
  companion().startProgram();

  const auto dos = programDos();
  EXPECT_EQ(std::count(dos.begin(), dos.end(), kEarlierPad), 1);
  // The attach turns MapInfo's events off around the registration and hides its status bar.
  const std::vector<std::string> order = {"statusbar hide",          "set event processing off",
                                          "set progressbars off",    kEarlierPad,
                                          "set event processing on", "set progressbars on"};
  auto at = dos.begin();
  for (const auto& want : order) {
    at = std::find(at, dos.end(), want);
    EXPECT_NE(at, dos.end()) << want;
  }
  // Nothing asks the companion to switch its selection handler off, and nothing tells it of
  // keep-on-top.
  const auto messages = session().transcript().texts(Channel::AppDo, OriginKind::Program);
  EXPECT_EQ(std::find(messages.begin(), messages.end(), "selhandler off"), messages.end());
  const auto writes = session().transcript().texts(Channel::GlobalWrite, OriginKind::Program);
  EXPECT_EQ(std::find(writes.begin(), writes.end(), "gVQ_on_top"), writes.end());
  // A failing statement of the load is logged without a step marker.
  EXPECT_EQ(loadLogLines(),
            std::vector<std::string>{"\"From load docked ActiveX component can't create object\""});
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
}

// The earlier build attaches only a map in front; otherwise it says so, attaches nothing and
// opens the window with an empty grid.
struct RefusalCase {
  const char* name;
  const char* frontStatement;  // after the sample map is opened; "" for no window at all
  const char* message;
};

class EarlierRefusalTest : public EarlierDockedTest,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EarlierRefusalTest, ShowsTheMessageAndAttachesNothing) {
  const RefusalCase& c = GetParam();
  const bool noWindow = std::string(c.frontStatement).empty();
  start(!noWindow);
  if (!noWindow) session().doStatements(c.frontStatement);
  session().transcript().clear();
  whileShown("the user reads the message and closes the window", [&] {
    EXPECT_TRUE(window().visible());
    EXPECT_EQ(state.gMapWin, 0);
    EXPECT_EQ(state.gGridKind, 0);
    EXPECT_EQ(window().control<FlexGrid>("LyrGrid").cols(), 38);
    EXPECT_EQ(session().findPad("Callback"), nullptr);
    EXPECT_EQ(session().callback(), nullptr);
    click("OK", window());
  });
  companion().startProgram();

  EXPECT_EQ(prompts(), std::vector<std::string>{c.message});
  const auto dos = programDos();
  for (const char* never : {"statusbar hide", "set event processing off", kEarlierPad})
    EXPECT_EQ(std::find(dos.begin(), dos.end(), never), dos.end()) << never;
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
  EXPECT_LE(loadLogLines().size(), 1u);  // the file-system object only
}

INSTANTIATE_TEST_SUITE_P(
    FrontWindows, EarlierRefusalTest,
    ::testing::Values(
        RefusalCase{"Layout", "Layout", "Must have a Mapper as front window."},
        RefusalCase{"Browser", "Browse * From Cities", "Must have a Mapper as front window."},
        RefusalCase{"NoWindow", "", "Please bring the desired Map window to the front "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EarlierDockedTest, WithoutMapInfoTheWindowOpensEmpty) {
  whileShown("the user closes the empty window", [&] {
    EXPECT_EQ(state.gMapInfo, nullptr);
    EXPECT_TRUE(window().visible());
    click("OK", window());
  });
  platform::ObjectRef layer = platform::createObject("TessalyX.ztLayer");
  EXPECT_EQ(layer->call("RunMapInfoLayer").toString(), "ok");
  EXPECT_EQ(prompts(),
            std::vector<std::string>{"Please start MapInfo (Professional or runtime) first"});
}

// Words the current build acts on but the earlier one does not know do nothing but bring the
// unknown-advice message: no statement to MapInfo, the window stays on the same map.
TEST_F(EarlierDockedTest, AdviceWordsItDoesNotKnowAreNotActedOn) {
  start();
  std::string mapWindow;
  whileShown("the program's map is known", [&] { mapWindow = std::to_string(state.gMapWin); });
  size_t before = 0;
  size_t entriesBefore = 0;
  size_t promptsBefore = 0;
  whileShown("the companion advises words of the current build", [&] {
    before = programDos().size();
    entriesBefore = session().transcript().entries().size();
    promptsBefore = prompts().size();
    const std::vector<std::string> words = {
        "restore",          "getdir c:\\data", "close " + mapWindow, "focus " + mapWindow,
        "sel " + mapWindow, "anything else"};
    for (const std::string& word : words) companion().raiseAdvice(word);
  });
  whileShown("the advice has been delivered", [&] {
    const auto& entries = session().transcript().entries();
    EXPECT_EQ(
        std::count_if(entries.begin() + static_cast<std::ptrdiff_t>(entriesBefore), entries.end(),
                      [](const auto& e) {
                        return e.channel == Channel::Callback && e.text.starts_with("RunCommand");
                      }),
        6);
    const auto dos = programDos();
    EXPECT_EQ(
        std::vector<std::string>(dos.begin() + static_cast<std::ptrdiff_t>(before), dos.end()),
        std::vector<std::string>{});
    const auto shown = prompts();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(promptsBefore),
                                       shown.end()),
              std::vector<std::string>(6, "Unknown update advice from Orvane.mbx"));
    EXPECT_TRUE(window().visible());
    EXPECT_TRUE(state.gGridReady);
    EXPECT_EQ(std::to_string(state.gMapWin), mapWindow);
    window().hide();
  });
  companion().startProgram();
  for (const std::string& line : logLines())
    EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

// "resize" lays the window out again under MapInfo's moved frame.
TEST_F(EarlierDockedTest, ResizeAdviceFollowsMapInfosFrame) {
  start();
  auto& wm = os::windowManager();
  whileShown("MapInfo's frame is moved", [&] {
    wm.setRect(session().frameHandle(), {100, 50, 900, 650});
  });
  whileShown("the user looks at the window", [&] {
    const os::WindowRecord& record = *wm.find(window().hWnd());
    EXPECT_EQ(record.rect.left, 100);
    EXPECT_EQ(record.rect.right, 900);
    EXPECT_EQ(record.rect.bottom, 650);
    EXPECT_EQ(window().find("Buttonframe")->left(), window().width() - 1155 - 25);
    window().hide();
  });
  companion().startProgram();
  for (const std::string& line : logLines())
    EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

// OK, Cancel and the companion's "exit vq" each end the call with "ok" and leave MapInfo as the
// program found it. (The earlier build's pad has no button 2002.)
enum class EarlierEnding { OkButton, CancelClick, ExitVqAdvice };

class EarlierEndingTest : public EarlierDockedTest,
                          public ::testing::WithParamInterface<EarlierEnding> {
 protected:
  void end(EarlierEnding how) {
    switch (how) {
      case EarlierEnding::OkButton:
        click("OK", window());
        break;
      case EarlierEnding::CancelClick:
        // The button is disabled in immediate mode; its click procedure still ends the window.
        window().call("Cancel_Click");
        break;
      case EarlierEnding::ExitVqAdvice:
        companion().raiseAdvice("exit vq");
        break;
    }
  }
};

TEST_P(EarlierEndingTest, EndsTheCallLeavingMapInfoAsItFoundIt) {
  start();
  auto mapInfo = session().application();
  const std::string windows = mapInfo->Eval("NumWindows()");
  auto openTables = [&] {
    std::vector<std::string> names;
    for (int i = 1, n = std::stoi(mapInfo->Eval("NumTables()")); i <= n; ++i)
      names.push_back(mapInfo->Eval("TableInfo(" + std::to_string(i) + ", 1)"));
    return names;
  };
  const std::vector<std::string> tables = openTables();
  const std::string userWindow = mapInfo->Eval("WindowID(frontwindow())");
  whileShown("the window is ended", [&] { end(GetParam()); });
  companion().startProgram();

  EXPECT_EQ(companion().lastStartAnswer(), "ok");
  EXPECT_FALSE(window().loaded());
  EXPECT_EQ(mapInfo->Eval("NumWindows()"), windows);
  const std::vector<std::string> after = openTables();
  for (const auto& table : tables)
    EXPECT_NE(std::find(after.begin(), after.end(), table), after.end()) << table;
  EXPECT_EQ(mapInfo->Eval("WindowInfo(" + userWindow + ", 3)"), "1");
  expectMapInfoAsFound();
}

INSTANTIATE_TEST_SUITE_P(Endings, EarlierEndingTest,
                         ::testing::Values(EarlierEnding::OkButton, EarlierEnding::CancelClick,
                                           EarlierEnding::ExitVqAdvice),
                         [](const auto& info) {
                           switch (info.param) {
                             case EarlierEnding::OkButton:
                               return std::string("OkButton");
                             case EarlierEnding::CancelClick:
                               return std::string("CancelClick");
                             case EarlierEnding::ExitVqAdvice:
                               return std::string("ExitVqAdvice");
                           }
                           return std::string();
                         });

// The earlier build's floating window beside MapInfo, with the docked preference off and the
// immediate mode the preferences give.
class EarlierFloatingTest : public EarlierDockedTest {
 protected:
  void SetUp() override {
    EarlierDockedTest::SetUp();
    platform::os::registerFileSystemObject();
  }
  void TearDown() override {
    if (ztLayerControl().loaded()) ztLayerControl().unload();
    EarlierDockedTest::TearDown();
  }
  void startFloating(bool immediate) {
    state.gDocked = false;
    state.gImmediate = immediate;
    writeprefs();
    start();
  }
};

// TessalyX's floating window sets its AutoRedraw on each drawing while it is visible: on its
// showing and on Refresh, not while hidden; a mouse-up on the window itself sets it too.
TEST_F(EarlierFloatingTest, PaintSetsAutoRedrawWhileTheWindowIsVisible) {
  startFloating(false);
  whileShown("the window is drawn, hidden, and clicked", [&] {
    Form& form = ztLayerControl();
    EXPECT_TRUE(form.autoRedraw()) << "drawn when shown";
    form.setAutoRedraw(false);
    form.refresh();
    EXPECT_TRUE(form.autoRedraw()) << "drawn on Refresh";
    form.hide();
    form.setAutoRedraw(false);
    form.paint();
    EXPECT_FALSE(form.autoRedraw()) << "a drawing while hidden";
    form.mouseUp(1, 0, 300, 300);
    EXPECT_TRUE(form.autoRedraw()) << "a mouse-up on the window";
  });
  companion().startProgram();
}

// A selection change in the grid enables the five layer items TessalyX knows, in both windows,
// for one row or several; the other items stay as they were.
TEST_F(EarlierFloatingTest, ASelectionChangeEnablesTheFiveLayerItems) {
  for (const bool docked : {false, true}) {
    SCOPED_TRACE(docked ? "docked" : "floating");
    TearDown();
    SetUp();
    if (docked)
      start();
    else
      startFloating(true);
    whileShown("the user selects rows", [&] {
      Form& form = docked ? ztLayerDocked() : ztLayerControl();
      const char* items[] = {"Group_selected", "Ungroup_layers", "View_Entire", "Remove_layer",
                             "Add_Layer"};
      auto& grid = form.control<FlexGrid>("LyrGrid");
      for (const int32_t rowSel : {1, 3}) {
        for (const char* item : items) form.findItem(item)->setEnabled(false);
        grid.setRow(rowSel == 1 ? 2 : 1);
        grid.setRowSel(rowSel);
        for (const char* item : items) EXPECT_TRUE(form.findItem(item)->enabled()) << item;
      }
      form.hide();
    });
    companion().startProgram();
  }
}

// TessalyX's floating window: no tree, image list or second timer, and the earlier version in
// its caption.
TEST_F(EarlierFloatingTest, HasNoTreeOrSecondTimerAndShowsItsVersion) {
  startFloating(false);
  whileShown("the user looks at the window", [&] {
    Form& form = ztLayerControl();
    for (const char* absent : {"TV1", "ImageList1", "Timer2"})
      EXPECT_EQ(form.find(absent), nullptr) << absent;
    EXPECT_EQ(form.caption(), "Tessaly 1.00 Beta (01)");
    form.hide();
  });
  companion().startProgram();
}

// Keep-on-top in TessalyX tells the companion nothing: its global gVQ_on_top is not written.
TEST_F(EarlierDockedTest, KeepOnTopLeavesTheCompanionsGlobalAlone) {
  start();
  whileShown("the user turns keep-on-top over twice", [&] {
    for (int k = 0; k < 2; ++k) window().findItem("VQ_on_top")->click();
    window().hide();
  });
  companion().startProgram();
  const auto writes = session().transcript().texts(Channel::GlobalWrite, OriginKind::Program);
  EXPECT_THAT(writes, ::testing::Not(::testing::Contains("gVQ_on_top")));
  EXPECT_THAT(writes, ::testing::Contains("hwnd"));
}

// MapInfo's notice of a changed window only refreshes the floating window's scale captions, and
// only for the user's map.
TEST_F(EarlierFloatingTest, AWindowChangeOfTheUsersMapOnlyRefreshesTheScaleCaption) {
  startFloating(false);
  whileShown("MapInfo tells of changed windows", [&] {
    Form& form = ztLayerControl();
    auto& scale = form.control<Label>("ZoomScale");
    ASSERT_NE(state.gCallback, nullptr);
    for (const bool users : {false, true}) {
      SCOPED_TRACE(users ? "the user's map" : "another window");
      scale.setCaption("");
      const auto logged = logLines().size();
      state.gCallback->WindowContentsChanged(users ? state.gOrigWin : state.gOrigWin + 100);
      EXPECT_EQ(scale.caption().starts_with("1: "), users);
      EXPECT_EQ(logLines().size(), logged);
      EXPECT_TRUE(state.gGridReady);
    }
    form.hide();
  });
  companion().startProgram();
}

// Its refresh button runs the earlier build's refresh: with no map in front, a word to the user
// and the grid reloaded.
TEST_F(EarlierFloatingTest, RefreshButtonAsksForAMapWhenNoneIsInFront) {
  startFloating(false);
  whileShown("a browser comes to the front and the user refreshes", [&] {
    Form& form = ztLayerControl();
    ASSERT_TRUE(form.visible());
    session().doStatements("Browse * From Cities");
    platform::headlessLoop().doEvents();
    click("RedrawNOW", form);
    const auto asked = prompts();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "Click on a map first");
    EXPECT_EQ(form.control<FlexGrid>("LyrGrid").textMatrix(2, 0), "States");
    EXPECT_TRUE(state.gGridReady);
    click("OK", form);
  });
  companion().startProgram();
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
}

// The immediate box chooses the mode of the next start: the session keeps working as it
// started, on the user's map or on a copy, and Cancel stays as it was, so neither Cancel's
// procedure nor the end closes the user's window. OK writes the choice; Cancel writes nothing.
TEST_F(EarlierFloatingTest, TheImmediateBoxLeavesTheSessionInTheModeItStartedWith) {
  struct Case {
    bool immediate;
    const char* end;  // the click procedure that ends the window
  };
  for (const Case& c : {Case{true, "Cancel_Click"}, Case{true, "OK_Click"},
                        Case{false, "Cancel_Click"}, Case{false, "OK_Click"}}) {
    SCOPED_TRACE(std::string(c.immediate ? "started immediate, " : "started on a copy, ") + c.end);
    TearDown();
    SetUp();
    startFloating(c.immediate);
    auto mapInfo = session().application();
    const std::string userWindow = mapInfo->Eval("WindowID(frontwindow())");
    const std::string windows = mapInfo->Eval("NumWindows()");
    whileShown("the user turns the box over and ends", [&] {
      Form& form = ztLayerControl();
      auto& box = form.control<CheckBox>("MapImmediate");
      EXPECT_EQ(box.value(), c.immediate ? CheckBox::kChecked : CheckBox::kUnchecked);
      input::click(box, box.width() / 2, box.height() / 2);
      EXPECT_EQ(box.value(), c.immediate ? CheckBox::kUnchecked : CheckBox::kChecked);
      EXPECT_EQ(state.gImmediate, c.immediate);
      EXPECT_EQ(form.control<Control>("Cancel").enabled(), !c.immediate);
      EXPECT_EQ(std::to_string(state.gMapWin) == userWindow, c.immediate);
      form.call(c.end);
    });
    companion().startProgram();
    EXPECT_EQ(companion().lastStartAnswer(), "ok");
    const bool ok = std::string(c.end) == "OK_Click";
    // OK on a copy puts a clone of the copy in the user's window's place.
    if (c.immediate || !ok) {
      EXPECT_EQ(mapInfo->Eval("WindowInfo(" + userWindow + ", 3)"), "1");
    }
    EXPECT_EQ(mapInfo->Eval("NumWindows()"), windows);
    EXPECT_THAT(prompts(), ::testing::Contains(
              c.immediate ? "You will need to exit Tessaly and restart for this setting to take "
                            "effect."
                          : "Warning: Map changes are made immediately with no undo.\rYou will "
                            "need to exit Tessaly and restart for this setting to take effect."));
    EXPECT_TRUE(logLines().empty()) << logLines().front();
    getotherprefs();
    EXPECT_EQ(state.gImmediate, ok ? !c.immediate : c.immediate);
  }
}

}  // namespace
}  // namespace tessaly::testing
