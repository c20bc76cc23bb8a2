// The frame, object and selection members on a layout of the sample map and on the rows of the
// sample tables: each change reaches the row's object as MapInfo then holds it, and MapInfo's
// selection is mirrored and restored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "model_test.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using Strings = std::vector<std::string>;

// Fixture: opens the samples with openSamples(true), makes a layout and one frame from window
// 4101, then sets the shared state so props reads that frame through row 1 of Layout1.
class SampleFrames : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    openSamples(true);
    run("Layout");
    // The frame spans (1,1) to (4,3), which is why BoundsX1 starts at 1 and BoundsX2 reads 4
    // below.
    run("Create Frame Into Window 4102 (1,1) (4,3) From Window 4101");
    state.gGridKind = 3;
    state.gFrameTable = "Layout1";
    state.gCurLayer = 1;
    state.gFrameType = "Frame";
    state.gBrowseMappable = true;
    // The grid row is 1, the same number as the rowid every Let below selects.
    loadGrid(3, 12).setRow(1);
    // Clearing here keeps the setup's statements out of the transcripts the tests compare.
    clearTranscript();
  }
};

TEST_F(SampleFrames, FrameTypeAndTitle) {
  EXPECT_EQ(props->frametype("Noselect"), "Frame");
  EXPECT_EQ(props->FrameTitle(), "States,Roads,Cities Map");
}

// The Let reaches Layout1 in five statements: select the row into ~vqtemp, fetch it, copy its
// object, alter the copy, and write it back to the row.
TEST_F(SampleFrames, FillFrameLetChangesTheFrame) {
  EXPECT_FALSE(props->FillFrame());
  clearTranscript();
  props->letFillFrame(true);
  EXPECT_EQ(dos(), (Strings{"Select * from Layout1 where rowid =  1  into ~vqtemp",
                            "Fetch first from ~vqTemp", "tobj = ~vqtemp.obj",
                            "Alter Object tobj Info  7, \"T\"",
                            "Update ~vqTemp set obj = tobj where rowid = 1"}));
  EXPECT_TRUE(props->FillFrame());
  // The change is undone by member name with a Variant, and FillFrame reads it back.
  props->let("FillFrame", Variant(false));
  EXPECT_FALSE(props->FillFrame());
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(SampleFrames, BoundsLetMovesTheFrameEdge) {
  // Moving X1 from 1 to 2 sends a Geography alter with the new value before the object is written
  // back.
  props->letBoundsX1(2);
  EXPECT_EQ(dos(), (Strings{"Select * from Layout1 where rowid =  1  into ~vqtemp",
                            "Fetch first from ~vqTemp", "tobj = ~vqtemp.obj",
                            "Alter object tobj Geography  1,  2",
                            "Update ~vqTemp set obj = tobj where rowid = 1"}));
  EXPECT_FLOAT_EQ(props->BoundsX1(), 2.0f);
  // The Variant holds text, so "3.5" has to become the float 3.5; X2 keeps the 4 the frame was
  // created with.
  props->let("BoundsY2", Variant("3.5"));
  EXPECT_FLOAT_EQ(props->BoundsY2(), 3.5f);
  EXPECT_FLOAT_EQ(props->BoundsX2(), 4.0f);
  EXPECT_TRUE(logTexts().empty());
}

// Row 1 is fetched into ~vqtemp by hand and gRowFetched is set, so the getters read that row and
// send no statement of their own.
TEST_F(SampleFrames, FetchedRowIsNotSelectedAgain) {
  run("Select * from Layout1 where rowid = 1 into ~vqtemp noselect");
  run("Fetch first from ~vqTemp");
  state.gRowFetched = true;
  clearTranscript();
  EXPECT_FLOAT_EQ(props->BoundsX1(), 1.0f);
  EXPECT_TRUE(props->FrameTitle().starts_with("States"));
  EXPECT_TRUE(dos().empty());
}

// Fixture on the States table, with no map, for the object and selection members.
class SampleObjects : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    openSamples(false);
    state.gGridKind = 1099;
    state.gFrameTable = "States";
    state.gBrowseTable = "States";
    clearTranscript();
  }
};

