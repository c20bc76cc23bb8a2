// The label-orientation picker over the docked window's grid on the sample map: its nine
// positions, the double click that sets a layer's label position and the cell's picture, Esc,
// the automatic mode, and a double click that reaches a hidden picker.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/services.h"
#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/controls/image.h"
#include "platform/controls/input.h"
#include "platform/controls/option_button.h"
#include "platform/mbtext.h"
#include "platform/os/window_manager.h"
#include "shown_window_test.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;

constexpr int16_t kEscKey = 27;
constexpr int32_t kStatesLayer = 1;

class LabelOrientationTest : public ShownWindowTest {
 protected:
  Form& picker() { return Label_Orientation(); }
  OptionButton& option(int32_t index) { return picker().control<OptionButton>("LabOrient", index); }

  // Makes States' "label orient" cell current and the picker States', as the click procedure
  // does, with the mouse resting over the grid.
  void onStatesLabelCell() {
    state.gCurLayer = kStatesLayer;
    placeLabelOrientation(kStatesLayer);
    input::moveTo(grid(), 0, 0, xOf(3), yOf(layertorow(kStatesLayer)));
    grid().setRow(layertorow(kStatesLayer));
    grid().setCol(getcolnum("label orient"));
  }
  // Shows the picker as its caller does, with `user` queued as what the user does in it.
  void pick(std::function<void()> user) {
    thenUser("the user uses the picker", std::move(user));
    try {
      picker().show(true, &window());
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 364);  // the automatic mode unloaded it
    }
  }
  std::vector<std::string> labelPositionStatements(size_t from) const {
    std::vector<std::string> found;
    for (const auto& s : dosSince(from))
      if (s.find(" Label Position ") != std::string::npos) found.push_back(s);
    return found;
  }
  std::string statesPositionStatement(const std::string& word) const {
    return "set map window " + platform::mbSigned(int64_t{state.gMapWin}) +
           " Layer  1 Label Position " + word;
  }
};

TEST(LabelOrientationDesign, NinePositionsInAThreeByThreeBlockByPositionCode) {
  const Form& picker = Label_Orientation();
  const struct {
    int32_t index, left, top;
  } cases[] = {{1, 120, 120},  {2, 720, 120},  {3, 1320, 120}, {4, 120, 720},  {0, 720, 720},
               {5, 1320, 720}, {6, 120, 1320}, {7, 720, 1320}, {8, 1320, 1320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const ControlDesign* design = nullptr;
    for (const auto& d : picker.design().controls)
      if (d.name == "LabOrient" && d.index == c.index) design = &d;
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->kind, Kind::OptionButton);
    EXPECT_EQ(design->left, c.left);
    EXPECT_EQ(design->top, c.top);
    EXPECT_EQ(design->width, 495);
    EXPECT_EQ(design->height, 495);
    EXPECT_EQ(design->toolTip, "Double click to select option");
  }
  EXPECT_TRUE(picker.design().keyPreview);
}

TEST_F(LabelOrientationTest, LoadPlacesThePickerAtTheMouseAndMarksTheCurrentPosition) {
  whileShown([&] {
    onStatesLabelCell();
    state.gLabelOrient = 5;
    pick([&] {
      const auto& g = grid();
      EXPECT_EQ(picker().left(), window().left() + g.colPos(g.mouseCol()) + 300);
      EXPECT_EQ(picker().top(), window().top() + g.rowPos(g.mouseRow()) - 300);
      EXPECT_TRUE(platform::os::windowManager().find(picker().hWnd())->topMost);
      for (int32_t i = 0; i < 9; ++i) {
        EXPECT_TRUE(option(i).visible() && option(i).enabled()) << i;
        EXPECT_EQ(option(i).value(), i == 5) << i;
        EXPECT_NE(option(i).picture(), nullptr) << i;
      }
      input::key(option(5), kEscKey);
    });
  });
}

