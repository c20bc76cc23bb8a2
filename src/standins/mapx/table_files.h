// Table files behind MapX layers, read through GDAL: vector tables (.TAB, .MIF) through the
// MapInfo driver into an in-memory copy (columns, features with geometry, style and values),
// raster tables and images through GDAL raster into one image with its extent. Read-only,
// except that an empty table file can be created. Failures raise "cannot open table file".
#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/variant.h"
#include "standins/mapx/style_strings.h"

class OGRGeometry;
class OGRSpatialReference;

namespace standins::mapx {

// What a file holds, by its extension and, for a .TAB, by its definition: a raster table
// (Type "RASTER"), a grid table (Type "GRID"), a seamless table ("\IsSeamless" = "TRUE"), or
// a vector table. Image files are rasters.
enum class FileKind { Vector, Raster, Grid, Seamless };
FileKind fileKind(const std::filesystem::path& file);

struct Column {
  std::string name;
  int32_t type = 1;  // platform::mapx::kFieldType*
  int32_t width = 0;
};

struct GeometryDeleter {
  void operator()(OGRGeometry* g) const;
};
using GeometryPtr = std::unique_ptr<OGRGeometry, GeometryDeleter>;
GeometryPtr cloneGeometry(const OGRGeometry* g);

struct SrsDeleter {
  void operator()(OGRSpatialReference* s) const;
};
// Shared and never changed once made; axis order x = longitude / easting.
using Srs = std::shared_ptr<const OGRSpatialReference>;
Srs cloneSrs(const OGRSpatialReference* srs);

struct LoadedFeature {
  GeometryPtr geometry;
  FeatureLook look;
  std::vector<platform::Variant> values;  // one per column; Empty for null
  int32_t id = 0;
};

struct RasterImage {
  QImage image;  // at most 2048 px on its longer side
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct Extent {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool empty = true;
  void add(double x0, double y0, double x1, double y1);
};

struct TableFile {
  std::string name;  // the table's name: the file name without its extension
  std::vector<Column> columns;
  std::vector<LoadedFeature> features;
  Srs srs;
  std::shared_ptr<const RasterImage> raster;
};

// Reads a vector table (Vector, Seamless) or an image (Raster, Grid) as `kind` says.
TableFile readTable(const std::filesystem::path& file, FileKind kind);

// Creates an empty MapInfo table file (no rows, one Integer column "FID", since a table file
// needs a column) in the given coordinate system (none: the driver's default).
void createEmptyTable(const std::filesystem::path& file, const OGRSpatialReference* srs);

// MapInfo's numbers for a coordinate system: the projection number of "Earth Projection n"
// (0 non-earth or unknown) and the distance unit code (13 for longitude / latitude).
struct CoordSysCodes {
  int32_t type = 0;
  int32_t units = 7;
};
CoordSysCodes coordSysCodes(const OGRSpatialReference* srs);

// A MapInfo unit name ("m", "km", "survey ft" ...) as a unit code; -1 when unknown.
int32_t unitCodeOfMapInfoName(std::string_view name);

// The feature type code of a geometry (a text object is 5, no geometry 6).
int32_t featureTypeOf(const OGRGeometry* geometry, bool isText);

}  // namespace standins::mapx
