// The symbol catalog and the custom symbols on the docked window beside the simulated MapInfo:
// the class table made on first use, the expansion of class rows into catalog rows (the
// default edge cases and rows added by hand), a click on a catalog cell applied to the selected
// points, the preview of the one selected point, and the custom-symbol folder asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "platform/automation/variant.h"
#include "core/state.h"
#include "platform/controls/control.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/input.h"
#include "platform/controls/label.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "shown_window_test.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using platform::controls::Control;
using platform::controls::Label;
using platform::controls::PictureBox;
using SymStrings = std::vector<std::string>;

const fs::path kSampleSymbols = fs::path(TESSALY_SAMPLE_DIR) / "CUSTSYMB";

std::string chr(int code) {
  return platform::ansiToUtf8(static_cast<unsigned char>(code));
}

// A class row of vqSymClass.
struct ClassRow {
  std::string font, group;
  int rng1 = 0, rng2 = 0;
  SymStrings entries;
};

class SymbolCatalogTest : public ShownWindowTest {
 protected:
  void TearDown() override {
    if (VQInfo().loaded()) VQInfo().unload();
    ShownWindowTest::TearDown();
  }
  static void answer(const std::string& text, const std::string& prompt = {}) {
    platform::os::scriptedDialogs().answer(text, prompt);
  }
  // The class table as the user left it: these rows, closed.
  void writeClasses(const std::vector<ClassRow>& rows) {
    session().doStatements(
        "Create Table \"vqSymClass\" (Symfont Char(31), Symgroup Char(31), SymRng1 Smallint, "
        "SymRng2 Smallint, SLst1 char(20), SLst2 char(20), SLst3 char(20), SLst4 char(20), SLst5 "
        "char(20), SLst6 char(20), SLst7 char(20), SLst8 char(20), SLst9 char(20), SLst10 "
        "char(20), SLst11 char(20), SLst12 char(20), SLst13 char(20), SLst14 char(20), SLst15 "
        "char(20), SLst16 char(20)) File \"" + (folder() / "vqSymClass.tab").string() + "\"");
    for (const ClassRow& r : rows) {
      std::string values = literal(r.font) + "," + literal(r.group) + "," +
                           std::to_string(r.rng1) + "," + std::to_string(r.rng2);
      for (size_t i = 0; i < 16; ++i)
        values += "," + literal(i < r.entries.size() ? r.entries[i] : std::string());
      session().doStatements("Insert Into vqSymClass Values (" + values + ")");
    }
    session().doStatements("Commit Table vqSymClass");
    session().doStatements("Close Table vqSymClass");
  }
  static std::string literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  }
  // Opens the catalog; on first use the user closes the information window, whose page comes
  // back.
  std::string openCatalog(bool firstUse) {
    std::string page;
    if (firstUse)
      thenUser("the user reads the symbol catalog page", [&page] {
        page = fs::path(VQInfo().control<platform::controls::RichTextBox>("RichTextBox1").fileName())
                   .filename()
                   .string();
        Control& exit = VQInfo().control<Control>("Exit");
        platform::controls::input::click(exit, exit.width() / 2, exit.height() / 2);
      });
    tv1_dblclickOnSymcat();
    return page;
  }
  void tv1_dblclickOnSymcat() {
    auto& tv = window().control<platform::controls::TreeView>("TV1");
    tv.setSelectedItem(&tv.nodes().item(platform::Variant("Symcat")));
    tv1_dblclick();
  }
  // The catalog's rows: group, then the sixteen symbols, as ~vqSymCat holds them.
  std::vector<SymStrings> catalogRows() {
    std::vector<SymStrings> rows;
    const int n = std::stoi(session().eval("TableInfo(~vqSymCat, 8)"));
    for (int i = 1; i <= n; ++i) {
      session().doStatements("Fetch rec " + std::to_string(i) + " from ~vqSymCat");
      SymStrings row{session().eval("~vqSymCat.Symgroup")};
      for (int c = 1; c <= 16; ++c) row.push_back(session().eval("~vqSymCat.Sym" + std::to_string(c)));
      rows.push_back(std::move(row));
    }
    return rows;
  }
  int32_t gridRowOf(const std::string& group) {
    for (int32_t r = 1; r < grid().rows(); ++r)
      if (grid().textMatrix(r, 2) == group) return r;
    ADD_FAILURE() << group << " is no catalog row";
    return 0;
  }
  // The user clicks the catalog cell of `group` in column `col`.
  void clickCell(const std::string& group, int16_t col) {
    state.gClickedLayer = gridRowOf(group);
    state.gEditCol = col;
    UpdateSelectedSyms();
  }
  // A table Pts of points with these symbol clauses and a last row holding a line.
  void pointsAndALine(const SymStrings& clauses) {
    session().doStatements("Create Table Pts (Name Char(10)) File \"" + (folder() / "Pts.tab").string() + "\"");
    session().doStatements("Create Map For Pts CoordSys Earth Projection 1, 104");
    session().doStatements("Dim v As Object");
    double x = 140;
    for (const std::string& clause : clauses) {
      session().doStatements("Create Point Into Variable v (" + std::to_string(x += 2) + ",-34) " + clause);
      session().doStatements("Insert Into Pts (Name, Obj) Values (\"p\", v)");
    }
    session().doStatements("Create Line Into Variable v (140,-30) (150,-30) Pen (2,2,0)");
    session().doStatements("Insert Into Pts (Name, Obj) Values (\"line\", v)");
    session().doStatements("Commit Table Pts");
  }
  // The catalog opened over the sample symbols and Pts of a font symbol, a MapInfo 3.0 symbol and
  // a bitmap symbol beside a line; the style clauses of Pts' rows as they then are.
  SymStrings catalogOverThreePoints() {
    state.gCustSymDir = kSampleSymbols.string();
    openCatalog(true);
    pointsAndALine({"Symbol (70,255,14,\"MapInfo Arrows\",1,30)", "Symbol (35,16711680,12)",
                    "Symbol (\"Pin2-32.bmp\",0,18,0)"});
    return styles();
  }
  // The style clause of each row of Pts.
  SymStrings styles() {
    SymStrings out;
    const int n = std::stoi(session().eval("TableInfo(Pts, 8)"));
    for (int i = 1; i <= n; ++i) {
      session().doStatements("Fetch rec " + std::to_string(i) + " from Pts");
      out.push_back(session().eval("ObjectInfo(Pts.obj, 2)"));
    }
    return out;
  }
  Label& previewLabel(const char* name) { return window().control<Label>(name); }
  PictureBox& symPic() { return window().control<PictureBox>("SymPic"); }
};