TEST_F(LabelOrientationTest, DoubleClickSetsTheLabelPositionAndTheCellPicture) {
  const struct {
    int32_t index;
    const char* word;
  } cases[] = {{3, "Above Right"}, {0, "Center"}, {7, "Center Below"}};
  whileShown([&] {
    onStatesLabelCell();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.index);
      const size_t before = programDos().size();
      pick([&] {
        input::reset();
        input::doubleClick(option(c.index), 200, 200);
      });
      EXPECT_EQ(labelPositionStatements(before),
                std::vector<std::string>{statesPositionStatement(c.word)});
      EXPECT_EQ(state.gLabelOrient, c.index);
      EXPECT_TRUE(picker().loaded());
      EXPECT_FALSE(picker().visible());
      EXPECT_FALSE(option(c.index).value());
      EXPECT_EQ(grid().cellPicture(), window().control<Image>("LabelOrient", c.index).picture());
    }
  });
}

// MapInfo reorders the map while the picker is open: the pick writes no layer's label
// position, and the user is told where States went. Without MapInfo's notice the grid is found
// changed and loaded again; after the notice the grid has already followed, and States is
// found at another number than the picker was opened on.
TEST_F(LabelOrientationTest, APickAfterMapInfoReorderedTheMapChangesNoLayer) {
  for (const bool notice : {false, true}) {
    SCOPED_TRACE(notice ? "with MapInfo's notice" : "without a notice");
    whileShown([&] {
      onStatesLabelCell();
      const std::string win = std::to_string(state.gMapWin);
      const int layers = std::stoi(session().eval("MapperInfo(" + win + ", 9)"));
      std::string order = "2,1";
      for (int layer = 3; layer <= layers; ++layer) order += "," + std::to_string(layer);
      if (!notice) session().doStatements("Set Event Processing Off");
      session().doStatements("Set Map Window " + win + " Order " + order);
      const size_t before = programDos().size();
      const size_t told = messages().size();
      pick([&] {
        input::reset();
        input::doubleClick(option(3), 200, 200);
      });
      if (!notice) session().doStatements("Set Event Processing On");
      EXPECT_TRUE(labelPositionStatements(before).empty());
      ASSERT_EQ(messages().size(), told + 1);
      const std::string map = session().eval("WindowInfo(" + win + ", 1)");
      EXPECT_EQ(messages().back(), "Layer States is now layer 2 in map " + map +
                                       (notice ? "; nothing was changed" : "; the grid was reloaded"));
      EXPECT_FALSE(picker().visible());
    });
  }
}

TEST_F(LabelOrientationTest, EscClosesThePickerWithoutAChange) {
  whileShown([&] {
    onStatesLabelCell();
    const auto picture = grid().cellPicture();
    const size_t before = programDos().size();
    state.gLabelOrient = 4;
    pick([&] { input::key(option(1), kEscKey); });
    EXPECT_FALSE(picker().visible());
    EXPECT_TRUE(labelPositionStatements(before).empty());
    EXPECT_EQ(state.gLabelOrient, 4);
    EXPECT_EQ(grid().cellPicture(), picture);
  });
}

TEST_F(LabelOrientationTest, DoubleClickReachingAHiddenPickerChangesNothing) {
  whileShown([&] {
    onStatesLabelCell();
    pick([&] { input::key(option(0), kEscKey); });
    const size_t before = programDos().size();
    EventArgs args{{platform::Variant(int16_t{6})}};
    picker().raise("LabOrient_DblClick", args);
    EXPECT_TRUE(labelPositionStatements(before).empty());
    EXPECT_EQ(state.gLabelOrient, 0);
  });
}

TEST_F(LabelOrientationTest, AutomaticModeAppliesTheTopCentreWithoutShowingThePicker) {
  whileShown([&] {
    onStatesLabelCell();
    state.gAutoOrient = true;
    const size_t before = programDos().size();
    EXPECT_THROW(picker().show(true, &window()), platform::Error);
    EXPECT_FALSE(picker().loaded());
    EXPECT_EQ(labelPositionStatements(before),
              std::vector<std::string>{statesPositionStatement("Center Above")});
    EXPECT_EQ(state.gLabelOrient, 2);
  });
}

}  // namespace
}  // namespace tessaly::testing