// Y is read first. Setting X to 141 must leave Y as it was, and setting Y to -31.5 must keep X at
// 141, so each Let rewrites only its own coordinate.
TEST_F(SampleObjects, CentroidLetKeepsTheOtherCoordinate) {
  state.gCurLayer = 2;
  const float y = props->CenterY();
  props->letCenterX(141);
  EXPECT_FLOAT_EQ(props->CenterX(), 141.0f);
  EXPECT_FLOAT_EQ(props->CenterY(), y);
  props->let("CenterY", Variant(-31.5));
  EXPECT_FLOAT_EQ(props->CenterX(), 141.0f);
  EXPECT_FLOAT_EQ(props->CenterY(), -31.5f);
  EXPECT_TRUE(logTexts().empty());
}

// A centre whose kept coordinate MapInfo does not tell stays where it is: the object is never
// moved onto a made-up coordinate. The read's failure is logged by its getter.
TEST_F(SampleObjects, ACentroidWhoseOtherCoordinateIsNotToldStaysWhereItIs) {
  // Each case pairs a member with the read of the other coordinate, which is made to fail, and the
  // log line that failed getter leaves.
  struct Case {
    const char* member;
    const char* otherRead;
    const char* log;
  } cases[] = {{"CenterX", "CentroidY(~vqtemp.obj)", "Error from get CenterY refused"},
               {"CenterY", "CentroidX(~vqtemp.obj)", "Error from get CenterX refused"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    state.gCurLayer = 2;
    const float x = props->CenterX(), y = props->CenterY();
    clearTranscript();
    const size_t logged = logTexts().size();
    // The kept coordinate's read is refused, so the Let cannot learn the value it must keep.
    failEval(c.otherRead, "refused");
    props->let(c.member, Variant(141.0));
    // Injections are cleared before the checks so the reads below succeed and show the unchanged
    // centre.
    session().injections().clear();
    for (const std::string& sent : dos()) EXPECT_EQ(sent.find("Alter Object"), std::string::npos);
    EXPECT_FLOAT_EQ(props->CenterX(), x);
    EXPECT_FLOAT_EQ(props->CenterY(), y);
    // Exactly one new log line per case: the one from the failed getter.
    ASSERT_EQ(logTexts().size(), logged + 1);
    EXPECT_EQ(logTexts().back(), c.log);
  }
}

TEST_F(SampleObjects, SymbolStyleOfAPoint) {
  state.gFrameTable = "Cities";
  state.gCurLayer = 1;
  // On the Cities table and layer 1, a symbol clause set on the row's object comes back unchanged.
  props->letSymStyle("Symbol (35,255,18)");
  EXPECT_EQ(props->SymStyle(), "Symbol (35,255,18)");
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(SampleObjects, SelectFrameSelectsThePickedRowsAndTheSelectionIsWalked) {
  platform::controls::FlexGrid& grid = loadGrid(5, 3);
  // Column 0 of the grid holds 2, "Deleted" and 4. With three picked rows, only rowids 2 and 4 are
  // selected, so MapInfo counts 2.
  grid.setTextMatrix(1, 0, "2");
  grid.setTextMatrix(2, 0, "Deleted");
  grid.setTextMatrix(3, 0, "4");
  state.gSelCount = 3;
  state.gSelRows = {0, 1, 2, 3};
  state.gGridReady = true;
  props->letSelectFrame(2);
  EXPECT_EQ(ask("SelectionInfo(3)"), "2");
  EXPECT_TRUE(state.gGridReady);

  // The selection members mirror MapInfo's selection into gSelTable and answer its rows in order.
  EXPECT_EQ(props->SelectionTable(), "States");
  EXPECT_EQ(props->SelectionRows(), 2);
  EXPECT_EQ(state.gSelTable, "States");
  EXPECT_EQ(props->SelectionRowid(1), 2);
  EXPECT_EQ(props->SelectionRowid(2), 4);
  // Walking the selection left MapInfo with 1 selected row; SelectionRestore brings back the two
  // picked rows.
  EXPECT_EQ(ask("SelectionInfo(3)"), "1");
  props->SelectionRestore();
  EXPECT_EQ(ask("SelectionInfo(3)"), "2");
  EXPECT_TRUE(logTexts().empty());
}

}  // namespace
}  // namespace tessaly::testing
