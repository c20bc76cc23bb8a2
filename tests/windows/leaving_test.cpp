// Leaving the attached map beside the simulated MapInfo, with the docked window shown: the
// working copy of a run that is not immediate, the procedures that leave a window setting the
// grid ready again after a failure, OK on a grid that shows no map, and Cancel with the
// editors never loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/prefs_file.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/text.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/transcript.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {
namespace {

using platform::controls::FlexGrid;
using platform::controls::Form;

class LeavingTest : public DockedWindowTest {
 protected:
  Form& window() { return ztLayerDocked(); }
  // Runs `action` while the docked window is shown modally, then closes the window.
  void whileShown(std::function<void()> action) {
    platform::headlessLoop().enqueueAction("the test's step", [this, action] {
      action();
      window().hide();
    });
    companion().startProgram();
  }
  std::string eval(const std::string& expression) {
    return session().application()->Eval(expression);
  }
  int32_t number(const std::string& expression) {
    return static_cast<int32_t>(platform::leadingNumber(eval(expression)));
  }
  // The program's "Close window" statements since `from`.
  std::vector<std::string> closesSince(size_t from) {
    std::vector<std::string> closes;
    const auto dos = programDos();
    for (size_t i = from; i < dos.size(); ++i)
      if (dos[i].starts_with("Close window")) closes.push_back(dos[i]);
    return closes;
  }
};

// Without immediate mode the attach clones the user's map into the layer window; OK puts the
// copy in the user's window's place and closes both, Cancel closes only the copy.
class WorkingCopyTest : public LeavingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WorkingCopyTest, CopyTakesTheUsersPlaceOnOkAndGoesOnCancel) {
  const bool accept = GetParam();
  startMapInfo();
  whileShown([&] {
    const int32_t user = state.gOrigWin;
    const std::string place = eval("WindowInfo(" + std::to_string(user) + ", 6)") + "," +
                              eval("WindowInfo(" + std::to_string(user) + ", 7)");
    state.gImmediate = false;
    InitialiseNewMap();
    const int32_t copy = state.gMapWin;
    ASSERT_NE(copy, user);
    EXPECT_EQ(eval("WindowInfo(" + std::to_string(copy) + ", 3)"), "1");
    EXPECT_EQ(number("NumWindows()"), 2);
    const size_t before = programDos().size();
    if (accept) {
      saveclosemap();
      EXPECT_EQ(closesSince(before),
                (std::vector<std::string>{"Close window  " + std::to_string(copy),
                                          "Close window  " + std::to_string(user)}));
      ASSERT_EQ(number("NumWindows()"), 1);
      const std::string kept = std::to_string(number("WindowID(1)"));
      EXPECT_EQ(eval("WindowInfo(" + kept + ", 6)") + "," + eval("WindowInfo(" + kept + ", 7)"),
                place);
      EXPECT_EQ(number("MapperInfo(" + kept + ", 9)"), 3);
    } else {
      DiscardCloseMap();
      EXPECT_EQ(closesSince(before),
                (std::vector<std::string>{"Close window  " + std::to_string(copy)}));
      EXPECT_EQ(number("NumWindows()"), 1);
      EXPECT_EQ(eval("WindowInfo(" + std::to_string(user) + ", 3)"), "1");
    }
    EXPECT_TRUE(state.gGridReady);
    EXPECT_EQ(state.gOkResult, accept);
    // Nothing is left for the shut-down to close.
    state.gImmediate = true;
  });
}

