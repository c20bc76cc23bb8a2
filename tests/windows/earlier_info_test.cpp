// TessalyX's information window over its docked layer window on the sample map: its controls,
// the form of each page it writes into Info, a topic pressed twice, the top-most opening, the
// page a later opening keeps, and Show Product Brief with a brief, without one, and with a
// viewer that does not start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/prefs_file.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/label.h"
#include "platform/controls/text_box.h"
#include "platform/os/process.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "server/registration.h"
#include "standins/companion/companion.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
using ::testing::HasSubstr;

class EarlierInfoTest : public DockedWindowTest {
 protected:
  void SetUp() override {
    DockedWindowTest::SetUp();
    platform::App::setBuild(platform::Build::TessalyX);
    registerServerClasses();
    state.gDocked = true;
    writeprefs();
    platform::os::scriptedLauncher().reset();
  }
  void TearDown() override {
    if (VQInfo().loaded()) VQInfo().unload();
    platform::os::scriptedLauncher().reset();
    DockedWindowTest::TearDown();
    platform::App::setBuild(platform::Build::Tessaly);
  }

  static void clickOn(Control& c) { input::click(c, c.width() / 2, c.height() / 2); }
  static void press(const char* control) { clickOn(VQInfo().control<Control>(control)); }
  static std::string page() { return VQInfo().control<TextBox>("Info").text(); }

  // Starts TessalyX docked on the sample map and presses Info `times` times; `inside` runs
  // while the information window is open (with the opening's number), then Exit closes it.
  void withInfo(std::function<void(int)> inside, int times = 1) {
    startMapInfo(true, {standins::companion::Options::Target::TessalyX});
    platform::headlessLoop().enqueueAction("the user opens the information window", [=, this] {
      // The docked window keeps itself on top as it loads; the user may turn that off.
      if (onTop_) state.gOnTop = *onTop_;
      for (int k = 0; k < times; ++k) {
        platform::headlessLoop().enqueueAction("the user reads", [=] {
          inside(k);
          press("Exit");
        });
        clickOn(ztLayerDocked().control<Control>("Info"));
      }
      layerTopAfter_ = platform::os::windowManager().find(ztLayerDocked().hWnd())->topMost;
      ztLayerDocked().hide();
    });
    companion().startProgram();
  }
  void withInfo(std::function<void()> inside) {
    withInfo([inside](int) { inside(); });
  }
  // Keep-on-top as the user set it before pressing Info, and whether the layer window was
  // top-most after the last Exit.
  std::optional<bool> onTop_;
  bool layerTopAfter_ = false;

  size_t logCount(const std::string& start) const {
    size_t n = 0;
    for (const std::string& line : logLines()) n += line.starts_with("\"" + start);
    return n;
  }
};

std::string infoCaptionOf(const Control& c) {
  if (auto* l = dynamic_cast<const Label*>(&c)) return l->caption();
  if (auto* b = dynamic_cast<const CommandButton*>(&c)) return b->caption();
  if (auto* x = dynamic_cast<const CheckBox*>(&c)) return x->caption();
  return "";
}

