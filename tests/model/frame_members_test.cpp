// MIProps' frame, object and selection members: the row fetch and its into-clause per member,
// what a Get asks of the fetched row, the frame type of a deleted frame, the rows SelectFrame
// selects and its ready flag, and the selection members' statements and failure lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "model_test.h"
#include "platform/automation/error.h"
#include "platform/controls/colors.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using Strings = std::vector<std::string>;

// Fixture for a layout grid: table Layout1, row id 5 and frame type "Frame", which together give
// every fetch its text "Select * from Layout1 where rowid =  5".
class FrameMembers : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    state.gGridKind = 3;
    state.gFrameTable = "Layout1";
    state.gCurLayer = 5;  // the frame's row id
    // With the type "Frame", FrameTitle and FillFrame go on to ask MapInfo; other types answer at
    // once, as a later test shows.
    state.gFrameType = "Frame";
  }
};

// One member's fetch: Let or Get, the exact into-clause that member appends, spacing included, and
// the prefix of its failure line.
struct Fetch {
  std::string member;
  bool isLet;
  std::string into;
  std::string failureLine;
};

// Names each parameter in gtest's output, e.g. "BoundsX1 Let".
void PrintTo(const Fetch& c, std::ostream* os) {
  *os << c.member << (c.isLet ? " Let" : " Get");
}

class RowFetch : public FrameMembers, public ::testing::WithParamInterface<Fetch> {};

// The fetch's select is pinned through MapInfo's refusal of exactly that text.
TEST_P(RowFetch, SelectsTheRowWithTheMembersIntoClause) {
  const Fetch& c = GetParam();
  loadGrid(4, 12);
  // failDo matches the statement text exactly, so the clause's spaces and its noselect or absence
  // of one are all pinned.
  const std::string select = "Select * from Layout1 where rowid =  5" + c.into;
  failDo(select, "refused");
  // SymStyle's Let needs a text that is a style clause to get as far as the fetch; the other
  // members take the integer 3.
  if (c.isLet)
    props->let(c.member, c.member == "SymStyle" ? Variant("Pen (1,2,0)") : Variant(int32_t{3}));
  else
    props->get(c.member);
  // Exactly one statement is sent: the refused fetch stops the member before anything else.
  EXPECT_EQ(dos(), Strings{select});
  // The line is the member's prefix followed by MapInfo's message; FillFrame's Let logs under
  // "FillFrame:" instead.
  EXPECT_EQ(logTexts(), Strings{c.failureLine + "refused"});
}

// The clause differs from member to member and between Get and Let of the same member: the Gets of
// BoundsY2, CenterX and FrameTitle and the Lets of BoundsX1, BoundsY1 and FillFrame omit noselect,
// and frametype alone uses single spaces with a trailing blank and logs as FrameType.
INSTANTIATE_TEST_SUITE_P(
    Members, RowFetch,
    ::testing::Values(
        Fetch{"BoundsX1", false, "  into ~vqtemp noselect", "Error from get BoundsX1 "},
        Fetch{"BoundsX2", false, "  into ~vqtemp noselect", "Error from get BoundsX2 "},
        Fetch{"BoundsY1", false, "  into ~vqtemp noselect", "Error from get BoundsY1 "},
        Fetch{"BoundsY2", false, "  into ~vqtemp", "Error from get BoundsY2 "},
        Fetch{"CenterX", false, "  into ~vqtemp", "Error from get CenterX "},
        Fetch{"CenterY", false, "  into ~vqtemp noselect", "Error from get CenterY "},
        Fetch{"FillFrame", false, "  into ~vqtemp noselect", "Error from get FillFrame "},
        Fetch{"SymStyle", false, "  into ~vqtemp noselect", "Error from get SymStyle "},
        Fetch{"FrameTitle", false, "  into ~vqtemp", "Error from get FrameTitle "},
        Fetch{"frametype", false, " into ~vqtemp ", "Error from get FrameType "},
        Fetch{"BoundsX1", true, "  into ~vqtemp", "Error from let BoundsX1 "},
        Fetch{"BoundsX2", true, "  into ~vqtemp noselect", "Error from let BoundsX2 "},
        Fetch{"BoundsY1", true, "  into ~vqtemp", "Error from let BoundsY1 "},
        Fetch{"BoundsY2", true, "  into ~vqtemp noselect", "Error from let BoundsY2 "},
        Fetch{"FillFrame", true, "  into ~vqtemp", "FillFrame:"},
        Fetch{"SymStyle", true, "  into ~vqtemp noselect", "Error from let SymStyle "}));

