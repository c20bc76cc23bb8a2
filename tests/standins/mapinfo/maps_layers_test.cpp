// Map layers through the program's own texts: every Set Map Layer and Label clause seen through
// LayerInfo, the forms without their final word refused with the layer unchanged, one editable
// layer per map, label positions, LayerInfo's defaults and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps_fixture.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {
namespace {

using testing_support::MapsTest;

// The program's prefix: window 4101, layer 2 (Roads), numbers in its signed form.
constexpr const char* kLayer2 = "set map window  4101 Layer  2";

// Builds the LayerInfo call with the program's own spacing and evaluates it in the session, so
// every answer comes back as text. The window is fixed at 4101, which holds only for maps opened
// by startWithMap.
std::string layerInfo(Session& s, int32_t layer, int32_t code) {
  return s.eval("LayerInfo( 4101, " + std::to_string(layer) + ", " + std::to_string(code) + ")");
}

// Every LayerInfo code of a layer, for "nothing changed".
std::vector<std::string> snapshot(Session& s, int32_t layer) {
  std::vector<std::string> out;
  // Codes 1 to 33 are the whole range LayerInfo takes (34 is refused below), so two equal
  // snapshots mean that no setting of the layer changed.
  for (int32_t code = 1; code <= 33; ++code) out.push_back(layerInfo(s, layer, code));
  return out;
}

// One row of kClauses: the clause appended to kLayer2, the LayerInfo code that shows its effect,
// and the text that code must answer right after the clause ran.
struct ClauseCase {
  const char* clause;  // after the prefix
  int32_t code;
  const char* answer;
};

// Each clause the program sends, with the LayerInfo code that shows it. Applied in order to
// the same layer, each checked right after it ran.
const ClauseCase kClauses[] = {
    {" Display Off", 9, "0"},
    {" Display Graphic", 9, "1"},
    {" Display Global Global Brush (2,16711680,16777215)", 12, "Brush (2,16711680,16777215)"},
    {" Display Graphic", 9, "1"},
    {" Display Global Global Line (2,3,255)", 10, "Pen (2,3,255)"},
    {" Display Global Global Line (2,3,255)", 9, "2"},
    {" Display Global Global Pen (3,2,65280)", 11, "Pen (3,2,65280)"},
    {" Display Graphic", 10, "Pen (2,3,255)"},  // the stored global styles stay
    {" Display Global ", 9, "2"},
    {" Selectable Off", 3, "F"},
    {" Selectable On", 3, "T"},
    {" Nodes On", 22, "T"},
    {" Nodes Off", 22, "F"},
    {" Arrows On", 21, "T"},
    {" Arrows Off", 21, "F"},
    {" Centroids On", 23, "T"},
    {" Centroids Off", 23, "F"},
    {" Label Auto On", 28, "T"},
    {" Label Auto Off", 28, "F"},
    {" Editable On", 2, "T"},
    {" Editable Off", 2, "F"},
    {" Zoom ( 5, 20) On", 4, "T"},
    {" Zoom ( 5, 20) On", 5, "5"},
    {" Zoom ( 5, 20) On", 6, "20"},
    {" Zoom ( 5, 20) Off", 4, "F"},
    {" Label Font (\"Arial\",1,10,255)", 18, "Font (\"Arial\",1,10,255)"},
    {" Label Font(\"TimesNewRoman\",0,9,0)", 18, "Font (\"TimesNewRoman\",0,9,0)"},
    {" Label with Name", 15, "Name"},
    {" Label with Proper$(Name)+\" \"+Str$(Length)  ", 15, "Proper$(Name)+\" \"+Str$(Length)"},
    {" Label Duplicates Off", 30, "F"},
    {" Label Duplicates On", 30, "T"},
    {" Label Max  50", 32, "50"},
    {" Label Visibility Zoom(  0, 1000)", 25, "2"},
    {" Label Visibility Zoom(  0, 1000)", 27, "1000"},
    {" Label Visibility Off", 25, "1"},
    {" Label Visibility On", 25, "3"},
    {" Label Line Arrow", 16, "2"},
    {" Label Line Simple", 16, "1"},
    {" Label Line None", 16, "0"},
    {" Label Offset  4", 31, "4"},
    {" Label Overlap On", 29, "T"},
    {" Label Overlap Off", 29, "F"},
    {" Label Parallel On", 19, "T"},
    {" Label Parallel Off", 19, "F"},
    {" Label PartialSegments On", 33, "T"},
    {" Label PartialSegments Off", 33, "F"},
    {" Label Position Below Right", 20, "8"},
};

TEST_F(MapsTest, EachLayerClauseOfTheProgramShowsThroughLayerInfo) {
  Session& s = startWithMap();
  // Every row runs on the same session, so the table's order matters. For example, the second "
  // Display Graphic" row reads code 10 and expects the Pen set by the earlier " Display Global
  // Global Line" row. The later " Pen (3,2,65280)" went to code 11 and left code 10 alone.
  for (const ClauseCase& c : kClauses) {
    SCOPED_TRACE(c.clause);
    // Each statement is the prefix plus the clause, for example "set map window  4101 Layer  2
    // Nodes On".
    s.doStatements(std::string(kLayer2) + c.clause);
    EXPECT_EQ(layerInfo(s, 2, c.code), c.answer);
  }
}

TEST_F(MapsTest, ClausesWithoutTheirFinalWordFailAndChangeNothing) {
  Session& s = startWithMap();
  // The position and offset are set away from their defaults first. A failing clause that reset
  // the layer would then show as a difference from this snapshot.
  s.doStatements(std::string(kLayer2) + " Label Position Above Left Label Offset 7");
  const std::vector<std::string> before = snapshot(s, 2);
  // Each entry is a clause with its final word cut off. The last two entries put an incomplete
  // clause after a complete one (" Selectable On Label Line") or repeat a keyword without its
  // style, so the complete part must not apply either.
  const char* const clauses[] = {
      " Display ",
      " Selectable ",
      " Nodes ",
      " Arrows ",
      " Centroids ",
      " Label Auto ",
      " Editable ",
      " Zoom ( 5, 20) ",
      " Label Font",
      " Label with",
      " Label Duplicates",
      " Label Max",
      " Label Visibility",
      " Label Line",
      " Label Offset",
      " Label Overlap",
      " Label Parallel",
      " Label PartialSegments",
      " Label Position",
      " Label",
      " Display Global Global",
      " Selectable On Label Line",
  };
  for (const char* clause : clauses) {
    SCOPED_TRACE(clause);
    // A statement that returns counts as a failure. Only a platform::Error numbered
    // errors::kSyntax passes, and any other exception escapes and fails the test.
    try {
      s.doStatements(std::string(kLayer2) + clause);
      ADD_FAILURE() << "ran";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), errors::kSyntax) << e.text();
    }
    // The check runs after every attempt, so each refusal is shown to leave all 33 codes as they
    // were.
    EXPECT_EQ(snapshot(s, 2), before);
  }
}