TEST_F(SymbolCatalogTest, FirstOpeningMakesTheClassTableAndOpensTheInformationWindowOnce) {
  whileShown([&] {
    state.gCustSymDir = kSampleSymbols.string();
    size_t from = programDos().size();
    EXPECT_EQ(openCatalog(true), "orvane_symcat.rtf");
    EXPECT_TRUE(fs::exists(folder() / "vqSymClass.tab"));
    SymStrings inserts;
    std::string create;
    for (const std::string& d : dosSince(from)) {
      if (d.starts_with("Insert into vqSymClass")) inserts.push_back(d);
      if (d.starts_with("Create Table \"vqSymClass\"")) create = d;
    }
    EXPECT_EQ(create,
              "Create Table \"vqSymClass\" (Symfont Char(31), Symgroup Char(31), SymRng1 Smallint, "
              "SymRng2 Smallint,  SLst1 char(20), SLst2 char(20), SLst3 char(20), SLst4 char(20), "
              "SLst5 char(20), SLst6 char(20), SLst7 char(20), SLst8 char(20),  SLst9 char(20), "
              "SLst10 char(20), SLst11 char(20), SLst12 char(20), SLst13 char(20), SLst14 "
              "char(20), SLst15 char(20), SLst16 char(20))  File \"" +
                  (folder() / "vqSymClass.tab").string() + "\"");
    ASSERT_EQ(inserts.size(), 45u);
    const std::string head =
        "Insert into vqSymClass (SymFont, SymGroup, SymRng1, SymRng2, slst1, slst2, slst3, slst4, "
        "slst5, slst6, slst7, slst8, slst9, slst10, slst11, slst12, slst13, slst14, slst15, "
        "slst16)  Values (";
    EXPECT_EQ(inserts[0], head +
                              "\"Custom Symbols\", \"Transport1\", 0, 0,\"ambu1-32.bmp\",\"car1-32.bmp\","
                              "\"fire1-32.bmp\",\"poli1-32.bmp\",\"taxi1-32.bmp\",\"truc1-32.bmp\","
                              "\"truc2-32.bmp\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\")");
    EXPECT_EQ(inserts[7], head +
                              "\"MapInfo Arrows\", \"Arrows\", 33, 42,\"\",\"\",\"\",\"\",\"\",\"\","
                              "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\")");
    EXPECT_EQ(session().eval("TableInfo(vqSymClass, 8)"), "45");
    EXPECT_EQ(catalogRows().size(), 46u);
    EXPECT_EQ(grid().rows(), 47);
    EXPECT_EQ(state.gBrowseTable, "~vqSymCat");
    EXPECT_EQ(companionMessages().back(), "selhandler on");

    // Opened again: the class table as it stands, no information window.
    from = programDos().size();
    EXPECT_EQ(openCatalog(false), "");
    for (const std::string& d : dosSince(from)) EXPECT_FALSE(d.starts_with("Create Table \"vqSymClass\"")) << d;
    EXPECT_EQ(catalogRows().size(), 46u);
  });
}