// The caller's "Noselect" is appended as given after the clause's trailing blank, and a refused
// fetch gives an empty frame type.
TEST_F(FrameMembers, FrameTypeCarriesTheCallersNoselect) {
  loadGrid(4, 12);
  failDo("Select * from Layout1 where rowid =  5 into ~vqtemp Noselect", "refused");
  const Variant noselect[] = {Variant("Noselect")};
  EXPECT_EQ(props->get("frametype", noselect).toString(), "");
  EXPECT_EQ(dos(), Strings{"Select * from Layout1 where rowid =  5 into ~vqtemp Noselect"});
}

// Once the row is fetched, each member evaluates an expression on ~vqtemp and sends no statement:
// ".25" from ObjectGeography 4 reads as 0.25, "garbage" reads as 0, and "T" makes FillFrame true.
TEST_F(FrameMembers, FetchedRowIsReadWithoutAnyStatement) {
  state.gRowFetched = true;
  answer("format$(ObjectGeography(~vqtemp.obj,  1),\"###.######\")", "1.5");
  answer("format$(ObjectGeography(~vqtemp.obj,  4),\"###.######\")", ".25");
  answer("CentroidX(~vqtemp.obj)", "3");
  answer("CentroidY(~vqtemp.obj)", "garbage");
  answer("ObjectInfo(~vqtemp.obj,  6)", "States Map");
  answer("ObjectInfo(~vqtemp.obj,  7)", "T");
  answer("Objectinfo(~vqtemp.obj,  2)", "Pen (1,2,0)");
  EXPECT_FLOAT_EQ(props->BoundsX1(), 1.5f);
  EXPECT_FLOAT_EQ(props->BoundsY2(), 0.25f);
  EXPECT_FLOAT_EQ(props->CenterX(), 3.0f);
  EXPECT_FLOAT_EQ(props->CenterY(), 0.0f);
  EXPECT_EQ(props->FrameTitle(), "States Map");
  EXPECT_TRUE(props->FillFrame());
  EXPECT_EQ(props->SymStyle(), "Pen (1,2,0)");
  EXPECT_TRUE(dos().empty());
}

// For any type other than exactly "Frame" the title is empty and the fill false, with nothing
// evaluated or sent; "frame" in lower case does not count.
TEST_F(FrameMembers, TitleAndFillOfAnObjectThatIsNoFrameAskNothing) {
  state.gFrameType = "Region";
  EXPECT_EQ(props->FrameTitle(), "");
  EXPECT_FALSE(props->FillFrame());
  state.gFrameType = "frame";  // the fill test wants "Frame" exactly
  EXPECT_FALSE(props->FillFrame());
  EXPECT_TRUE(dos().empty());
  EXPECT_TRUE(evals().empty());
}

// Beside a mappable browse, a live row (TableInfo 8 answering "1") gives the object's type read
// from ~vqtemp.obj.
TEST_F(FrameMembers, FrameTypeOfAMappableRowIsItsObjectType) {
  state.gRowFetched = true;
  state.gBrowseMappable = true;
  loadGrid(4, 12).setRow(2);
  answer("TableInfo(~vqtemp, 8)", "1");
  answer("~vqtemp.obj", "Frame");
  EXPECT_EQ(props->frametype(), "Frame");
}

// TableInfo 8 answering "0" on a layout grid gives "DELETED", selects columns 0 to 11 of the
// current row, paints it kSysMenu and disables every cell of row 2 alone; a second call then gives
// an empty type.
TEST_F(FrameMembers, DeletedFrameIsReportedOnceAndItsRowDisabled) {
  state.gRowFetched = true;
  platform::controls::FlexGrid& grid = loadGrid(4, 12);
  grid.setRow(2);
  state.gCellEnabled.assign(4, std::vector<bool>(12, true));
  answer("TableInfo(~vqtemp, 8)", "0");
  EXPECT_EQ(props->frametype(), "DELETED");
  EXPECT_EQ(grid.col(), 0);
  EXPECT_EQ(grid.colSel(), 11);
  EXPECT_EQ(grid.cellBackColor(), platform::controls::kSysMenu);
  EXPECT_EQ(state.gCellEnabled[2], std::vector<bool>(12, false));
  EXPECT_EQ(state.gCellEnabled[1], std::vector<bool>(12, true));
  EXPECT_EQ(props->frametype(), "");
}

// On a table grid (kind 1099) the same answer gives an empty type, and every cell stays enabled.
TEST_F(FrameMembers, MissingRowOfATableGridIsEmptyAndPaintsNothing) {
  state.gGridKind = 1099;
  state.gRowFetched = true;
  state.gCellEnabled.assign(4, std::vector<bool>(12, true));
  answer("TableInfo(~vqtemp, 8)", "0");
  EXPECT_EQ(props->frametype(), "");
  EXPECT_EQ(state.gCellEnabled[0], std::vector<bool>(12, true));
}