TEST_F(EarlierInfoTest, HasEveryControlWithItsCaptionAndToolTip) {
  struct Case {
    const char* name;
    Kind kind;
    const char* caption;
    const char* toolTip;
  } cases[] = {
      {"Label1", Kind::Label, "Button/Menu Information", ""},
      {"OK", Kind::CommandButton, "", "Accept Orvane changes"},
      {"Cancel", Kind::CommandButton, "", ""},
      {"RedrawNOW", Kind::CommandButton, "", "Refresh Orvane grid"},
      {"MapImmediate", Kind::CheckBox, "Immediate", "Make map changes immediately"},
      {"Check1", Kind::CheckBox, "", "Make map changes immediately"},
      {"cell", Kind::CommandButton, "", ""},
      {"Label2", Kind::Label, "Keep Orvane on top", ""},
      {"Label3", Kind::Label, "Show MapInfo status bar", ""},
      {"MapXInfo", Kind::CommandButton, "MapX Usage", ""},
      {"Limits", Kind::CommandButton, "Known Limitations", ""},
      {"OpEnv", Kind::CommandButton, "Operating Environment", ""},
      {"ProdBrief", Kind::CommandButton, "Show Product Brief", ""},
      {"Exit", Kind::CommandButton, "Exit Orvane Info", ""},
      {"Info", Kind::TextBox, "", ""},
      {"Picture1", Kind::PictureBox, "", ""},
  };
  withInfo([&] {
    EXPECT_EQ(VQInfo().caption(), "Orvane Info");
    EXPECT_EQ(VQInfo().find("RichTextBox1"), nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Control* control = VQInfo().find(c.name);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->kind(), c.kind);
      EXPECT_EQ(infoCaptionOf(*control), c.caption);
      EXPECT_EQ(control->toolTipText(), c.toolTip);
    }
    EXPECT_TRUE(VQInfo().control<TextBox>("Info").multiLine());
  });
}

// A page's form: the title line (eleven blanks, the title, one blank; the limitations title
// ends in the version instead), then an empty line; CR LF line breaks only; one empty line
// between paragraphs; and the page's own ending.
TEST_F(EarlierInfoTest, EachTopicWritesItsPageInItsForm) {
  struct Case {
    const char* control;
    const char* titleLine;  // "" for a page without a title
    const char* ending;     // what follows the last character that is no line break
  } cases[] = {
      {"OK", "           OK: keep the changes ", ""},
      {"Cancel", "           Cancel: drop the changes ", ""},
      {"RedrawNOW", "           Refresh: read the map again ", ""},
      {"MapImmediate", "           Immediate: where the changes go ", ""},
      {"Check1", "           Docked or floating ", ""},
      {"cell", "           Clicking a cell ", ""},
      {"Label2", "           Keep on top ", ""},
      {"Label3", "           MapInfo's status bar ", ""},
      {"MapXInfo", "", "\r\n\r\n"},
      {"Limits", "           Known limits of TessalyX 1.00 Beta (01)", "\r\n"},
      {"OpEnv", "", ""},
  };
  std::vector<std::string> pages;
  std::vector<std::string> logBefore, logAfter;
  withInfo([&] {
    logBefore = logLines();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.control);
      press(c.control);
      const std::string text = page();
      pages.push_back(text);
      if (*c.titleLine) {
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.titleLine);
        EXPECT_EQ(text.substr(text.find("\r\n"), 4), "\r\n\r\n");
        EXPECT_NE(text.substr(text.find("\r\n") + 4, 2), "\r\n");
      } else {
        EXPECT_NE(text.substr(0, 11), std::string(11, ' '));
      }
      const size_t last = text.find_last_not_of("\r\n");
      ASSERT_NE(last, std::string::npos);
      EXPECT_EQ(text.substr(last + 1), c.ending);
      EXPECT_EQ(text.find("\r\n\r\n\r\n"), std::string::npos);
      // Every line break is a CR LF pair.
      for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') {
          EXPECT_EQ(text.substr(k, 2), "\r\n") << "at " << k;
        } else if (text[k] == '\n') {
          EXPECT_EQ(text[k - 1], '\r') << "at " << k;
        }
      }
    }
    logAfter = logLines();
  });
  // Each topic has a page of its own, and no page logged an error.
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(std::unique(pages.begin(), pages.end()), pages.end());
  EXPECT_EQ(logAfter, logBefore);
}

