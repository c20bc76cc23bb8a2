// The in-place cell editor over the docked window's grid on the sample map, opened as its
// callers open it: the text editor's commit and cancel keys and its starting text, its place
// over the cell, the columns it refuses, the automatic mode, and the lists of tables, label
// fields and user-info entries.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/os/dialogs.h"
#include "platform/automation/error.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/input.h"
#include "platform/controls/text_box.h"
#include "platform/os/window_manager.h"
#include "shown_window_test.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;

constexpr int16_t kEnter = 13, kTab = 9, kEsc = 27;
constexpr int32_t kStates = 1, kRoads = 2;

class EditCellTest : public ShownWindowTest {
 protected:
  Form& editor() { return EditCell(); }
  TextBox& textBox() { return editor().control<TextBox>("ecell"); }
  ComboBox& list() { return editor().control<ComboBox>("EditList"); }

  // Opens the editor on a layer's cell as the click procedures do, with `user` queued as what
  // the user does while it is shown. Answers whether the editor was shown.
  bool edit(std::string_view column, int32_t layer, std::string start,
            std::function<void()> user = {}) {
    state.gEditCol = getcolnum(column);
    state.gEditLayer = layer;
    state.gEditValue = std::move(start);
    grid().setRow(layertorow(layer));
    grid().setCol(state.gEditCol);
    bool shown = false;
    if (user) {
      thenUser("the user edits the cell", [this, &shown, user] {
        shown = editor().loaded() && editor().visible() && editor().isModal();
        user();
      });
    }
    try {
      editor().show(true, &window());
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 364);  // the editor unloaded itself while loading
    }
    if (editor().loaded()) editor().unload();
    EXPECT_EQ(platform::headlessLoop().pendingActions(), 0u);
    return shown;
  }
  void press(Control& target, int16_t key) { input::key(target, key); }
};

TEST_F(EditCellTest, TextEditorCommitsWithEnterOrTabAndEscKeepsTheStartingText) {
  struct Case {
    int16_t key;
    const char* value;
    bool cancelled;
  } cases[] = {{kEnter, "xyabc", false}, {kTab, "xyabc", false}, {kEsc, "xabc", true}};
  whileShown([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.key);
      // The caller began the edit with the typed "x" before the old text "abc".
      const bool shown = edit("group", kStates, "xabc", [&] {
        EXPECT_EQ(textBox().text(), "xabc");
        EXPECT_EQ(textBox().selStart(), 1);  // typing goes on after the first key
        EXPECT_TRUE(textBox().visible());
        EXPECT_FALSE(list().visible());
        input::type(textBox(), "y");
        press(textBox(), c.key);
      });
      EXPECT_TRUE(shown);
      EXPECT_EQ(state.gEditValue, c.value);
      EXPECT_EQ(state.gEditCancelled, c.cancelled);
    }
  });
}

TEST_F(EditCellTest, TextEditorSitsTopMostOverTheEditedCell) {
  whileShown([&] {
    edit("group", kRoads, "Roads group", [&] {
      const auto& g = grid();
      const int32_t row = layertorow(kRoads);
      EXPECT_EQ(editor().left(), window().left() + g.left() + g.colPos(g.col()) + 100);
      EXPECT_EQ(editor().top(), window().top() + g.top() + g.rowPos(row) +
                                    std::lround(g.rowHeight(row) * 2.0 / 7.0));
      EXPECT_EQ(editor().width(), g.cellWidth());
      EXPECT_EQ(editor().height(), std::max(g.cellHeight(), 200));
      EXPECT_EQ(textBox().width(), g.cellWidth());
      EXPECT_EQ(textBox().toolTipText(), "'Enter'  or 'Esc' or to end text entry");
      EXPECT_TRUE(platform::os::windowManager().find(editor().hWnd())->topMost);
      EXPECT_EQ(editor().owner(), &window());
      press(textBox(), kEsc);
    });
  });
}

TEST_F(EditCellTest, ColumnsALayerKindCannotEditLeaveTheValueAndReportCancel) {
  struct Case {
    int16_t layerKind;
    const char* column;
    bool opens;
  } cases[] = {{kLayerKindRaster, "zoom min", true},
               {kLayerKindRaster, "group", true},
               {kLayerKindRaster, "label field", false},
               {kLayerKindThematic, "label count", false},
               {kLayerKindNormal, "label count", true}};
  whileShown([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.column) + " on kind " + std::to_string(c.layerKind));
      state.gLayerKind = c.layerKind;
      std::function<void()> leave;
      if (c.opens) leave = [&] { press(textBox(), kEsc); };
      EXPECT_EQ(edit(c.column, kStates, "start", leave), c.opens);
      EXPECT_EQ(state.gEditValue, "start");
      EXPECT_TRUE(state.gEditCancelled);
    }
  });
}