TEST_F(MapsTest, LabelPositionWordsGiveTheirCodesInAnyOrder) {
  Session& s = startWithMap();
  // Each pair is a Label Position wording and its code 20. A single word stands for itself beside
  // Center, and either word order gives the same code: "Right Below" and "Below Right" both give
  // 8, "Above" and "Above Center" both give 2.
  const std::pair<const char*, const char*> cases[] = {
      {"Center", "0"},      {"Above Left", "1"},   {"Center Above", "2"}, {"Above Right", "3"},
      {"Center Left", "4"}, {"Center Right", "5"}, {"Below Left", "6"},   {"Center Below", "7"},
      {"Below Right", "8"}, {"Above", "2"},        {"Left", "4"},         {"Right Below", "8"},
      {"Above Center", "2"}};
  for (const auto& [words, code] : cases) {
    s.doStatements(std::string(kLayer2) + " Label Position " + words);
    EXPECT_EQ(layerInfo(s, 2, 20), code) << words;
  }
}

TEST_F(MapsTest, OneEditableLayerPerMapAndEditableImpliesSelectable) {
  Session& s = startWithMap();
  // MapperInfo code 10 is the number of the map's editable layer, and 0 is the cosmetic layer.
  EXPECT_EQ(s.eval("MapperInfo( 4101, 10)"), "0");  // the cosmetic layer
  s.doStatements("set map window  4101 layer 1 selectable off");
  s.doStatements("set map window  4101 layer 1 editable on");
  // Editable On turns Selectable back on even though the line before turned it off. It also takes
  // editing away from the cosmetic layer, as the next check shows.
  EXPECT_EQ(layerInfo(s, 1, 3), "T");
  EXPECT_EQ(layerInfo(s, 0, 2), "F");
  EXPECT_EQ(s.eval("MapperInfo( 4101, 10)"), "1");
  s.doStatements(std::string(kLayer2) + " Editable On");
  // Only one layer can be editable, so making layer 2 editable clears layer 1.
  EXPECT_EQ(layerInfo(s, 1, 2), "F");
  EXPECT_EQ(s.eval("MapperInfo( 4101, 10)"), "2");
  s.doStatements(std::string(kLayer2) + " Editable Off");
  // Turning off the editable layer leaves no editable layer at all (-1). Editing does not fall
  // back to the cosmetic layer.
  EXPECT_EQ(s.eval("MapperInfo( 4101, 10)"), "-1");
}