INSTANTIATE_TEST_SUITE_P(Endings, WorkingCopyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ok" : "Cancel"; });

// While the working copy takes the edits, the map is the user's window: its title, not the
// one MapInfo makes of the copy's layers, keys the map's stored groups and user info, and OK
// leaves it on the window that takes the user's window's place, so that the next session finds
// them again. The user's own title (with a quote, in Cyrillic), and MapInfo's own after a
// reorder in MapInfo that the copy's title follows.
struct UsersTitleCase {
  const char* name;
  const char* statement;  // %1 the user's window
  std::string title;  // "" for the title the window has
};

class UsersTitleTest : public LeavingTest, public ::testing::WithParamInterface<UsersTitleCase> {};

TEST_P(UsersTitleTest, KeysTheMapAndStaysOnItsWindowThroughOk) {
  const UsersTitleCase& c = GetParam();
  startMapInfo();
  whileShown([&] {
    const std::string user = std::to_string(state.gOrigWin);
    std::string statement = c.statement;
    statement.replace(statement.find("%1"), 2, user);
    session().doStatements(statement);
    const std::string title = c.title.empty() ? eval("WindowInfo(" + user + ", 1)") : c.title;
    state.gImmediate = false;
    InitialiseNewMap();
    const std::string copy = std::to_string(state.gMapWin);
    ASSERT_NE(copy, user);
    EXPECT_NE(trimmapname(eval("WindowInfo(" + copy + ", 1)")), title);
    EXPECT_EQ(getwindowtitle(), title);
    saveclosemap();
    ASSERT_EQ(number("NumWindows()"), 1);
    EXPECT_EQ(eval("WindowInfo(" + std::to_string(number("WindowID(1)")) + ", 1)"), title);
    PrefsFile file;
    std::vector<std::string> keys;
    for (int32_t slot = 1; slot <= state.gMapSlotCount; ++slot)
      keys.push_back(trimRight(file.getText(slotRecord(slot, kSlotKey))));
    EXPECT_EQ(keys, std::vector<std::string>{storedKey(title)});
    state.gImmediate = true;
  });
  for (const std::string& line : logLines()) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Titles, UsersTitleTest,
    ::testing::Values(
        UsersTitleCase{"Reordered", "Set Map Window %1 Order 3,1,2", ""},
        UsersTitleCase{"Quoted", "Set Window %1 Title \"Nord \"\"Est\"\"\"", "Nord \"Est\""},
        UsersTitleCase{"Cyrillic", "Set Window %1 Title \"\u041a\u0430\u0440\u0442\u0430\"",
                       "\u041a\u0430\u0440\u0442\u0430"}),
    [](const auto& info) { return std::string(info.param.name); });

// The attach of a map with its working copy asks MapInfo about the user's window and the copy
// in these words, the function names spelt as MapInfo was always sent them.
TEST_F(LeavingTest, TheAttachAsksAboutTheWindowsInTheseWords) {
  startMapInfo();
  whileShown([&] {
    state.gImmediate = false;
    session().transcript().clear();
    InitialiseNewMap();
    const std::string user = " " + std::to_string(state.gOrigWin);
    const std::string copy = " " + std::to_string(state.gMapWin);
    ASSERT_NE(user, copy);
    std::vector<std::string> asked;
    for (const std::string& e : session().transcript().texts(
             standins::mapinfo::Channel::Eval, standins::mapinfo::OriginKind::Program))
      if (platform::lower(e).find("info(") != std::string::npos &&
          !e.starts_with("Str$(LayerInfo("))  // each layer's settings, kept for OK as well
        asked.push_back(e);
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "WIndowInfo(" + user + ", 6)", "WIndowInfo(" + user + ", 7)",
                         "WIndowInfo(" + user + ", 5)", "WIndowInfo(" + user + ", 4)",
                         "Mapperinfo(" + copy + ", 9)", "Mapperinfo(" + user + ", 3)",
                         "Mapperinfo(" + user + ", 4)", "windowinfo(" + user + ", 4)",
                         "windowinfo(" + copy + ", 4)", "mapperinfo(" + copy + ", 1)",
                         // The user's layers as the copy was made, kept for OK.
                         "MapperInfo(" + user + ", 9)",
                         "LayerInfo(" + user + ", 0, 1) + Chr$(9) + \"\" + Chr$(9) + LayerInfo(" +
                             user + ", 1, 1) + Chr$(9) + LayerInfo(" + user +
                             ", 1, 8) + Chr$(9) + LayerInfo(" + user +
                             ", 2, 1) + Chr$(9) + LayerInfo(" + user +
                             ", 2, 8) + Chr$(9) + LayerInfo(" + user +
                             ", 3, 1) + Chr$(9) + LayerInfo(" + user + ", 3, 8) + Chr$(9)"}));
    const auto dos = programDos();
    EXPECT_NE(std::find(dos.begin(), dos.end(), "set distance units Mapperinfo(" + copy + ", 12)"),
              dos.end());
    DiscardCloseMap();
    state.gImmediate = true;
  });
}