TEST_F(EarlierInfoTest, TheLimitationsPageHasItsThreeUnderlinedSections) {
  std::string text;
  withInfo([&] {
    press("Limits");
    text = page();
  });
  // The first section ends with an empty line; the second runs into the third's heading.
  const size_t both = text.find("\r\n\r\n MapInfo and MapX\r\n ================\r\n");
  const size_t mapInfo = text.find("\r\n\r\n MapInfo\r\n =======\r\n");
  const size_t mapX = text.find(" MapX\r\n ====\r\n");
  ASSERT_NE(both, std::string::npos);
  ASSERT_NE(mapInfo, std::string::npos);
  ASSERT_NE(mapX, std::string::npos);
  EXPECT_LT(both, mapInfo);
  EXPECT_LT(mapInfo, mapX);
  EXPECT_NE(text.substr(mapX - 4, 4), "\r\n\r\n");
}

// No page names a built part as missing; the limitations page says what the platform's limits
// are, and the MapX page is the sample code's thirteen blocks.
TEST_F(EarlierInfoTest, EachPageTellsWhatTheProgramDoesToday) {
  const char* const missing[] = {"not available", "not built", "not shipped",
                                 "still to come", "not yet",   "no dialog to locate",
                                 "column widths", "headless only"};
  struct Case {
    const char* control;
    std::vector<std::string> facts;
  } cases[] = {
      {"OK", {"OK closes the layer window"}},
      {"Cancel", {"Cancel closes the layer window"}},
      {"RedrawNOW", {"Refresh reads the layers"}},
      {"MapImmediate", {"Immediate"}},
      {"Check1", {"Docked", "Floating"}},
      {"cell", {"four steps"}},
      {"Label2", {"above the other windows"}},
      {"Label3", {"status bar"}},
      {"MapXInfo", {"RunLayer", "\"ok\"", "\"cancel\""}},
      {"Limits",
       {"out-of-process COM server", "pictograms", "no window unless it opens one",
        "direction arrows", "locate-file dialog", "Bounds box draws no layer bounds",
        "user info column keeps no note"}},
      {"OpEnv", {"Linux"}},
  };
  std::vector<std::string> blocks;
  withInfo([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.control);
      press(c.control);
      const std::string text = page();
      for (const char* phrase : missing)
        EXPECT_THAT(platform::lower(text), ::testing::Not(HasSubstr(phrase)));
      for (const std::string& fact : c.facts) EXPECT_THAT(text, HasSubstr(fact));
    }
    press("MapXInfo");
    const std::string text = page();
    for (size_t at = 0, end; (end = text.find("\r\n\r\n", at)) != std::string::npos; at = end + 4)
      blocks.push_back(text.substr(at, end - at));
  });
  ASSERT_EQ(blocks.size(), 13u);
  EXPECT_EQ(blocks[0], " MapX Sample Code ");
  EXPECT_EQ(blocks[1], " Dim oServer As Object \r\n Dim sret As String ");
  EXPECT_EQ(blocks[2], "  Set oServer = CreateObject(\"TessalyX.ztlayer\")");
  EXPECT_EQ(blocks[4], " sret = oServer.RunLayer(Your_MapX_Object) ");
  EXPECT_EQ(blocks[5], " if  sret = \"ok\" Then");
  EXPECT_EQ(blocks[7], "ElseIf sret = \"cancel\" Then");
  EXPECT_EQ(blocks[12], "  Set oServer = Nothing");
  // The ProgID the page gives creates the entry class.
  EXPECT_NE(platform::createObject("TessalyX.ztlayer"), nullptr);
}

TEST_F(EarlierInfoTest, OpensTopMostOnItsOpeningPageAndATopicTwiceShowsItsPageOnce) {
  std::string opening, once, twice;
  bool infoTop = false;
  platform::os::Rect placed{};
  withInfo([&] {
    opening = page();
    infoTop = platform::os::windowManager().find(VQInfo().hWnd())->topMost;
    placed = platform::os::windowManager().find(VQInfo().hWnd())->rect;
    press("Label2");
    once = page();
    press("Label2");
    twice = page();
  });
  EXPECT_EQ(opening, "\r\n\r\n           TessalyX information \r\n\r\n");
  EXPECT_TRUE(infoTop);
  // Made top-most in place: neither moved nor sized (flags 3).
  EXPECT_EQ(placed.left, 4500 / 15);
  EXPECT_EQ(placed.top, 3000 / 15);
  EXPECT_EQ(twice, once);
}