TEST_F(EditCellTest, ColumnOutsideTheGridOpensNoEditor) {
  whileShown([&] {
    state.gEditCol = static_cast<int16_t>(grid().cols());
    state.gEditValue = "start";
    EXPECT_THROW(editor().show(true, &window()), platform::Error);
    EXPECT_FALSE(editor().loaded());
    EXPECT_EQ(state.gEditValue, "start");
    EXPECT_TRUE(state.gEditCancelled);
  });
}

TEST_F(EditCellTest, AutomaticModeCommits23WithoutShowingAText) {
  whileShown([&] {
    state.gAutoOrient = true;
    EXPECT_FALSE(edit("group", kStates, "start"));
    EXPECT_EQ(state.gEditValue, "23");
    EXPECT_FALSE(state.gEditCancelled);
    // A list column commits nothing.
    EXPECT_FALSE(edit("layer", kStates, "start"));
    EXPECT_EQ(state.gEditValue, "start");
    EXPECT_TRUE(state.gEditCancelled);
  });
}

TEST_F(EditCellTest, FailureWhilePreparingUnloadsTheEditorAndKeepsTheValue) {
  whileShown([&] {
    state.gProps.reset();  // the label-field list cannot read the layer's fields
    EXPECT_FALSE(edit("label field", kStates, "start"));
    EXPECT_FALSE(editor().loaded());
    EXPECT_EQ(state.gEditValue, "start");
    EXPECT_TRUE(state.gEditCancelled);
    EXPECT_TRUE(logHas("Error from load editcell Object variable or With block variable not set"));
  });
}

TEST_F(EditCellTest, LayerListOffersTheOpenMappableUserTables) {
  struct Case {
    const char* what;
    std::function<void(ComboBox&)> user;
    const char* value;
    bool cancelled;
  } cases[] = {
      {"pick", [](ComboBox& l) { l.userPick(1); }, "Roads", false},
      {"Enter with nothing picked", [](ComboBox& l) { input::key(l, kEnter); }, "", false},
      {"Esc", [](ComboBox& l) { input::key(l, kEsc); }, "start", true},
  };
  whileShown([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<std::string> entries;
      edit("layer", kStates, "start", [&] {
        EXPECT_TRUE(list().visible());
        EXPECT_FALSE(textBox().visible());
        EXPECT_EQ(list().toolTipText(), "Pick from list or ENTER to clear current entry");
        for (int32_t i = 0; i < list().listCount(); ++i) entries.push_back(list().list(i));
        c.user(list());
      });
      EXPECT_EQ(entries, (std::vector<std::string>{"States", "Roads", "Cities"}));
      EXPECT_EQ(state.gEditValue, c.value);
      EXPECT_EQ(state.gEditCancelled, c.cancelled);
      EXPECT_EQ(state.gCurLayer, kStates);
    }
  });
}

TEST_F(EditCellTest, ListWidensTheColumnToItsLongestEntry) {
  whileShown([&] {
    grid().setColWidth(0, 300);
    edit("layer", kStates, "", [&] { input::key(list(), kEsc); });
    // Sized when it was shown: the longest of "States", "Roads", "Cities" and the cell.
    EXPECT_EQ(grid().colWidth(0), 6 * 85);
  });
}

TEST_F(EditCellTest, LabelFieldListEndsWithAStartingExpressionThatIsNoField) {
  whileShown([&] {
    const std::string firstField = state.gMapInfo->Eval("ColumnInfo(States, \"COL1\", 1)");
    const int32_t fields =
        static_cast<int32_t>(platform::leadingNumber(state.gMapInfo->Eval("NumCols(States)")));
    ASSERT_GT(fields, 0);
    struct Case {
      std::string start;
      int32_t entries;
    } cases[] = {{"Proper$(State_Name)", fields + 1}, {"  " + platform::upper(firstField), fields}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.start);
      std::vector<std::string> entries;
      edit("label field", kStates, c.start, [&] {
        for (int32_t i = 0; i < list().listCount(); ++i) entries.push_back(list().list(i));
        input::key(list(), kEsc);
      });
      ASSERT_EQ(static_cast<int32_t>(entries.size()), c.entries);
      EXPECT_EQ(entries.front(), firstField);
      if (c.entries > fields) {
        EXPECT_EQ(entries.back(), c.start);
      }
    }
  });
}