// Text after the style clause makes the whole value refused before anything is sent, and the log
// line quotes the full text.
TEST_F(FrameMembers, StyleClauseThatIsNoStyleIsRefusedUnsent) {
  props->letSymStyle("Symbol (35,0,12) Update States set Name = \"x\"");
  EXPECT_TRUE(dos().empty());
  EXPECT_EQ(logTexts(), Strings{"Error from let SymStyle Not a style clause: Symbol (35,0,12) "
                                "Update States set Name = \"x\""});
}

// --- SelectFrame ---

TEST_F(FrameMembers, SelectFrameOfOneRowWritesTheValueSigned) {
  // With one selected row the select uses the given value, with two spaces after "=", where a
  // minus sign would go.
  state.gGridReady = true;
  state.gSelCount = 1;
  failDo("Select * from Layout1 where rowid =  5 into ~vqtemp", "refused");
  props->let("SelectFrame", Variant(int32_t{5}));
  EXPECT_EQ(dos(), Strings{"Select * from Layout1 where rowid =  5 into ~vqtemp"});
  // The failure is logged as two lines: MapInfo's message, then the table and the value.
  EXPECT_EQ(logTexts(), (Strings{"Error from Let SelectFrame refused", " for Layout1 /  5"}));
}

// A failure left the ready flag cleared, so callbacks and timers were ignored until the next
// grid load.
TEST_F(FrameMembers, SelectFrameGivesTheReadyFlagBackAfterAFailure) {
  // The ready flag ends as it was before the call: true stays true after the refused fetch, and
  // false stays false.
  state.gGridReady = true;
  failDo("Select * from Layout1 where rowid =  5 into ~vqtemp", "refused");
  props->letSelectFrame(5);
  EXPECT_TRUE(state.gGridReady);
  state.gGridReady = false;
  props->letSelectFrame(5);
  EXPECT_FALSE(state.gGridReady);
}

// "or rowid = Deleted" made MapInfo refuse the whole select.
TEST_F(FrameMembers, SelectFrameSkipsDeletedAndBlankRows) {
  // Ids come from column 0 of the grid and are trimmed (" 9 " gives 9, with one space after "=");
  // "Deleted" and blank rows are skipped, and row 5's "-2" is not in the select either.
  platform::controls::FlexGrid& grid = loadGrid(6, 3);
  grid.setTextMatrix(1, 0, "3");
  grid.setTextMatrix(2, 0, " Deleted");
  grid.setTextMatrix(3, 0, "");
  grid.setTextMatrix(4, 0, " 9 ");
  grid.setTextMatrix(5, 0, "-2");
  state.gSelCount = 5;
  state.gSelRows = {0, 1, 2, 3, 4, 5};
  const std::string select = "Select * from Layout1 where rowid = 3 or rowid = 9 into ~vqtemp";
  failDo(select, "refused");
  props->letSelectFrame(3);
  EXPECT_EQ(dos(), Strings{select});
}

// A value of 0 sends nothing, and neither does a selection of two whose grid rows hold only
// "Deleted" or blank ids; the ready flag is untouched.
TEST_F(FrameMembers, SelectFrameWithoutARowSendsNothing) {
  state.gGridReady = true;
  props->letSelectFrame(0);
  state.gSelCount = 2;
  loadGrid(3, 3).setTextMatrix(1, 0, "Deleted");
  state.gSelRows = {0, 1, 2};
  props->letSelectFrame(4);
  EXPECT_TRUE(dos().empty());
  EXPECT_TRUE(state.gGridReady);
}

// --- Selection ---

TEST_F(FrameMembers, SelectionTableIsTheSelectionsBaseTable) {
  // Selectioninfo 1 gives the table; on failure the member gives "" and logs under the lower-case
  // name.
  answer("Selectioninfo( 1)", "States");
  EXPECT_EQ(props->SelectionTable(), "States");
  // Clearing the injections keeps the earlier answer from satisfying the refused evaluation.
  session().injections().clear();
  failEval("Selectioninfo( 1)", "refused");
  EXPECT_EQ(props->get("SelectionTable").toString(), "");
  EXPECT_EQ(logTexts(), Strings{"Error from get selectiontable refused"});
}

// An empty selection is read through Selectioninfo 3, 2 and 1 in that order, and no select is
// sent.
TEST_F(FrameMembers, SelectionRowsWithNothingSelectedSendsNoSelect) {
  answer("Selectioninfo( 3)", "0");
  answer("Selectioninfo( 2)", "");
  answer("Selectioninfo( 1)", "");
  EXPECT_EQ(props->SelectionRows(), 0);
  EXPECT_TRUE(dos().empty());
  EXPECT_EQ(evals(), (Strings{"Selectioninfo( 3)", "Selectioninfo( 2)", "Selectioninfo( 1)"}));
}