TEST_F(SymbolCatalogTest, ClassRowsExpandIntoCatalogRows) {
  const auto codes = [](int from, int to) {
    SymStrings v;
    for (int c = from; c <= to; ++c) v.push_back(chr(c));
    while (v.size() % 16) v.push_back("0");
    return v;
  };
  struct Case {
    ClassRow row;
    std::vector<SymStrings> expected;  // group, then the sixteen symbols
  };
  const auto row = [](std::string group, SymStrings symbols) {
    symbols.resize(16, "0");
    symbols.insert(symbols.begin(), std::move(group));
    return symbols;
  };
  const SymStrings oil = codes(33, 51);
  const SymStrings all = codes(32, 255);
  std::vector<SymStrings> wide;
  for (size_t k = 0; k < all.size(); k += 16)
    wide.push_back(row("Wide", SymStrings(all.begin() + static_cast<std::ptrdiff_t>(k),
                                          all.begin() + static_cast<std::ptrdiff_t>(k + 16))));
  const std::vector<Case> cases = {
      {{"MapInfo Oil&Gas", "OilGas1", 33, 51, {}},
       {row("OilGas1", SymStrings(oil.begin(), oil.begin() + 16)),
        row("OilGas1", SymStrings(oil.begin() + 16, oil.end()))}},
      {{"MapInfo Cartographic", "Carto6", 113, 113, {}}, {row("Carto6", {chr(113)})}},
      {{"MapInfo Miscellaneous", "SitesHaz", 0, 0, {"76", "105"}},
       {row("SitesHaz", {chr(76), chr(105)})}},
      {{"Custom Symbols", "Mixed", 0, 0, {"car1-32.bmp", "0", "", "Pin1-32.bmp"}},
       {row("Mixed", {"car1-32.bmp", "0", "0", "Pin1-32.bmp"})}},
      // A list is one row whatever its bounds.
      {{"MapInfo Symbols", "Low", 0, 40, {"65"}}, {row("Low", {chr(65)})}},
      {{"MapInfo Symbols", "High", 40, 0, {"66"}}, {row("High", {chr(66)})}},
      // Val's number; outside a symbol font's 32-255 the cell stays empty.
      {{"MapInfo Symbols", "Odd", 0, 0, {"12abc", "1),(2", "300", "-5", "67", "32", "255"}},
       {row("Odd", {"0", "0", "0", "0", chr(67), chr(32), chr(255)})}},
      // Names with quotes stay whole; a long bitmap name is cut to the column's 15.
      {{"My \"Font\"", "Gr\"oup", 0, 0, {"abcdefghijklmnopq.bmp"}},
       {row("Gr\"oup", {"abcdefghijklmno"})}},
      {{"MapInfo Weather", "", 0, 0, {"68"}}, {row("MapInfo Weather1", {chr(68)})}},
      // Ranges reaching beyond a symbol font's codes are cut to 32-255.
      {{"MapInfo Symbols", "Wide", -32768, 32767, {}}, wide},
      {{"MapInfo Symbols", "Lowish", 20, 40, {}}, {row("Lowish", codes(32, 40))}},
      {{"MapInfo Symbols", "Above", 300, 400, {}}, {}},
  };
  std::vector<ClassRow> classes;
  std::vector<SymStrings> expected;
  for (const Case& c : cases) {
    classes.push_back(c.row);
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  }
  // A whole font without a name: six rows of codes 32-127 named after the font.
  classes.push_back({"MapInfo Shields", "", 0, 0, {}});
  const SymStrings whole = codes(32, 127);
  for (int k = 0; k < 6; ++k)
    expected.push_back(row("MapInfo Shields" + std::to_string(k + 1),
                           SymStrings(whole.begin() + 16 * k, whole.begin() + 16 * k + 16)));
  whileShown([&] {
    state.gCustSymDir = kSampleSymbols.string();
    writeClasses(classes);
    openCatalog(false);
    std::vector<SymStrings> rows = catalogRows();
    // A blank is read back trimmed.
    for (SymStrings& r : expected)
      for (std::string& symbol : r)
        if (symbol == chr(32)) symbol.clear();
    EXPECT_EQ(rows, expected);
    // One line for each class row that reaches beyond a symbol font's codes.
    SymStrings told;
    for (const std::string& line : logLines())
      if (line.starts_with("\"expand symbols")) told.push_back(line);
    EXPECT_EQ(told,
              (SymStrings{
                  "\"expand symbols: class row 7 (Odd) lists codes a symbol font does not have "
                  "(12abc, 1),(2, 300, -5); a symbol font has 32 to 255, their cells stay empty\"",
                  "\"expand symbols: class row 10 (Wide) has the codes -32768 to 32767; a symbol "
                  "font has 32 to 255, the codes 32 to 255 are shown\"",
                  "\"expand symbols: class row 11 (Lowish) has the codes 20 to 40; a symbol font "
                  "has 32 to 255, the codes 32 to 40 are shown\"",
                  "\"expand symbols: class row 12 (Above) has the codes 300 to 400; a symbol font "
                  "has 32 to 255, none of them is shown\"",
              }));
    EXPECT_EQ(grid().textMatrix(gridRowOf("Gr\"oup"), 1), "My \"Font\"");
  });
}