// The working copy closed under the program: OK then leaves the user's window alone.
TEST_F(LeavingTest, OkWithTheWorkingCopyGoneKeepsTheUsersWindow) {
  startMapInfo();
  whileShown([&] {
    const int32_t user = state.gOrigWin;
    state.gImmediate = false;
    state.gMapWin = 9999;
    const size_t before = programDos().size();
    saveclosemap();
    EXPECT_TRUE(closesSince(before).empty());
    EXPECT_EQ(eval("WindowInfo(" + std::to_string(user) + ", 3)"), "1");
    state.gImmediate = true;
  });
}

// A failure inside each procedure that leaves a window is logged under its name, and the grid
// is ready again for the callbacks that follow.
struct LeavingFailure {
  const char* procedure;
  std::function<void()> run;
};

TEST_F(LeavingTest, FailureLeavesTheGridReady) {
  startMapInfo();
  const LeavingFailure cases[] = {
      {"saveclosemap", [] { saveclosemap(); }},
      {"savecloseLayout", [] { savecloseLayout(); }},
      {"DiscardCloseMap", [] { DiscardCloseMap(); }},
      {"LoadMapGrid2", [] { LoadMapGrid2(); }},
  };
  whileShown([&] {
    auto& grid = window().control<FlexGrid>("LyrGrid");
    const int32_t columns = grid.cols();
    const auto mapInfo = state.gMapInfo;
    for (const LeavingFailure& c : cases) {
      SCOPED_TRACE(c.procedure);
      const size_t logged = logLines().size();
      // MapInfo is out of reach; the grid has more columns than the column tables hold.
      state.gMapInfo = nullptr;
      grid.setCols(static_cast<int32_t>(kColumnSlots) + 5);
      state.gGridReady = true;
      c.run();
      state.gMapInfo = mapInfo;
      grid.setCols(columns);
      EXPECT_TRUE(state.gGridReady);
      const auto lines = logLines();
      ASSERT_EQ(lines.size(), logged + 1);
      EXPECT_TRUE(lines.back().starts_with("\"Error from " + std::string(c.procedure) + " "))
          << lines.back();
    }
  });
}

// OK on a grid that shows no map writes the options but is no acceptance of a map.
TEST_F(LeavingTest, OkOnAGridWithoutAMapWritesThePreferencesOnly) {
  startMapInfo();
  whileShown([&] {
    state.gGridKind = 1099;
    state.gOnTop = false;
    const int32_t user = state.gOrigWin;
    okclick();
    EXPECT_FALSE(state.gOkResult);
    EXPECT_FALSE(window().visible());
    EXPECT_EQ(state.gOrigWin, user);
  });
  EXPECT_TRUE(std::filesystem::exists(folder() / "Orvane.prf"));
}

// Cancel hides the cell editor and the orientation picker only when they are loaded: it never
// loads them to hide them.
TEST_F(LeavingTest, CancelLoadsNoEditorToHideIt) {
  startMapInfo();
  whileShown([&] {
    cancelclick();
    EXPECT_FALSE(EditCell().loaded());
    EXPECT_FALSE(Label_Orientation().loaded());
    EXPECT_FALSE(window().visible());
  });
  for (const std::string& line : logLines()) {
    EXPECT_EQ(line.find("EditCell"), std::string::npos) << line;
    EXPECT_EQ(line.find("Label_Orientation"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace tessaly::testing
