// Coordinates and views of map windows (the map's coordsys, its units, the view's bounds, the
// conversion between the session's and the map's coordsys), and the profile of a table's
// objects that orders layers (Add Map Auto, the companion's catalog and remap).
#pragma once

#include <ogr_geometry.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/mapinfo/value.h"
#include "standins/mapinfo/windows.h"

namespace standins::mapinfo {

class Interpreter;

// Great-circle distances and areas on a sphere of this radius.
inline constexpr double kEarthRadiusMetres = 6371000.0;

// What a coordsys clause (with or without the word CoordSys) says about its coordinates.
struct CoordFrame {
  bool lonLat = true;        // Earth longitude/latitude: degrees
  bool earth = true;         // false: NonEarth or Layout (cartesian)
  double metresPerUnit = 1;  // projected and NonEarth coordinates
  std::string units = "degree";
};
CoordFrame coordFrame(std::string_view clause);

// The clause without a leading "CoordSys" and without its Bounds, and the bounds when it has
// them.
std::string plainCoordSys(std::string_view clause);
bool clauseBounds(std::string_view clause, std::array<double, 4>& out);

// Metres per map unit across the map at latitude y (lon/lat maps), else the unit's size.
double metresPerUnit(const CoordFrame& frame, double y);

// The view's extent in map units for a window of width x height pixels: min x, min y, max x,
// max y. Lon/lat maps are shown with equal degrees on both axes.
std::array<double, 4> viewBounds(const MapView& view, int32_t width, int32_t height);

// Converts a point from one coordsys to another (clauses as MapInfo writes them, with or
// without "CoordSys"). The same coordsys, or one that OGR cannot convert (NonEarth, Layout):
// the point stays as it is.
void convertPoint(std::string_view from, std::string_view to, double& x, double& y);
// The same between the session's coordsys and a map's.
void sessionToMap(std::string_view sessionClause, std::string_view mapClause, double& x, double& y);
void mapToSession(std::string_view sessionClause, std::string_view mapClause, double& x, double& y);

// Zoom Entire: centres and zooms the view on the objects of all layers (or of layer `only`)
// with a 5 % margin, for a window of that aspect (width / height); false when they hold no
// object (the view stays).
bool entireView(const std::vector<Layer>& layers, std::optional<int32_t> only, double aspect,
                MapView& view);

// How a table's objects order layers: text and points above lines above regions above images.
struct TableProfile {
  int32_t objectClass = 7;    // 1 text, 2 point, 3 line, 4 region, 5 mixed, 6 image, 7 none
  std::string objectType;     // "1 Text" ... "7 None"
  std::string overrideStyle;  // the main clause every object of the predominant type shares
  std::string objectStyle;    // the most frequent main clause of that type
  bool coverage = false;      // regions sharing edges, or lines joined end to end
  double averageSize = 0;     // regions: sq km; lines: km; else 0
};
// full: also the styles and the coverage test (the catalog); otherwise class and size only.
TableProfile profileTable(const Table& table, bool full);

// The optimal order of a map's layers 1..n as old layer numbers in their new order: by object
// class, thematic layers directly above their base layer, then by average size, then as they
// are.
std::vector<int32_t> optimalOrder(const MapWindow& map);
// The position (1 the top) at which Add Map Auto places a layer of that table.
int32_t autoPosition(const MapWindow& map, const Table& table);

// Reorders layers 1..n: order lists old numbers in their new order; the layers not listed
// follow in their old relative order. Repeated or out-of-range numbers: "Invalid layer".
void reorderLayers(MapWindow& map, const std::vector<int32_t>& order);

// The style clauses of an object's style text ("Pen (1,2,0) Brush (2,16777215,0)"), read with
// the interpreter's style constructors; what does not read is left out.
struct StyleSet {
  std::optional<Pen> pen;
  std::optional<Brush> brush;
  std::optional<Symbol> symbol;
  std::optional<Font> font;
};
StyleSet readStyles(Interpreter& in, std::string_view text);
// The clauses in the order Pen, Brush, Symbol, Font, separated by a blank.
std::string styleSetText(const StyleSet& styles);

// The expression a layer labels with (LayerInfo 15): the one it was given, else its table's
// first column.
std::string labelExpression(const Layer& layer);

// Area (square metres) and length (metres) of a geometry in a coordsys.
double geometryArea(const OGRGeometry& g, const CoordFrame& frame);
double geometryLength(const OGRGeometry& g, const CoordFrame& frame);

}  // namespace standins::mapinfo