// A class table MapInfo cannot read, or a program folder where it cannot be written: the log
// says so, and the grid keeps the map's rows greyed (the double-click saved the map and let its
// window go), without "selhandler on"; a click on the greyed rows reaches no window.
TEST_F(SymbolCatalogTest, AClassTableThatCannotBeMadeOrReadGreysTheMapsGrid) {
  struct Case {
    const char* what;
    bool garbage;  // else the Create Table is refused
  } cases[] = {{"unreadable", true}, {"not writable", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    whileShown([&] {
      if (c.garbage) writeBytes(folder() / "vqSymClass.tab", "not a table\n");
      else
        session().injections().fail(standins::mapinfo::Channel::Do,
                                    standins::mapinfo::Injections::Match::Prefix,
                                    "Create Table \"vqSymClass\"", 1234, "Injected.",
                                    standins::mapinfo::Injections::kAlways);
      const size_t told = companionMessages().size();
      const std::string browsed = state.gBrowseTable;
      const int16_t kind = state.gGridKind;
      openCatalog(false);
      session().injections().clear();
      EXPECT_EQ(state.gBrowseTable, browsed);
      EXPECT_EQ(state.gGridKind, kind);
      const SymStrings told2 = companionMessages();
      EXPECT_EQ(std::count(told2.begin() + static_cast<std::ptrdiff_t>(told), told2.end(),
                           "selhandler on"),
                0);
      bool logged = false;
      for (const std::string& line : logLines()) logged = logged || line.starts_with("\"Opensymcat ");
      EXPECT_TRUE(logged);
      EXPECT_TRUE(session().progressBars());
      EXPECT_FALSE(grid().enabled());
      platform::controls::input::reset();
      platform::controls::input::click(grid(), xOf(3), yOf(2));
      for (const std::string& line : logLines())
        EXPECT_EQ(line.find("does not exist"), std::string::npos) << line;
    });
    TearDown();
    SetUp();
  }
}

TEST(SymbolClauseTest, ClausesBecomeTheNewSymbolsExpression) {
  struct Case {
    const char *clause, *font, *code, *expression;
  } cases[] = {
      {"Symbol (35,16711680,12)", "", "", "MakeSymbol ( 35,16711680,12)"},
      {"Symbol (35,16711680,12)", "", "40", "MakeSymbol ( 40,16711680,12)"},
      {"Symbol (35,0,12)", "Custom Symbols", "Pin1-32.bmp",
       "MakeCustomSymbol ( \"Pin1-32.bmp\",0,12,0)"},
      {"Symbol (\"Pin1-32.bmp\",255,18,3)", "", "", "MakeCustomSymbol ( \"Pin1-32.bmp\",255,18,3)"},
      {"Symbol (\"Pin1-32.bmp\",255,18,3)", "CUSTOM SYMBOLS", "", "MakeCustomSymbol ( \"Pin1-32.bmp\",255,18,0)"},
      {"Symbol (\"Pin1-32.bmp\",255,18,3)", "MapInfo Symbols", "65",
       "MakeFontSymbol ( 65,255,18,\"MapInfo Symbols\",0,0)"},
      {"Symbol (70,255,14,\"MapInfo Arrows\",1,30)", "MapInfo Symbols", "65",
       "MakeFontSymbol ( 65,255,14,\"MapInfo Symbols\",1,30)"},
      {"Symbol (70,255,14,\"A, \"\"quoted\"\" font\",1,30)  ", "", "",
       "MakeFontSymbol ( 70,255,14,\"A, \"\"quoted\"\" font\",1,30)"},
      {"", "MapInfo Symbols", "65", "MakeSymbol(32, 0, 12)"},
      {"Symbol (35,\"); Drop\",12)", "", "", "MakeSymbol(32, 0, 12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clause);
    EXPECT_EQ(setsymbol(c.clause, c.font, c.code), c.expression);
  }
}

TEST(SymbolClauseTest, PreviewReadsTheClausesFields) {
  struct Case {
    const char* clause;
    SymStrings fields;  // shape, colour, size, font, style, rotation ("-" left as it was)
  } cases[] = {
      {"Symbol (35,16711680,12)", {"35", "16711680", "12", "-", "-", "-"}},
      {"Symbol (\"Pin1-32.bmp\",0,18,0)", {"Pin1-32.bmp", "0", "18", "custom symbols", "-", "-"}},
      {"Symbol (65,255,14,\"MapInfo Symbols\",1,30)",
       {"65", "255", "14", "MapInfo Symbols", "1", "30"}},
      {"Symbol (65,255,14,\"A, \"\"B\"\"\",1,30)", {"65", "255", "14", "A, \"B\"", "1", "30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clause);
    SymStrings f(6, "-");
    ParseSymbol1(c.clause, f[0], f[1], f[2], f[3], f[4], f[5]);
    EXPECT_EQ(f, c.fields);
  }
  EXPECT_EQ(stripquotes("\"a\"b\""), "ab");
}

TEST_F(SymbolCatalogTest, ACellClickGivesEachSelectedPointTheSymbol) {
  whileShown([&] {
    const SymStrings before = catalogOverThreePoints();
    session().doStatements("Select * From Pts");
    answer("ok", "update the selected symbols");
    size_t from = programDos().size();
    clickCell("Symbols3", 3);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(styles(), (SymStrings{"Symbol (65,255,14,\"MapInfo Symbols\",1,30)",
                                    "Symbol (65,16711680,12,\"MapInfo Symbols\",0,0)",
                                    "Symbol (65,0,18,\"MapInfo Symbols\",0,0)", before[3]}));
    const SymStrings sent = dosSince(from);
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "Alter object tobj Info  2, MakeFontSymbol ( 65,255,14,\"MapInfo Symbols\",1,30)"),
              sent.end());

    // Confirmed: no question any more. A bitmap cell; an empty bitmap cell keeps each point's
    // own bitmap.
    clickCell("Office1", 4);
    EXPECT_EQ(styles(), (SymStrings{"Symbol (\"Pin1-32.bmp\",255,14,0)",
                                    "Symbol (\"Pin1-32.bmp\",16711680,12,0)",
                                    "Symbol (\"Pin1-32.bmp\",0,18,0)", before[3]}));
    clickCell("Office1", 16);
    EXPECT_EQ(styles()[0], "Symbol (\"Pin1-32.bmp\",255,14,0)");
    EXPECT_EQ(messages().size(), 1u);
  });
}

TEST_F(SymbolCatalogTest, ClicksThatChangeNothing) {
  whileShown([&] {
    state.gCustSymDir = kSampleSymbols.string();
    openCatalog(true);
    pointsAndALine({"Symbol (35,16711680,12)"});
    const SymStrings before = styles();
    struct Case {
      const char *what, *select, *group;
      int16_t col;
    } cases[] = {
        {"nothing selected", "", "Symbols3", 3},
        {"an empty font cell", "Select * From Pts", "Symbols3", 10},
        {"the font column", "Select * From Pts", "Symbols3", 1},
        {"the group column", "Select * From Pts", "Symbols3", 2},
        {"only the line", "Select * From Pts Where Name = \"line\"", "Symbols3", 3},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      session().doStatements(*c.select ? c.select : "Select * From Pts Where Name = \"none\"");
      clickCell(c.group, c.col);
      EXPECT_EQ(styles(), before);
      EXPECT_TRUE(messages().empty());
    }
  });
}

TEST_F(SymbolCatalogTest, CancelSkipsThatPointAndAReadOnlyTableReportsTheError) {
  whileShown([&] {
    state.gCustSymDir = kSampleSymbols.string();
    openCatalog(true);
    pointsAndALine({"Symbol (35,0,12)", "Symbol (36,0,12)"});
    session().doStatements("Select * From Pts");
    answer("cancel", "update the selected symbols");
    answer("ok", "update the selected symbols");
    clickCell("Symbols3", 3);
    const SymStrings after = styles();
    EXPECT_EQ(after[0], "Symbol (35,0,12)");
    EXPECT_EQ(after[1], "Symbol (65,0,12,\"MapInfo Symbols\",0,0)");
    EXPECT_EQ(messages().size(), 2u);

    session().doStatements("Set Table Pts ReadOnly");
    session().doStatements("Select * From Pts");
    clickCell("Symbols3", 4);
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_TRUE(messages().back().starts_with("Error Reported (UpdateSelectedSyms)")) << messages().back();
    EXPECT_EQ(styles(), after);
  });
}

// A statement failing on the way through the selected points leaves every point as it was:
// the points changed before it get their own symbols back, and the user is told.
TEST_F(SymbolCatalogTest, AFailureOnTheWayLeavesEveryPointAsItWas) {
  whileShown([&] {
    const SymStrings before = catalogOverThreePoints();
    using standins::mapinfo::Channel;
    using Match = standins::mapinfo::Injections::Match;
    struct Case {
      const char* what;
      Channel channel;
      Match match;
      const char* text;
    } cases[] = {
        {"the second point's update", Channel::Do, Match::Exact,
         "Update ~vqTemp set obj = tobj where rowid =  2"},
        {"the last point's update", Channel::Do, Match::Exact,
         "Update ~vqTemp set obj = tobj where rowid =  3"},
        {"the last point's fetch", Channel::Do, Match::Exact, "Fetch rec  3 from ~vqTemp"},
        {"the second point's new symbol", Channel::Do, Match::Prefix,
         "Alter object tobj Info  2, MakeFontSymbol ( 65,16711680,12"},
    };
    state.gSymConfirmed = true;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      session().doStatements("Select * From Pts");
      const size_t shown = messages().size();
      session().injections().fail(c.channel, c.match, c.text, 1234, "Injected failure.");
      clickCell("Symbols3", 3);
      EXPECT_EQ(styles(), before);
      ASSERT_EQ(messages().size(), shown + 1);
      EXPECT_TRUE(messages().back().starts_with("Error Reported (UpdateSelectedSyms)"))
          << messages().back();
      session().injections().clear();
    }
  });
}

// Codes 128-159 differ between Windows-1252 and Unicode: the cell holds Chr$'s character and
// the click sends its code back.
TEST_F(SymbolCatalogTest, CodesRoundTripFromChrThroughTheCellToTheExpression) {
  const SymStrings codes = {"65", "128", "129", "141", "255"};
  whileShown([&] {
    writeClasses({{"MapInfo Miscellaneous", "Codes", 0, 0, codes}});
    openCatalog(false);
    pointsAndALine({"Symbol (35,0,12)"});
    session().doStatements("Select * From Pts Where Name = \"p\"");
    state.gSymConfirmed = true;
    for (size_t i = 0; i < codes.size(); ++i) {
      SCOPED_TRACE(codes[i]);
      const auto col = static_cast<int16_t>(3 + i);
      EXPECT_EQ(grid().textMatrix(gridRowOf("Codes"), col), chr(std::stoi(codes[i])));
      clickCell("Codes", col);
      EXPECT_EQ(styles()[0], "Symbol (" + codes[i] + ",0,12,\"MapInfo Miscellaneous\",0,0)");
    }
  });
}

TEST_F(SymbolCatalogTest, ThePreviewShowsTheOneSelectedPointsSymbol) {
  whileShown([&] {
    state.gCustSymDir = kSampleSymbols.string();
    openCatalog(true);
    pointsAndALine({"Symbol (65,255,14,\"MapInfo Symbols\",0,0)", "Symbol (\"Pin1-32.bmp\",0,18,0)",
                    "Symbol (35,16711680,12)"});
    session().doStatements("Select * From Pts Where RowID = 1");
    ShowSym();
    EXPECT_TRUE(previewLabel("SymPicL").visible());
    EXPECT_EQ(previewLabel("SymPicL").caption(), "A");
    EXPECT_EQ(previewLabel("SymPicL").fontName(), "MapInfo Symbols");
    EXPECT_EQ(previewLabel("SymPicL1").caption(), "MapInfo Symbols");
    EXPECT_TRUE(symPic().visible());
    EXPECT_FALSE(symPic().picture());

    session().doStatements("Select * From Pts Where RowID = 2");
    ShowSym();
    ASSERT_TRUE(symPic().picture());
    EXPECT_EQ(fs::path(symPic().picture()->source).filename(), "Pin1-32.bmp");
    EXPECT_FALSE(previewLabel("SymPicL").visible());

    // A MapInfo 3.0 symbol: its shape as MapInfo draws it, no character or font name.
    session().doStatements("Select * From Pts Where RowID = 3");
    ShowSym();
    ASSERT_TRUE(symPic().picture());
    EXPECT_NE(fs::path(symPic().picture()->source).filename(), "Pin1-32.bmp");
    EXPECT_FALSE(previewLabel("SymPicL").visible());
    EXPECT_FALSE(previewLabel("SymPicL1").visible());

    // Two points: the preview as it was.
    const platform::Picture shown = symPic().picture();
    session().doStatements("Select * From Pts Where RowID < 3");
    ShowSym();
    EXPECT_EQ(symPic().picture(), shown);
    EXPECT_TRUE(messages().empty());

    // A point MapInfo refuses to fetch: a box tells the error, and the preview stays.
    session().doStatements("Select * From Pts Where RowID = 1");
    session().injections().fail(standins::mapinfo::Channel::Do,
                                standins::mapinfo::Injections::Match::Prefix, "Fetch rec", 1234,
                                "Injected refusal");
    answer("ok", "Error Reported (ShowSym)");
    ShowSym();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].starts_with("Error Reported (ShowSym)")) << messages()[0];
    EXPECT_NE(messages()[0].find("Injected refusal"), std::string::npos) << messages()[0];
    EXPECT_EQ(symPic().picture(), shown);
  });
}