TEST_F(MapsTest, SeveralLayerGroupsInOneStatementAndLabelGroupsEndAtTheLayersZoom) {
  Session& s = startWithMap();
  // One statement holds three Layer groups. Layer 1's label group "Label Visibility Zoom (0, 50)
  // Units \"km\"" ends where the layer's own "Zoom (1, 2) ... On" begins, so the second zoom sets
  // codes 4 to 6 and not the label range.
  s.doStatements(
      "Set Map Window 4101 Layer 1 Display Off Label Visibility Zoom (0, 50) Units \"km\" "
      "Zoom (1, 2) Units \"km\" On Layer \"States\" Selectable Off Layer Roads Nodes On");
  EXPECT_EQ(layerInfo(s, 1, 9), "0");
  EXPECT_EQ(layerInfo(s, 1, 25), "2");
  // The range was given in km and is read in the session's default miles: 50 km / 1.609344 ≈
  // 31.07.
  EXPECT_NEAR(std::stod(layerInfo(s, 1, 27)), 50 / 1.609344, 1e-9);
  EXPECT_EQ(layerInfo(s, 1, 4), "T");
  // A zoom maximum of 2 km reads back as 2 / 1.609344 ≈ 1.243 miles.
  EXPECT_NEAR(std::stod(layerInfo(s, 1, 6)), 2 / 1.609344, 1e-9);
  EXPECT_EQ(layerInfo(s, 3, 3), "F");
  EXPECT_EQ(layerInfo(s, 2, 22), "T");
  // Without Window: the front map window.
  s.doStatements("Set Map Layer 1 Display Global Global Brush (2,255,0)");
  EXPECT_EQ(layerInfo(s, 1, 12), "Brush (2,255,0)");
}

TEST_F(MapsTest, AFailingGroupLeavesTheWholeStatementUndone) {
  Session& s = startWithMap();
  const std::vector<std::string> before = snapshot(s, 1);
  // The first group (layer 1 Display Off) is valid, but the second group fails on an unknown
  // field. The check on the snapshot afterwards shows that the first group was not kept either.
  EXPECT_EQ(doError("Set Map Window 4101 Layer 1 Display Off Layer 2 Label With Nosuch"),
            "Variable or Field Nosuch not defined.");
  EXPECT_EQ(snapshot(s, 1), before);
  EXPECT_EQ(doError("Set Map Window 4101 Layer 1 Display Off Layer 9 Display Off"),
            "Invalid layer 9 for window 4101.");
  // 201 is refused for Label Offset, while 4 and 7 are accepted above.
  EXPECT_EQ(doError(std::string(kLayer2) + " Label Offset 201"),
            "Label Offset 201 is out of range.");
  // Display Value applies only to thematic layers, and layer 2 (Roads) is a plain table layer.
  EXPECT_EQ(doError(std::string(kLayer2) + " Display Value"), "Layer 2 is not a thematic layer.");
  EXPECT_EQ(snapshot(s, 1), before);
}

