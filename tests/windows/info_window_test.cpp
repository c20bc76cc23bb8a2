// The information window over the docked window on the sample map: the page its first opening
// shows, the page each control loads, the page a later opening keeps, the layer window's place
// in the top-most band around it, and a missing docs folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/controls/control.h"
#include "platform/controls/input.h"
#include "platform/controls/rich_text_box.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "shown_window_test.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
using ::testing::HasSubstr;

class InfoWindowTest : public ShownWindowTest {
 protected:
  void TearDown() override {
    if (VQInfo().loaded()) VQInfo().unload();
    ShownWindowTest::TearDown();
  }
  static void clickOn(Control& c) { input::click(c, c.width() / 2, c.height() / 2); }
  // Presses Info; `inside` runs while the information window is shown, then Exit closes it.
  void openInfo(std::function<void()> inside) {
    thenUser("the user reads the information window", [this, inside] {
      inside();
      clickOn(VQInfo().control<Control>("Exit"));
    });
    clickOn(window().control<Control>("Info"));
  }
  std::string page() {
    return std::filesystem::path(VQInfo().control<RichTextBox>("RichTextBox1").fileName())
        .filename()
        .string();
  }
  bool topMost() {
    return platform::os::windowManager().find(window().hWnd())->topMost;
  }
};

TEST_F(InfoWindowTest, FirstOpeningShowsTheReleaseNotesOrTheSymbolCatalogPage) {
  struct Case {
    const char* browsed;
    const char* page;
  } cases[] = {{"", "orvane release notes.rtf"}, {"~vqSymCat", "orvane_symcat.rtf"}};
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.page);
      const std::string kept = state.gBrowseTable;
      state.gBrowseTable = c.browsed;
      std::string shown, text;
      openInfo([&] {
        shown = page();
        text = VQInfo().control<RichTextBox>("RichTextBox1").text();
      });
      state.gBrowseTable = kept;
      EXPECT_EQ(shown, c.page);
      EXPECT_FALSE(text.empty());
      VQInfo().unload();
    }
  });
}

TEST_F(InfoWindowTest, EachPageControlLoadsItsOwnDocument) {
  const std::pair<const char*, const char*> pages[] = {
      {"ProdBrief", "orvane release notes.rtf"}, {"ScrnLayout", "orvane_screen.rtf"},
      {"MapXInfo", "orvane_mapx.rtf"},           {"cell", "orvane_cell.rtf"},
      {"SymCatInfo", "orvane_symcat.rtf"},       {"Limits", "orvane_limits.rtf"},
      {"OpEnv", "orvane_enviro.rtf"},            {"OK", "orvane_exit.rtf"},
      {"RedrawNOW", "orvane_refresh.rtf"},       {"Label2", "orvane_window.rtf"},
      {"Label3", "orvane_StatusBar.rtf"},
  };
  whileShown([&] {
    openInfo([&] {
      for (const auto& [control, document] : pages) {
        SCOPED_TRACE(control);
        clickOn(VQInfo().control<Control>(control));
        EXPECT_EQ(page(), document);
        EXPECT_EQ(std::filesystem::path(VQInfo().control<RichTextBox>("RichTextBox1").fileName()),
                  folder() / "docs" / document);
      }
      // The replicas without a page leave the page as it was.
      for (const char* control : {"Cancel", "MapImmediate", "Check1"})
        clickOn(VQInfo().control<Control>(control));
      EXPECT_EQ(page(), "orvane_StatusBar.rtf");
    });
    // A later opening keeps the page last shown.
    std::string shown;
    openInfo([&] { shown = page(); });
    EXPECT_EQ(shown, "orvane_StatusBar.rtf");
  });
  EXPECT_THAT(logLines(), ::testing::Each(::testing::Not(HasSubstr("Error"))));
}

// Each page says what the program does today: none names a built part as missing or to come
// (the Bounds box's own answer to a MapX host is quoted as it stands), and each tells the facts
// of its subject, for each host.
TEST_F(InfoWindowTest, EachPageTellsWhatTheProgramDoesToday) {
  const std::string boundsAnswer = "not available for mapx in this version";
  const char* const missing[] = {"not available", "not built",      "not shipped",
                                 "still to come", "not yet",        "no locate-file dialog",
                                 "column widths", "for new objects", "headless only",
                                 "not been tried"};
  struct Case {
    const char* control;
    std::vector<std::string> facts;
  } cases[] = {
      {"ProdBrief", {"Layout and table grids", "Catalogs", "Workspaces", "Floating window"}},
      {"ScrnLayout", {"Mouse"}},
      {"MapXInfo",
       {"RunLayer", "view map", "copies the view map's layers", "cancel",
        "Not available for MapX in this version", "opens no editor", "runs nothing"}},
      {"cell", {"four steps"}},
      {"SymCatInfo", {"selected in MapInfo", "asks before"}},
      {"Limits",
       {"not an out-of-process COM server", "on a display as well", "direction arrows",
        "differ only in case are not told apart", "symbol fonts are not here", "pictograms",
        "Bounds box draws no layer bounds"}},
      {"OpEnv", {"Linux"}},
      {"OK", {"Orvane.prf", "layer groups", "copies the view map's layers"}},
      {"RedrawNOW", {"rebuilds the tree and the grid"}},
      {"Label2", {"Keep Orvane on top"}},
      {"Label3", {"status bar"}},
  };
  whileShown([&] {
    openInfo([&] {
      for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        clickOn(VQInfo().control<Control>(c.control));
        const std::string text = VQInfo().control<RichTextBox>("RichTextBox1").text();
        std::string told = platform::lower(text);
        for (size_t at; (at = told.find(boundsAnswer)) != std::string::npos;)
          told.erase(at, boundsAnswer.size());
        for (const char* phrase : missing)
          EXPECT_THAT(told, ::testing::Not(HasSubstr(phrase)));
        for (const std::string& fact : c.facts) EXPECT_THAT(text, HasSubstr(fact));
      }
    });
  });
}

TEST_F(InfoWindowTest, LayerWindowLeavesTheTopMostBandWhileTheWindowIsOpen) {
  whileShown([&] {
    for (bool onTop : {true, false}) {
      SCOPED_TRACE(onTop);
      state.gOnTop = onTop;
      bool topDuring = true, infoTop = false;
      openInfo([&] {
        topDuring = topMost();
        infoTop = platform::os::windowManager().find(VQInfo().hWnd())->topMost;
      });
      EXPECT_FALSE(topDuring);
      EXPECT_TRUE(infoTop);
      EXPECT_EQ(topMost(), onTop);
      EXPECT_FALSE(VQInfo().visible());
    }
  });
}

TEST_F(InfoWindowTest, WithoutTheDocsFolderEveryPageOnlyLogs) {
  std::filesystem::remove_all(folder() / "docs");
  whileShown([&] {
    openInfo([&] {
      clickOn(VQInfo().control<Control>("Label2"));
      clickOn(VQInfo().control<Control>("Limits"));
      EXPECT_EQ(VQInfo().control<RichTextBox>("RichTextBox1").fileName(), "");
    });
  });
  size_t failures = 0;
  for (const std::string& line : logLines())
    failures += line.starts_with("\"Error from prodbrief_click ");
  EXPECT_EQ(failures, 3u);  // the load's page and the two clicks
}

}  // namespace
}  // namespace tessaly::testing