// Outside a layout, MapInfo's query table is closed and gSelTable is still set from Selectioninfo
// 1; a refused close logs its step as "/in close/" and the query name.
TEST_F(FrameMembers, SelectionRowsClosesMapInfosQueryOutsideALayout) {
  state.gFrameTable = "States";
  answer("Selectioninfo( 3)", "0");
  answer("Selectioninfo( 2)", "Query3");
  answer("Selectioninfo( 1)", "States");
  failDo("Close table Query3", "refused");
  EXPECT_EQ(props->SelectionRows(), 0);
  EXPECT_EQ(state.gSelTable, "States");
  EXPECT_EQ(dos(), Strings{"Close table Query3"});
  EXPECT_EQ(logTexts(), Strings{"Error from get SelectionRows refused/in close/Query3"});
}

// With Layout1 as the frame table, the query is kept and nothing is sent.
TEST_F(FrameMembers, SelectionRowsKeepsTheQueryOfALayout) {
  answer("Selectioninfo( 3)", "0");
  answer("Selectioninfo( 2)", "Query3");
  answer("Selectioninfo( 1)", "Layout1");
  props->SelectionRows();
  EXPECT_TRUE(dos().empty());
}

// Only MapInfo's own query table ("Query" and its number) is closed, and only a layout's
// table ("Layout" and its number) keeps it: a query the user named, or a table grid of a table
// whose name merely begins alike, is no such name.
TEST_F(FrameMembers, SelectionRowsClosesOnlyMapInfosNumberedQueryOutsideALayout) {
  struct Case {
    const char* query;
    const char* frameTable;
    bool closed;
  };
  // The Query prefix matches whatever its case ("QUERY12" is closed), but only a name of the form
  // Layout plus a number keeps the query: "LayoutNotes" and a bare "layout" do not.
  const Case cases[] = {
      {"Query3", "States", true},         {"QUERY12", "States", true},
      {"QueryPlans", "States", false},    {"Query", "States", false},
      {"Query3x", "States", false},       {"Query3", "Layout1", false},
      {"Query3", "LayoutNotes", true},    {"Query3", "layout", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " beside " + c.frameTable);
    // Both the answers and the transcript are reset per case, so each case's statements are
    // checked alone.
    session().injections().clear();
    clearTranscript();
    state.gFrameTable = c.frameTable;
    answer("Selectioninfo( 3)", "0");
    answer("Selectioninfo( 2)", c.query);
    answer("Selectioninfo( 1)", "States");
    props->SelectionRows();
    EXPECT_EQ(dos(), c.closed ? Strings{std::string("Close table ") + c.query} : Strings{});
  }
}

// With 2 selected rows, a copy of the selection into ~vqtemp runs before any close; when it is
// refused, the step between the slashes is empty and the row count reads 0.
TEST_F(FrameMembers, SelectionRowsFailureBeforeTheCloseLogsAnEmptyStep) {
  answer("Selectioninfo( 3)", "2");
  answer("Selectioninfo( 2)", "Query3");
  answer("Selectioninfo( 1)", "States");
  failDo("Select * from selection into ~vqtemp noselect", "refused");
  EXPECT_EQ(props->SelectionRows(), 0);
  EXPECT_EQ(logTexts(), Strings{"Error from get SelectionRows refused//Query3"});
}

// SelectionRowid of 2 selects that row of ~vqtemp into ~vqsel and gives 0 when refused;
// SelectionRestore selects every row of the copy and gives an empty Variant.
TEST_F(FrameMembers, SelectionRowidAndRestoreSelectFromTheCopy) {
  failDo("Select * from ~vqtemp where rowid =  2 into ~vqsel", "refused");
  failDo("Select * from ~vqtemp into ~vqsel", "refused");
  const Variant second[] = {Variant(int32_t{2})};
  EXPECT_EQ(props->get("SelectionRowid", second).toLong(), 0);
  EXPECT_TRUE(props->get("SelectionRestore").isEmpty());
  EXPECT_EQ(dos(), (Strings{"Select * from ~vqtemp where rowid =  2 into ~vqsel",
                            "Select * from ~vqtemp into ~vqsel"}));
  EXPECT_EQ(logTexts(), (Strings{"Error from get SelectionRowid refused",
                                 "Error from get SelectionRestore refused"}));
}

}  // namespace
}  // namespace tessaly::testing