// A bitmap missing from the stored folder: asked once an opening; a pick of a folder holding
// it is stored (record 11), a cancel keeps the stored folder.
class MissingBitmapTest : public SymbolCatalogTest {
 protected:
  void openWithout(bool pick) {
    whileShown([&] {
      const std::string nowhere = (folder() / "nowhere").string();
      state.gCustSymDir = nowhere;
      writeClasses({{"Custom Symbols", "Pins", 0, 0, {"Pin1-32.bmp", "Pin2-32.bmp"}}});
      answer("ok", "CUSTSYMB");
      answer(pick ? (kSampleSymbols / "Pin1-32.bmp").string() : "cancel",
             "Locate CUSTSYMB directory");
      openCatalog(false);
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0], "Please indicate path to MapInfo CUSTSYMB directory and Pin1-32.bmp");
      EXPECT_EQ(platform::trim(grid().textMatrix(gridRowOf("Pins"), 4)), "Pin2-32.bmp");
      EXPECT_EQ(state.gCustSymDir, pick ? kSampleSymbols.string() : nowhere);
      EXPECT_EQ(readBytes(prefsPath()).find(kSampleSymbols.string()) != std::string::npos, pick);
      // The preview of a point whose bitmap is missing asks no more in this opening.
      pointsAndALine({"Symbol (\"Pin3-32.bmp\",0,18,0)"});
      session().doStatements("Select * From Pts Where RowID = 1");
      ShowSym();
      EXPECT_EQ(messages().size(), 1u);
      EXPECT_EQ(symPic().picture() != nullptr, pick);
    });
  }
};