TEST_F(MapsTest, LayerInfoAnswersItsDefaults) {
  Session& s = startWithMap();
  // 1e7 m in miles, about 6213.7, is the default upper bound for codes 6 and 27. It is formatted
  // by Value::text so it matches how eval renders numbers.
  const std::string tenThousandKm = Value(1e7 / 1609.344).text();
  // The entry at index k-1 is the answer to code k. For example, index 7 is code 8, the path of
  // Roads.tab in the sample folder.
  const std::vector<std::string> roads = {"Roads",
                                          "F",
                                          "T",
                                          "F",
                                          "0",
                                          tenThousandKm,
                                          "F",
                                          path("Roads.tab"),
                                          "1",
                                          "Pen (1,2,0)",
                                          "Pen (1,2,0)",
                                          "Brush (2,16777215,16777215)",
                                          "Symbol (35,0,12)",
                                          "Font (\"Arial\",0,9,0)",
                                          "Name",
                                          "0",
                                          "F",
                                          "Font (\"Arial\",0,9,0)",
                                          "F",
                                          "0",
                                          "F",
                                          "F",
                                          "F",
                                          "0",
                                          "3",
                                          "0",
                                          tenThousandKm,
                                          "F",
                                          "F",
                                          "T",
                                          "2",
                                          "2147483647",
                                          "F"};
  EXPECT_EQ(snapshot(s, 2), roads);
  // The cosmetic layer is layer 0. It is editable (code 2), answers T for code 7, has no file
  // (code 8) and is of kind 1 (code 24), where table layers answer 0.
  EXPECT_EQ(layerInfo(s, 0, 1), "Cosmetic1");
  EXPECT_EQ(layerInfo(s, 0, 2), "T");
  EXPECT_EQ(layerInfo(s, 0, 7), "T");
  EXPECT_EQ(layerInfo(s, 0, 8), "");
  EXPECT_EQ(layerInfo(s, 0, 24), "1");
  // The Cosmetic1 table answers TableInfo, yet NumTables still counts only the three opened
  // tables.
  EXPECT_EQ(s.eval("TableInfo(\"Cosmetic1\", 6)"), "F");
  EXPECT_EQ(s.eval("NumTables()"), "3");
}

TEST_F(MapsTest, LayerInfoRefusesWhatIsNoLayer) {
  Session& s = startWithMap();
  // The browser becomes window 4102, which is not a map, for the third refusal below.
  s.doStatements("Browse * From States");
  EXPECT_EQ(evalText("LayerInfo( 4101, 4, 1)"), "error: Invalid layer 4 for window 4101.");
  EXPECT_EQ(evalText("LayerInfo( 4101, 2, 34)"), "error: LayerInfo: argument 3 out of range.");
  EXPECT_EQ(evalText("LayerInfo( 4102, 1, 1)"), "error: Window 4102 is not a Map window.");
  EXPECT_EQ(evalText("LayerInfo( 4199, 1, 1)"), "error: Window 4199 does not exist.");
  // A position works as a window reference.
  EXPECT_EQ(evalText("layerinfo(1,2, 24)"), "0");
}

TEST_F(MapsTest, ZoomAndLabelRangesAnswerInTheSessionsDistanceUnits) {
  Session& s = startWithMap();
  // The range is given in km while the session still reports in miles.
  s.doStatements(std::string(kLayer2) + " Zoom ( 5, 20) Units \"km\" On");
  s.doStatements("Set Distance Units \"km\"");
  // Once the session reports in km, the stored range reads back as the numbers that were given,
  // and the default label maximum of 1e7 m reads 10000.
  EXPECT_EQ(layerInfo(s, 2, 5), "5");
  EXPECT_EQ(layerInfo(s, 2, 6), "20");
  EXPECT_EQ(layerInfo(s, 2, 27), "10000");
}

}  // namespace
}  // namespace standins::mapinfo