TEST_F(EditCellTest, UserInfoPickFormsTheEntryAndWritesItIntoTheCell) {
  struct Case {
    int32_t index;
    const char* name;   // the list's entry there
    const char* entry;  // what the pick writes into the cell
  } cases[] = {{8, "TAB_INFO_NROWS", "TableInfo(%LAYERNAME%, 8)"},
               {32, "LAYER_INFO_NAME", "LayerInfo(%MAPID%,%LAYERNUM%, 1)"},
               {73, "MAPPER_INFO_LAYERS", "MapperInfo(%MAPID%, 9)"},
               {0, "MapBasic mb/mbx", ""}};  // the MapBasic file dialog cancelled
  whileShown([&] {
    const int16_t col = getcolnum("user info");
    const int32_t row = layertorow(kRoads);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.index);
      grid().setTextMatrix(row, col, "old");
      std::string shown;
      if (c.index == 0) platform::os::scriptedDialogs().answer("cancel");
      edit("user info", kRoads, "old", [&] {
        EXPECT_TRUE(list().visible());
        EXPECT_EQ(list().listCount(), 87);
        shown = list().list(c.index);
        list().userPick(c.index);
      });
      EXPECT_EQ(shown, c.name);
      EXPECT_EQ(state.gEditValue, c.entry);
      EXPECT_FALSE(state.gEditCancelled);
      EXPECT_EQ(grid().textMatrix(row, col), c.entry);
    }
  });
}

// A pick by keys on the closed list is a pick by the mouse, in every list column: the list
// opens on the entry that stands for the cell's value, Down and Up step the entry shown, and
// Enter or Tab take it as a click on it does (the user-info list forms its entry and writes the
// cell). Each case runs twice, by keys and by the mouse on the entry the keys reach. Enter
// without a step still clears the entry, as the list's tooltip says.
TEST_F(EditCellTest, KeyPicksOnTheClosedListAreMousePicks) {
  constexpr int16_t kDown = 40, kUp = 38;
  whileShown([&] {
    const std::string firstField = state.gMapInfo->Eval("ColumnInfo(Roads, \"COL1\", 1)");
    struct Case {
      const char* column;
      std::string start;
      std::vector<int16_t> keys;
      int32_t opensOn;  // the entry shown as the list opens, -1 none
      int32_t picked;   // the entry the keys reach
      const char* stored;
    } cases[] = {
        {"user info", "", {kDown, kDown, kEnter}, -1, 1, "TableInfo(%LAYERNAME%, 1)"},
        {"user info", "", {kDown, kDown, kDown, kUp, kTab}, -1, 1, "TableInfo(%LAYERNAME%, 1)"},
        {"user info", "TableInfo(%LAYERNAME%, 8)", {kDown, kEnter}, 8, 9,
         "TableInfo(%LAYERNAME%, 9)"},
        {"user info", "TableInfo(%LAYERNAME%, 8)", {kDown, kUp, kEnter}, 8, 8,
         "TableInfo(%LAYERNAME%, 8)"},
        {"label field", firstField, {kDown, kUp, kTab}, 0, 0, nullptr},
        {"label field", "Proper$(Name)", {kUp, kEnter}, -2, -3, nullptr},
        {"layer", "Roads", {kUp, kEnter}, 1, 0, "States"},
        {"layer", " roads", {kDown, kEnter}, 1, 2, "Cities"},
    };
    const int32_t row = layertorow(kRoads);
    for (const auto& c : cases) {
      const int16_t col = getcolnum(c.column);
      struct Outcome {
        std::string value, cell;
        bool cancelled;
        bool operator==(const Outcome&) const = default;
      };
      std::vector<Outcome> outcomes;
      for (const bool byKeys : {true, false}) {
        SCOPED_TRACE(std::string(c.column) + " from \"" + c.start + "\"" +
                     (byKeys ? " by keys" : " by the mouse"));
        grid().setTextMatrix(row, col, c.start);
        int32_t opened = -5, count = 0;
        edit(c.column, kRoads, c.start, [&] {
          opened = list().listIndex();
          count = list().listCount();
          // Negative figures count from the list's end: the label field's own expression last.
          const int32_t pick = c.picked < 0 ? count + c.picked + 1 : c.picked;
          if (byKeys) {
            for (const int16_t key : c.keys) input::key(list(), key);
          } else {
            list().userPick(pick);
          }
        });
        EXPECT_EQ(opened, c.opensOn < -1 ? count + c.opensOn + 1 : c.opensOn);
        outcomes.push_back({state.gEditValue, grid().textMatrix(row, col), state.gEditCancelled});
        if (c.stored) {
          EXPECT_EQ(state.gEditValue, c.stored);
        }
        EXPECT_FALSE(state.gEditCancelled);
      }
      EXPECT_TRUE(outcomes[0] == outcomes[1]) << c.column << ": keys gave \"" << outcomes[0].value
                                               << "\", the mouse \"" << outcomes[1].value << "\"";
    }
    for (const char* column : {"user info", "label field", "layer"}) {
      SCOPED_TRACE(std::string(column) + ": Enter without a step");
      edit(column, kRoads, "Roads", [&] { input::key(list(), kEnter); });
      EXPECT_EQ(state.gEditValue, "");
      EXPECT_FALSE(state.gEditCancelled);
    }
  });
}

