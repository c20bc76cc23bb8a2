// A layer named by its name wherever a layer is taken: LayerInfo's second argument (a literal
// or a String variable, as a user's snippet gives it) and the Layer references of Set Map,
// Zoom Entire, Order and Remove Map, in any letter case; a name the map lacks is refused with
// MapInfo's error, never answered by another layer.
#include <gtest/gtest.h>

#include <string>

#include "maps_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::MapsTest;

struct LayerNameCase {
  const char* statements;  // run first ("" for none)
  const char* expression;  // then evaluated
  const char* answer;      // its answer, or "error: <text>" for the statements' or its error
};

// On map 4101: layers 1 Cities, 2 Roads, 3 States and the cosmetic layer 0 "Cosmetic1".
const LayerNameCase kLayerNames[] = {
    {"", "LayerInfo(4101, \"States\", 1)", "States"},
    {"", "LayerInfo( 4101, \"states\", 24)", "0"},
    {"", "LayerInfo(4101, \"ROADS\", 9)", "1"},
    {"", "LayerInfo(4101, \"Cosmetic1\", 7)", "T"},
    {"", "LayerInfo(4101, 3, 1)", "States"},
    {"", "LayerInfo(4101, \"Rivers\", 1)", "error: Invalid layer Rivers for window 4101."},
    {"", "LayerInfo(4101, \"\", 1)", "error: Invalid layer  for window 4101."},
    {"", "LayerInfo(4101, \"States\", 34)", "error: LayerInfo: argument 3 out of range."},
    // A user-eval snippet: the layer's name in a String variable.
    {"Dim gsvqLAYERNAME As String gsvqLAYERNAME = \"Roads\"",
     "LayerInfo(4101, gsvqLAYERNAME, 1) + \" \" + Str$(LayerInfo(4101, gsvqLAYERNAME, 24))",
     "Roads 0"},
    {"Dim gsvqLAYERNAME As String gsvqLAYERNAME = \"Lakes\"", "LayerInfo(4101, gsvqLAYERNAME, 1)",
     "error: Invalid layer Lakes for window 4101."},
    // The statements that take a layer.
    {"Set Map Window 4101 Layer \"states\" Display Off", "LayerInfo(4101, 3, 9)", "0"},
    {"Set Map Window 4101 Layer ROADS Selectable Off", "LayerInfo(4101, 2, 3)", "F"},
    {"Set Map Window 4101 Layer \"States\" Label With Abbrev", "LayerInfo(4101, 3, 15)", "Abbrev"},
    {"Set Map Layer cities Nodes On", "LayerInfo(4101, 1, 22)", "T"},
    {"Set Map Window 4101 Zoom Entire Layer \"Cities\"", "LayerInfo(4101, \"cities\", 1)",
     "Cities"},
    {"Set Map Window 4101 Order States, \"Roads\"", "LayerInfo(4101, 1, 1) + LayerInfo(4101, 3, 1)",
     "StatesCities"},
    {"Remove Map Window 4101 Layer \"roads\"", "Str$(MapperInfo(4101, 9)) + LayerInfo(4101, 2, 1)",
     "2States"},
    {"Set Map Window 4101 Layer \"Rivers\" Display Off", "LayerInfo(4101, 3, 9)",
     "error: Invalid layer Rivers for window 4101."},
    {"Remove Map Window 4101 Layer Rivers", "MapperInfo(4101, 9)",
     "error: Invalid layer Rivers for window 4101."},
    // The label functions are not taken here: said so, never answered.
    {"", "LabelFindFirst(4101, \"States\", 0)",
     "error: Function LabelFindFirst is not supported by the simulated MapInfo."},
};

TEST_F(MapsTest, ALayerNamedByItsNameIsThatLayerOrRefused) {
  for (const LayerNameCase& c : kLayerNames) {
    SCOPED_TRACE(std::string(c.statements) + " | " + c.expression);
    session_.reset();
    testing_support::resetWorld();
    startWithMap();
    std::string answer;
    if (*c.statements) {
      const std::string error = doError(c.statements);
      if (!error.empty()) answer = "error: " + error;
    }
    if (answer.empty()) answer = evalText(c.expression);
    EXPECT_EQ(answer, c.answer);
  }
}

// Shade takes the layer by name too, and the thematic layer it makes answers by its own name.
TEST_F(MapsTest, AThematicLayerAnswersByTheNameLayerInfoGivesIt) {
  Session& s = startWithMap();
  s.doStatements(
      "Shade Window 4101 \"states\" With Population Ranges 0: 1000000 Brush (2,255,0) , "
      "1000000: 5000000 Brush (2,65280,0)");
  const std::string name = s.eval("LayerInfo(4101, 3, 1)");
  EXPECT_EQ(name, "States Ranges by Population");
  EXPECT_EQ(s.eval("LayerInfo(4101, \"states ranges by population\", 24)"), "3");
  // The table's name still picks the table's own layer, below its thematic layer.
  EXPECT_EQ(s.eval("LayerInfo(4101, \"States\", 24)"), "0");
}

}  // namespace
}  // namespace standins::mapinfo