TEST_F(EarlierInfoTest, ALaterOpeningShowsTheLastPageAndTheLayerWindowTakesItsBandBack) {
  for (bool onTop : {true, false}) {
    SCOPED_TRACE(onTop);
    TearDown();
    SetUp();
    onTop_ = onTop;
    std::vector<std::string> shown;
    std::vector<bool> layerTopDuring;
    withInfo(
        [&](int opening) {
          shown.push_back(page());
          layerTopDuring.push_back(
              platform::os::windowManager().find(ztLayerDocked().hWnd())->topMost);
          if (opening == 0) press("OpEnv");
        },
        2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_THAT(shown[1], HasSubstr("Linux"));
    EXPECT_EQ(layerTopDuring, (std::vector<bool>{false, false}));
    EXPECT_EQ(layerTopAfter_, onTop);
  }
}

// Show Product Brief: the brief beside the program goes to the desktop's viewer as one
// document, the page stays; a missing brief or a viewer that does not start is one log line and
// nothing else, no message box.
TEST_F(EarlierInfoTest, ShowProductBriefOpensTheBriefBesideTheProgramAndLeavesThePage) {
  struct Case {
    const char* what;
    bool briefThere;
    int32_t viewerAnswer;
    size_t opened;
    const char* logStart;  // "" for no log line
  } cases[] = {
      {"the brief opens", true, 4711, 1, ""},
      {"no brief", false, 4711, 0, "Error from ProdBrief_Click no product brief at "},
      {"the viewer does not start", true, 0, 1,
       "Error from ProdBrief_Click the document viewer did not start for "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (!c.briefThere) std::filesystem::remove(folder() / "tessalypb.pdf");
    platform::os::scriptedLauncher().setResult(c.viewerAnswer);
    std::string before, after;
    size_t boxesBefore = 0, boxesAfter = 0;
    withInfo([&] {
      press("cell");
      before = page();
      boxesBefore = messages().size();
      press("ProdBrief");
      after = page();
      boxesAfter = messages().size();
    });
    EXPECT_EQ(after, before);
    const auto& launches = platform::os::scriptedLauncher().launches();
    ASSERT_EQ(launches.size(), c.opened);
    if (c.opened) {
      EXPECT_TRUE(launches[0].argv.empty());
      EXPECT_EQ(launches[0].document, folder() / "tessalypb.pdf");
    }
    EXPECT_EQ(logCount("Error from ProdBrief_Click"), *c.logStart ? 1u : 0u);
    if (*c.logStart) {
      EXPECT_EQ(logCount(c.logStart), 1u);
    }
    // A brief that cannot be shown is told.
    EXPECT_EQ(boxesAfter, boxesBefore + (*c.logStart ? 1u : 0u));
  }
}

TEST_F(EarlierInfoTest, TheReplicasChangeNoOption) {
  withInfo([&] {
    const bool immediate = state.gImmediate, onTop = state.gOnTop, docked = state.gDocked;
    const bool statusBar = state.gShowStatusBar;
    for (const char* replica :
         {"OK", "Cancel", "RedrawNOW", "MapImmediate", "Check1", "Label2", "Label3"})
      press(replica);
    EXPECT_TRUE(ztLayerDocked().visible());
    EXPECT_EQ(state.gImmediate, immediate);
    EXPECT_EQ(state.gOnTop, onTop);
    EXPECT_EQ(state.gDocked, docked);
    EXPECT_EQ(state.gShowStatusBar, statusBar);
  });
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
}

}  // namespace
}  // namespace tessaly::testing
