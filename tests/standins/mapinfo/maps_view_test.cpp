// Map windows as a whole: centre, zoom and units through MapperInfo, Zoom Entire, the map's
// coordsys codes, layer order, adding and removing layers, Create Map For and Shade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps_fixture.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {
namespace {

using testing_support::MapsTest;
using Names = std::vector<std::string>;

// Reads the layer count from MapperInfo code 9, then each layer's name from the top (1) down. The
// cosmetic layer 0 is not included.
Names layerNames(Session& s, int32_t window = 4101) {
  Names out;
  const int32_t n = std::stoi(s.eval("MapperInfo(" + std::to_string(window) + ", 9)"));
  for (int32_t k = 1; k <= n; ++k)
    out.push_back(
        s.eval("LayerInfo(" + std::to_string(window) + ", " + std::to_string(k) + ", 1)"));
  return out;
}

TEST_F(MapsTest, CentreAndZoomAnswerInTheSessionsCoordsysAndUnits) {
  Session& s = startWithMap();
  // Centre coordinates are longitude and latitude in degrees, since the map's coordsys is Earth
  // Projection 1, as MapperInfo code 17 shows below.
  s.doStatements("Set Map Window  4101 center (  151.2,-33.8) zoom  500");
  EXPECT_EQ(s.eval("Mapperinfo( 4101, 3)"), "151.2");
  EXPECT_EQ(s.eval("Mapperinfo( 4101, 4)"), "-33.8");
  EXPECT_EQ(s.eval("mapperinfo( 4101, 1)"), "500");
  s.doStatements("Set map window  4101 center (150.25,-33.5) zoom 93.25 units \"km\"");
  // The zoom was given as 93.25 km and is read in the session's miles: 93.25 / 1.609344 ≈ 57.94.
  EXPECT_NEAR(evalNumber("mapperinfo( 4101, 1)"), 93.25 / 1.609344, 1e-9);
  // Sets the session's units from the map's own unit string, which is still "mi".
  s.doStatements("set distance units Mapperinfo( 4101, 12)");  // the map's unit: "mi"
  s.doStatements("set map window  4101 distance units \"km\"");
  EXPECT_EQ(s.eval("mapperinfo( 4101, 12)"), "km");
  s.doStatements("Set Distance Units \"km\"");
  // Once the session is in km, the stored zoom reads back exactly as it was given.
  EXPECT_EQ(s.eval("mapperinfo( 4101, 1)"), "93.25");
  // Scale: distance units per paper unit across the window.
  EXPECT_NEAR(evalNumber("mapperinfo( 4101, 2)"), 93.25 / evalNumber("WindowInfo( 4101, 4)"), 1e-9);
  // The view's bounds: centred, as wide as the zoom at this latitude.
  const double width = evalNumber("MapperInfo(4101, 7)") - evalNumber("MapperInfo(4101, 5)");
  // The view's width in degrees of longitude, times about 111.195 km per degree at the equator,
  // times cos(-33.5°), must equal the 93.25 km zoom.
  EXPECT_NEAR(width * 111.19492664455873 * std::cos(-33.5 * 3.14159265358979 / 180), 93.25, 1e-6);
  EXPECT_NEAR((evalNumber("MapperInfo(4101, 6)") + evalNumber("MapperInfo(4101, 8)")) / 2, -33.5,
              1e-9);
  EXPECT_EQ(doError("Set Map Window 4101 Zoom 0"), "Zoom 0 is out of range.");
}

TEST_F(MapsTest, ZoomEntireFitsTheLayersWithAMargin) {
  Session& s = startWithMap();
  s.doStatements("Set Map Window 4101 center (0,0) zoom 5");
  s.doStatements("Set Map Window  4101 Zoom Entire");
  // States span 140..153.2 by -38.4..-29.6.
  EXPECT_NEAR(evalNumber("MapperInfo(4101, 3)"), 146.6, 1e-9);
  EXPECT_NEAR(evalNumber("MapperInfo(4101, 4)"), -34, 1e-9);
  const double width = evalNumber("MapperInfo(4101, 7)") - evalNumber("MapperInfo(4101, 5)");
  const double height = evalNumber("MapperInfo(4101, 8)") - evalNumber("MapperInfo(4101, 6)");
  // The margin is 5%: at least 13.2 × 1.05 = 13.86 wide and 8.8 × 1.05 = 9.24 high. Exactly one
  // side fits tightly because the window's shape sets the other side.
  EXPECT_GE(width, 13.2 * 1.05 - 1e-9);
  EXPECT_GE(height, 8.8 * 1.05 - 1e-9);
  EXPECT_TRUE(std::abs(width - 13.2 * 1.05) < 1e-9 || std::abs(height - 8.8 * 1.05) < 1e-9);
  // One layer: the cities only.
  s.doStatements("Set map window  4101 zoom entire layer  1");
  // Zooming to layer 1 fits only the cities, which span less than the States do.
  EXPECT_LT(evalNumber("MapperInfo(4101, 7)") - evalNumber("MapperInfo(4101, 5)"), width);
}

TEST_F(MapsTest, MapperInfoAnswersTheMapsCoordsysAndCounts) {
  Session& s = startWithMap();
  const std::pair<const char*, const char*> cases[] = {
      {"Mapperinfo( 4101, 9)", "3"},
      {"MapperInfo(4101, 10)", "0"},
      {"MapperInfo(4101, 11)", "degree"},
      {"MapperInfo(4101, 12)", "mi"},
      {"MapperInfo(4101, 13)", "sq mi"},
      {"MapperInfo(4101, 15)", "1"},
      {"MapperInfo(4101, 16)", "0"},
      {"MapperInfo(4101, 17)", "CoordSys Earth Projection 1, 104"},
      {"MapperInfo(4101, 18)", "WGS 84"},
      {"MapperInfo(4101, 20)", "0"},
  };
  for (const auto& [text, answer] : cases) EXPECT_EQ(evalText(text), answer) << text;
  EXPECT_TRUE(platform::istartsWith(s.eval("MapperInfo(4101, 22)"),
                                    "CoordSys Earth Projection 1, 104 Bounds ("));
  EXPECT_EQ(evalText("MapperInfo(4101, 23)"), "error: MapperInfo: argument 2 out of range.");
  // Layout opens window 4102, which is not a map.
  s.doStatements("Layout");
  EXPECT_EQ(evalText("MapperInfo(4102, 1)"), "error: Window 4102 is not a Map window.");
  EXPECT_EQ(evalText("MapperInfo(1008, 1)"), "error: Window 1008 is not a Map window.");
}

TEST_F(MapsTest, OrderListsOldNumbersAndUnlistedLayersFollow) {
  Session& s = startWithMap();
  // Order names the old numbers from top to bottom, so "2,3,1" puts Roads, which was layer 2,
  // first.
  s.doStatements("Set Map Window  4101 Order 2,3,1");
  EXPECT_EQ(layerNames(s), (Names{"Roads", "States", "Cities"}));
  // One short, as while a new layer is being placed.
  s.doStatements("Set Map Window 4101 Order 3,1");
  EXPECT_EQ(layerNames(s), (Names{"Cities", "Roads", "States"}));
  // Settings travel with their layer.
  s.doStatements("Set Map Window 4101 Layer 3 Display Off Order 3");
  EXPECT_EQ(layerNames(s), (Names{"States", "Cities", "Roads"}));
  EXPECT_EQ(s.eval("LayerInfo(4101, 1, 9)"), "0");
  // A repeated number, a number past the last layer and the cosmetic layer 0 are all refused, and
  // the order is left unchanged.
  for (const char* bad : {"Set Map Window 4101 Order 1,1", "Set Map Window 4101 Order 4",
                          "Set Map Window 4101 Order 0,1"}) {
    EXPECT_NE(doError(bad).find("Invalid layer"), std::string::npos) << bad;
    EXPECT_EQ(layerNames(s), (Names{"States", "Cities", "Roads"})) << bad;
  }
}

TEST_F(MapsTest, AddedLayersGoOnTopInListOrderOrByTheOptimalRule) {
  Session& s = startWithMap();
  // Add without Auto puts the new layer on top, even when the map already shows the table.
  s.doStatements("Add map window  4101 layer States");
  EXPECT_EQ(layerNames(s), (Names{"States", "Cities", "Roads", "States"}));
  // The list keeps its own order on top: Roads above Cities, above the earlier layers.
  s.doStatements("add Map Window  4101 layer \"Roads\", Cities");
  EXPECT_EQ(layerNames(s), (Names{"Roads", "Cities", "States", "Cities", "Roads", "States"}));
  EXPECT_EQ(s.eval("TableInfo(States, 31)"), "2");

  s.doStatements("Map From States");
  // Auto places each added layer by the kind of object it holds: the Cities points go above the
  // Roads lines, which go above the States regions.
  s.doStatements("Add Map Window 4102 Auto Layer Roads, Cities");
  EXPECT_EQ(layerNames(s, 4102), (Names{"Cities", "Roads", "States"}));
  EXPECT_EQ(doError("Add Map Window 4102 Layer Nowhere"), "Table Nowhere is not open.");
}

TEST_F(MapsTest, RemovedLayersAreNumberedAsBeforeTheRemoval) {
  Session& s = startWithMap();
  s.doStatements("Add Map Window 4101 Layer States, Roads");  // States Roads Cities Roads States
  // The numbers refer to the order before the removal. From States, Roads, Cities, Roads, States,
  // removing 3, 5 and 2 takes out Cities, the bottom States and the upper Roads.
  s.doStatements("Remove map window  4101 layer 3,5,2");
  EXPECT_EQ(layerNames(s), (Names{"States", "Roads"}));
  s.doStatements("remove map window  4101 layer States");
  EXPECT_EQ(layerNames(s), (Names{"Roads"}));
  // Layer 0 is the cosmetic layer and cannot be removed. Cities is no longer a layer of this map.
  EXPECT_EQ(doError("Remove Map Window 4101 Layer 0"), "Invalid layer 0 for window 4101.");
  EXPECT_EQ(doError("Remove Map Window 4101 Layer Cities"),
            "Invalid layer Cities for window 4101.");
  // A map may keep only its cosmetic layer.
  s.doStatements("Remove Map Window 4101 Layer 1");
  EXPECT_EQ(s.eval("MapperInfo(4101, 9)"), "0");
  EXPECT_EQ(s.eval("NumWindows()"), "1");
  EXPECT_EQ(s.eval("TableInfo(Roads, 31)"), "0");
}

TEST_F(MapsTest, ClosingATableTakesItsLayersAndAMapLeftWithoutLayersCloses) {
  Session& s = startWithMap();
  // Map 4102 shows only States, and the browser becomes a third window.
  s.doStatements("Map From States");
  s.doStatements("Browse * From States");
  s.doStatements("Close Table States");
  // Closing States takes its layer out of 4101 and closes both the browser and map 4102, which is
  // left with no layers. Map 4102's cosmetic table Cosmetic2 goes with it.
  EXPECT_EQ(layerNames(s), (Names{"Cities", "Roads"}));
  EXPECT_EQ(s.eval("NumWindows()"), "1");
  EXPECT_EQ(evalText("TableInfo(\"Cosmetic2\", 1)"), "error: Table Cosmetic2 is not open.");
}

TEST_F(MapsTest, PackingAShownTableTakesItsLayersAndReopensItAtTheEnd) {
  Session& s = startWithMap();
  s.doStatements("Pack Table Roads Graphic Data");
  // While the table is packed, its layer leaves the map. The table is opened again afterwards, so
  // TableInfo code 2 answers 3.
  EXPECT_EQ(layerNames(s), (Names{"Cities", "States"}));
  EXPECT_EQ(s.eval("TableInfo(Roads, 2)"), "3");
}

TEST_F(MapsTest, CreateMapForMakesATableMappableWithItsBounds) {
  Session& s = start();
  s.doStatements("create table ~vqstyle (stylex integer,sLAYERNAME char(51)) File \"" +
                 path("~vqstyle") + "\"");
  // Create Map For gives the table a coordsys and bounds. The checks that follow read them back
  // through TableInfo codes 5, 29 and 27.
  s.doStatements("create map for ~vqstyle Coordsys Earth  Bounds (0,0) (10,10)");
  EXPECT_EQ(s.eval("TableInfo(~vqstyle, 5)"), "T");
  EXPECT_EQ(s.eval("TableInfo(~vqstyle, 29)"), "CoordSys Earth Projection 1, 104");
  EXPECT_EQ(s.eval("TableInfo(~vqstyle, 27)"), "10");
  // Written at once: no unsaved edit.
  EXPECT_EQ(s.eval("TableInfo(~vqstyle, 9)"), "F");
  s.doStatements("map from ~vqstyle min");
  EXPECT_EQ(s.eval("WindowInfo(4101, 9)"), "1");
  EXPECT_EQ(s.eval("WindowInfo(4101, 1)"), "~vqstyle Map");
}

TEST_F(MapsTest, ShadeAddsAThematicLayerAboveItsBase) {
  Session& s = startWithMap();
  // The base layer is given by its number, 3, which is States.
  s.doStatements(
      "Shade Window 4101 3 With Population Ranges Apply All Use All Brush (2,16777215,16777215) "
      "0: 500000 Brush (2,16711680,16777215) Pen (1,2,0), 500000: 2000000 Brush (2,255,16777215)");
  // The thematic layer is inserted directly above its base and named after the table, the method
  // and the expression.
  EXPECT_EQ(layerNames(s), (Names{"Cities", "Roads", "States Ranges by Population", "States"}));
  // Code 24 answers 3 for a thematic layer, where table layers answer 0. The thematic layer has no
  // file (code 8) and no label expression.
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 24)"), "3");
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 9)"), "3");
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 8)"), "");
  EXPECT_EQ(s.eval("MapperInfo(4101, 16)"), "1");
  EXPECT_EQ(evalText("LayerInfo(4101, 3, 15)"),
            "error: datatype error: layer has no label expression.");
  // Without Window, Shade applies to the front map, and layer 1 is Cities.
  s.doStatements("Shade 1 With Name Values \"Port Arlen\" Symbol (34,255,10)");
  EXPECT_EQ(s.eval("LayerInfo(4101, 1, 1)"), "Cities Values by Name");
  // A name stands for the table's own layer, not the thematic one.
  s.doStatements("Set Map Window 4101 Layer States Display Off");
  // After two Shade statements the order is Cities thematic, Cities, Roads, States thematic,
  // States. The name States picks the table's own layer, which is layer 5.
  EXPECT_EQ(s.eval("LayerInfo(4101, 5, 9)"), "0");
}

}  // namespace
}  // namespace standins::mapinfo
