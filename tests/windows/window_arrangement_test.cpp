// Fit Windows and the tree's Window menu beside the simulated MapInfo: which of MapInfo's
// windows move, where to, in the paper units MapInfo works in, and what each Window item sends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/menu.h"
#include "platform/os/window_manager.h"
#include "shown_window_test.h"
#include "standins/mapinfo/windows.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using standins::mapinfo::Channel;

class WindowArrangementTest : public ShownWindowTest {
 protected:
  void choose(const char* item) { window().findItem(item)->click(); }
  int32_t frontMap() { return session().windows().zOrder().front(); }
  double info(int32_t id, int code) {
    return std::stod(session().eval("WindowInfo(" + std::to_string(id) + "," +
                                    std::to_string(code) + ")"));
  }
  // Sizes MapInfo's document area so that the room above the layer grid is `heightCm` high;
  // answers the room's width in centimetres.
  double roomOf(double heightCm) {
    auto& wm = platform::os::windowManager();
    const auto area = session().documentAreaHandle();
    const platform::os::Rect was = wm.find(area)->rect;
    const int32_t px =
        30 + static_cast<int32_t>(std::lround((heightCm * 567 + grid().height()) / 15.0));
    wm.setRect(area, {was.left, was.top, was.left + 800, was.top + px});
    return (800 - 10) * 15 / 567.0;
  }
};

// One window before Fit Windows, in centimetres, and what the run does to it.
struct FitCase {
  const char* what;
  double x, y, h;
  bool maximised;
  int statements;         // statements sent
  double newY, newH;      // where it ends (the room's width when it was maximised)
};

// The room is 15 cm high. Every run also meets the companion's button pad and MapInfo's own
// window, which never move; the statements are checked in centimetres, the places in both units.
TEST_F(WindowArrangementTest, FitWindowsFitsEachWindowAboveTheGridInThePaperUnits) {
  const FitCase cases[] = {
      {"reaches below: moves up", 3, 10, 8, false, 1, 7, 8},
      {"taller than the room: to the top, shortened", 3, 4, 20, false, 1, 0, 15},
      {"fits: untouched", 3, 2, 5, false, 0, 2, 5},
      {"maximised: restored at the corner and sized", 0, 0, 0, true, 2, 0, 15},
  };
  whileShown([&] {
    const int32_t map = frontMap();
    for (const char* unit : {"cm", "in"}) {
      Unitclick(unit);
      const double perCm = std::string(unit) == "in" ? 1 / 2.54 : 1.0;
      const double tolerance = 1.5 * (std::string(unit) == "in" ? 1 / 96.0 : 2.54 / 96);
      for (const FitCase& c : cases) {
        SCOPED_TRACE(std::string(unit) + ": " + c.what);
        const double width = roomOf(15) * perCm;
        session().doStatements("Set Window " + std::to_string(map) + " Restore");
        if (c.maximised)
          session().doStatements("Set Window " + std::to_string(map) + " Max");
        else
          session().doStatements("Set Window " + std::to_string(map) + " Position (" +
                                 std::to_string(c.x * perCm) + "," + std::to_string(c.y * perCm) +
                                 ") Height " + std::to_string(c.h * perCm) + " Width 4");
        const size_t mark = programDos().size();
        choose("mni_fit_windows");
        const auto sent = dosSince(mark);
        EXPECT_EQ(sent.size(), static_cast<size_t>(c.statements)) << ::testing::PrintToString(sent);
        EXPECT_NEAR(info(map, 7), c.newY * perCm, tolerance);
        EXPECT_NEAR(info(map, 5), c.newH * perCm, tolerance);
        if (c.maximised) {
          EXPECT_NEAR(info(map, 4), width, tolerance);
          EXPECT_EQ(info(map, 9), 0);
        } else {
          EXPECT_NEAR(info(map, 6), c.x * perCm, tolerance);
        }
        for (const std::string& s : sent)
          EXPECT_THAT(s, ::testing::StartsWith("Set window  " + std::to_string(map) + " "));
      }
    }
    Unitclick("cm");
    roomOf(15);
    session().doStatements("Set Window " + std::to_string(map) +
                           " Position (3,10) Height 8 Width 4");
    size_t mark = programDos().size();
    choose("mni_fit_windows");
    // x and y as MapInfo answered them, to the pixel: about 3 and 7 cm.
    EXPECT_THAT(dosSince(mark), ElementsAre(::testing::MatchesRegex(
                                    "Set window  " + std::to_string(map) +
                                    " Position \\( (2\\.9|3\\.0)[0-9]*, (6\\.9|7\\.0)[0-9]*\\)")));
    // A grid as tall as the document area leaves no room: nothing is sent.
    roomOf(-1);
    mark = programDos().size();
    choose("mni_fit_windows");
    EXPECT_THAT(dosSince(mark), IsEmpty());
  });
  EXPECT_THAT(logLines(), ::testing::Each(::testing::Not(::testing::HasSubstr("fit_windows"))));
}