// A MapBasic file picked for the user info is kept only when the preferences file can give
// its path back: one through a folder whose name the file's code page lacks is refused at the
// pick, naming the characters, and the cell keeps its entry.
TEST_F(EditCellTest, UserInfoFilePicksThePreferencesCannotHoldAreRefused) {
  struct Case {
    const char* folder;
    const char* refusal;  // nullptr: the path is the entry
  } cases[] = {{"Données", nullptr}, {"Мои файлы", "it holds Моифайлы,"}, {"✓ done", "✓"}};
  whileShown([&] {
    const int16_t col = getcolnum("user info");
    const int32_t row = layertorow(kRoads);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.folder);
      const std::string path = (std::filesystem::path("/work/eval") / c.folder / "roads.mb").string();
      grid().setTextMatrix(row, col, "old");
      platform::os::scriptedDialogs().reset();
      platform::os::scriptedDialogs().answer(path);
      if (c.refusal) platform::os::scriptedDialogs().answer("ok");
      edit("user info", kRoads, "old", [&] { list().userPick(0); });
      EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
      const auto& requests = platform::os::scriptedDialogs().requests();
      if (!c.refusal) {
        EXPECT_EQ(requests.size(), 1u);
        EXPECT_FALSE(state.gEditCancelled);
        EXPECT_EQ(grid().textMatrix(row, col), path);
        continue;
      }
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_NE(requests[1].prompt.find(c.refusal), std::string::npos) << requests[1].prompt;
      EXPECT_NE(requests[1].prompt.find(path), std::string::npos) << requests[1].prompt;
      EXPECT_TRUE(state.gEditCancelled);
      EXPECT_EQ(state.gEditValue, "old");
      EXPECT_EQ(grid().textMatrix(row, col), "old");
    }
  });
}

TEST_F(EditCellTest, UserInfoPickOnADisabledCellOnlyCloses) {
  whileShown([&] {
    const int16_t col = getcolnum("user info");
    const int32_t row = layertorow(kRoads);
    grid().setTextMatrix(row, col, "old");
    setCellEnabled(row, col, false);
    edit("user info", kRoads, "old", [&] {
      while (list().listCount() <= 3) list().addItem("information code");
      list().userPick(3);
    });
    EXPECT_EQ(state.gEditValue, "old");
    EXPECT_TRUE(state.gEditCancelled);
    EXPECT_EQ(grid().textMatrix(row, col), "old");
  });
}

// The earlier build's editor: no tooltips, the group column only on normal layers, a list that
// keeps the column's width and a user-info list that starts at table code 1.
TEST_F(EditCellTest, EarlierBuildEditorKeepsToItsOwnRules) {
  whileShown([&] {
    platform::App::setBuild(platform::Build::TessalyX);
    std::string textTip = "unset", listTip = "unset";
    EXPECT_TRUE(edit("zoom min", kStates, "5", [&] {
      textTip = textBox().toolTipText();
      press(textBox(), kEsc);
    }));
    grid().setColWidth(0, 300);
    edit("layer", kStates, "", [&] {
      listTip = list().toolTipText();
      input::key(list(), kEsc);
    });
    EXPECT_EQ(textTip, "");
    EXPECT_EQ(listTip, "");
    EXPECT_EQ(grid().colWidth(0), 300);

    const int16_t col = getcolnum("user info");
    const int32_t row = layertorow(kRoads);
    edit("user info", kRoads, "old", [&] {
      while (list().listCount() <= 2) list().addItem("information code");
      list().userPick(2);
    });
    EXPECT_EQ(state.gEditValue, "TableInfo(%LAYERNAME%, 3)");
    EXPECT_EQ(grid().textMatrix(row, col), "TableInfo(%LAYERNAME%, 3)");

    state.gLayerKind = kLayerKindRaster;
    EXPECT_FALSE(edit("group", kStates, "start", [&] { press(textBox(), kEsc); }));
    EXPECT_EQ(state.gEditValue, "start");
    EXPECT_TRUE(state.gEditCancelled);
    platform::App::setBuild(platform::Build::Tessaly);
  });
}

}  // namespace
}  // namespace tessaly::testing