TEST_F(MissingBitmapTest, APickOfAFolderHoldingItIsStored) {
  openWithout(true);
}

TEST_F(MissingBitmapTest, ACancelKeepsTheStoredFolderAndTheNames) {
  openWithout(false);
}

// A folder the preferences file cannot keep as it is (a name outside its code page, a path
// longer than its record) is refused with the reason when picked, never stored changed: the
// stored folder stays, and the cells show their names as after a cancel.
class UnkeepableFolderTest : public SymbolCatalogTest {
 protected:
  void pick(const std::string& folderName, const std::string& reason) {
    whileShown([&] {
      const std::string nowhere = (folder() / "nowhere").string();
      state.gCustSymDir = nowhere;
      const std::filesystem::path picked = folder() / folderName;
      std::filesystem::create_directories(picked);
      std::filesystem::copy_file(kSampleSymbols / "Pin1-32.bmp", picked / "Pin1-32.bmp");
      writeClasses({{"Custom Symbols", "Pins", 0, 0, {"Pin1-32.bmp", "Pin2-32.bmp"}}});
      answer("ok", "CUSTSYMB");
      answer((picked / "Pin1-32.bmp").string(), "Locate CUSTSYMB directory");
      answer("ok", "cannot be kept");
      openCatalog(false);
      ASSERT_EQ(messages().size(), 2u);
      EXPECT_NE(messages()[1].find(reason), std::string::npos) << messages()[1];
      EXPECT_EQ(state.gCustSymDir, nowhere);
      EXPECT_NE(readBytes(prefsPath()).find(nowhere), std::string::npos);
      EXPECT_EQ(platform::trim(grid().textMatrix(gridRowOf("Pins"), 4)), "Pin2-32.bmp");
    });
  }
};

TEST_F(UnkeepableFolderTest, ANameOutsideTheFilesCodePage) {
  pick("Символы", "which the file's code page (Windows-1252) has no character for");
}

TEST_F(UnkeepableFolderTest, APathLongerThanTheRecord) {
  pick(std::string(240, 'p'), "characters long, and the file holds");
}

}  // namespace
}  // namespace tessaly::testing