TEST_F(WindowArrangementTest, FitWindowsWithoutDocumentWindowsSendsNothing) {
  whileShown([&] {
    session().doStatements("Close Window " + std::to_string(frontMap()));
    const size_t mark = programDos().size();
    choose("mni_fit_windows");
    EXPECT_THAT(dosSince(mark), IsEmpty());
  });
}

// A statement MapInfo refuses ends the run with a log line: the windows after it stay where
// they are, and the layer window goes on.
TEST_F(WindowArrangementTest, AStatementMapInfoRefusesEndsFitWindowsWithALogLine) {
  whileShown([&] {
    Unitclick("cm");
    roomOf(15);
    const int32_t map = frontMap();
    session().doStatements("Set Window " + std::to_string(map) +
                           " Position (3,10) Height 8 Width 4");
    session().injections().fail(Channel::Do, standins::mapinfo::Injections::Match::Prefix,
                                "Set window", 1001, "Window is locked");
    choose("mni_fit_windows");
    EXPECT_NEAR(info(map, 7), 10, 0.1);
    EXPECT_TRUE(state.gGridReady);
  });
  EXPECT_THAT(logLines(), ::testing::Contains("\"Error from fit_windows Window is locked\""));
}

// The Window menu acts on gTreeWin; a window closed meanwhile, or the layer order asked of a
// layout, sends nothing.
TEST_F(WindowArrangementTest, WindowMenuActsOnThePickedWindowOnly) {
  whileShown([&] {
    const int32_t map = frontMap();
    session().doStatements("Layout");
    const int32_t layout = frontMap();
    const std::string m = std::to_string(map);
    struct Item {
      const char* item;
      std::vector<std::string> sent;
    };
    const Item items[] = {
        {"Window_minimise", {"Set window  " + m + " Min"}},
        {"Window_maximise", {"Set window  " + m + " Max"}},
        {"Window_Restore", {"Set window  " + m + " Restore"}},
        // The layout is in front: the map comes forward for the companion to order it.
        {"Window_Optimal_order", {"Set window  " + m + " front"}},
    };
    for (const Item& item : items) {
      SCOPED_TRACE(item.item);
      state.gTreeWin = map;
      const size_t mark = programDos().size();
      choose(item.item);
      EXPECT_EQ(dosSince(mark), item.sent);
    }
    EXPECT_EQ(info(map, 9), 0);
    EXPECT_THAT(companionMessages(), ::testing::Contains("remap"));

    const size_t remaps = companionMessages().size();
    state.gTreeWin = layout;
    choose("Window_Optimal_order");
    EXPECT_EQ(companionMessages().size(), remaps);

    size_t mark = programDos().size();
    choose("Window_Close");
    EXPECT_THAT(dosSince(mark), ElementsAre("Close window  " + std::to_string(layout)));
    EXPECT_FALSE(session().windows().isOpen(layout));
    for (const char* item :
         {"Window_Close", "Window_minimise", "Window_maximise", "Window_Restore"}) {
      SCOPED_TRACE(item);
      mark = programDos().size();
      choose(item);
      EXPECT_THAT(dosSince(mark), IsEmpty());
    }
  });
}

// "Optimal Layer Order" orders the map picked in the tree, also when another map has come to
// the front in MapInfo since the pick; a map closed since then sends nothing and logs nothing.
TEST_F(WindowArrangementTest, OptimalOrderOrdersThePickedMapWhereverItStands) {
  whileShown([&] {
    session().doStatements("Map From States, Cities");
    const std::string picked = std::to_string(frontMap());
    session().doStatements("Map From States, Cities");
    const std::string front = std::to_string(frontMap());
    ASSERT_NE(picked, front);
    state.gTreeWin = std::stoi(picked);
    choose("Window_Optimal_order");
    platform::headlessLoop().doEvents();
    EXPECT_EQ(session().eval("LayerInfo(" + picked + ", 1, 1)"), "Cities");
    EXPECT_EQ(session().eval("LayerInfo(" + front + ", 1, 1)"), "States");

    session().doStatements("Close Window " + picked);
    const size_t remaps = companionMessages().size();
    const size_t mark = programDos().size();
    choose("Window_Optimal_order");
    EXPECT_EQ(companionMessages().size(), remaps);
    EXPECT_THAT(dosSince(mark), IsEmpty());
    for (const std::string& line : logLines()) EXPECT_EQ(line.find("wintype"), std::string::npos) << line;
  });
}

}  // namespace
}  // namespace tessaly::testing
