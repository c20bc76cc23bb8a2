// Reading table files through GDAL/OGR (the MapInfo driver and GDAL raster), creating empty
// table files, and MapInfo's coordinate system numbers.
#include "standins/mapx/table_files.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/mapx.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace standins::mapx {

namespace px = platform::mapx;
namespace fs = std::filesystem;

void GeometryDeleter::operator()(OGRGeometry* g) const {
  OGRGeometryFactory::destroyGeometry(g);
}

void SrsDeleter::operator()(OGRSpatialReference* s) const {
  if (s) s->Release();
}

GeometryPtr cloneGeometry(const OGRGeometry* g) {
  return GeometryPtr(g ? g->clone() : nullptr);
}

Srs cloneSrs(const OGRSpatialReference* srs) {
  if (!srs) return nullptr;
  OGRSpatialReference* copy = srs->Clone();
  // Traditional GIS order makes x the longitude or easting whatever axis order the definition
  // itself declares, as the header's Srs type expects.
  copy->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return Srs(copy, SrsDeleter());
}

void Extent::add(double x0, double y0, double x1, double y1) {
  // The first box replaces the empty default instead of growing from 0,0; later boxes only widen
  // it.
  if (empty) {
    *this = {x0, y0, x1, y1, false};
    return;
  }
  xMin = std::min(xMin, x0);
  yMin = std::min(yMin, y0);
  xMax = std::max(xMax, x1);
  yMax = std::max(yMax, y1);
}

namespace {

[[noreturn]] void cannotOpen() {
  fail(px::kErrorCannotOpenTable);
}

void registerDrivers() {
  static std::once_flag once;
  // call_once registers GDAL's drivers a single time even when tables are opened from several
  // threads.
  std::call_once(once, [] { GDALAllRegister(); });
}

// Keeps GDAL's own error reports off the console while a file is tried; a failure is
// reported as the model's error instead.
struct QuietErrors {
  QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietErrors() { CPLPopErrorHandler(); }
};

struct DatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(d); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

DatasetPtr openVector(const fs::path& file) {
  registerDrivers();
  QuietErrors quiet;
  // Only the MapInfo driver may open the file, so a file it cannot read fails here rather than
  // being opened by another vector driver.
  const char* const drivers[] = {"MapInfo File", nullptr};
  return DatasetPtr(
      GDALDataset::Open(file.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers));
}

DatasetPtr openRaster(const fs::path& file) {
  registerDrivers();
  QuietErrors quiet;
  return DatasetPtr(GDALDataset::Open(file.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
}

// The lines of a .TAB's definition (they are short; the file is text).
std::vector<std::string> tabLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) cannotOpen();
  std::vector<std::string> lines;
  std::string line;
  size_t read = 0;
  // Reading stops once about 64 KiB have been taken, counting one byte per line end; the line that
  // crosses the limit is still kept.
  while (read < (1 << 16) && std::getline(in, line)) {
    read += line.size() + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string unquote(std::string_view s) {
  s = platform::trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return std::string(s);
}

bool isImage(const fs::path& file) {
  static constexpr std::string_view kImages[] = {".bmp", ".jpg", ".jpeg", ".png",
                                                 ".gif", ".tif", ".tiff"};
  const std::string ext = platform::lower(file.extension().string());
  return std::find(std::begin(kImages), std::end(kImages), ext) != std::end(kImages);
}

int32_t columnType(const OGRFieldDefn& f) {
  switch (f.GetType()) {
    case OFTInteger:
      // A boolean subtype of Integer is a logical column; dates and times are date columns and
      // every other type is text.
      return f.GetSubType() == OFSTBoolean ? px::kFieldTypeLogical : px::kFieldTypeNumber;
    case OFTInteger64:
    case OFTReal:
      return px::kFieldTypeNumber;
    case OFTDate:
    case OFTDateTime:
      return px::kFieldTypeDate;
    default:
      return px::kFieldTypeText;
  }
}

platform::Variant fieldValue(OGRFeature& f, int i) {
  if (!f.IsFieldSetAndNotNull(i)) return {};
  switch (f.GetFieldDefnRef(i)->GetType()) {
    case OFTInteger:
      return platform::Variant(static_cast<int32_t>(f.GetFieldAsInteger(i)));
    case OFTInteger64:
      // 64-bit integers become doubles, so values beyond 2^53 lose precision.
      return platform::Variant(static_cast<double>(f.GetFieldAsInteger64(i)));
    case OFTReal:
      return platform::Variant(f.GetFieldAsDouble(i));
    default:
      return platform::Variant(std::string(f.GetFieldAsString(i)));
  }
}

TableFile readVector(const fs::path& file) {
  DatasetPtr ds = openVector(file);
  if (!ds || ds->GetLayerCount() < 1) cannotOpen();
  OGRLayer* layer = ds->GetLayer(0);
  TableFile t;
  t.name = file.stem().string();
  OGRFeatureDefn* defn = layer->GetLayerDefn();
  for (int i = 0; i < defn->GetFieldCount(); ++i) {
    const OGRFieldDefn& f = *defn->GetFieldDefn(i);
    t.columns.push_back({f.GetNameRef(), columnType(f), f.GetWidth()});
  }
  t.srs = cloneSrs(layer->GetSpatialRef());
  layer->ResetReading();
  // Each feature is destroyed at the end of its turn by the unique_ptr; its geometry is taken out
  // first with StealGeometry, so the LoadedFeature owns it alone.
  while (OGRFeature* raw = layer->GetNextFeature()) {
    std::unique_ptr<OGRFeature, decltype(&OGRFeature::DestroyFeature)> f(
        raw, &OGRFeature::DestroyFeature);
    LoadedFeature lf;
    lf.geometry = GeometryPtr(f->StealGeometry());
    // A feature without a style string keeps the default look, with isText false.
    if (const char* style = f->GetStyleString()) lf.look = lookFromOgrStyle(style);
    for (int i = 0; i < defn->GetFieldCount(); ++i) lf.values.push_back(fieldValue(*f, i));
    lf.id = static_cast<int32_t>(f->GetFID());
    t.features.push_back(std::move(lf));
  }
  return t;
}

// The whole image, scaled down to at most 2048 px on its longer side, as ARGB.
QImage readImage(GDALDataset& ds) {
  const int w = ds.GetRasterXSize(), h = ds.GetRasterYSize();
  const int bands = ds.GetRasterCount();
  if (w <= 0 || h <= 0 || bands < 1) cannotOpen();
  // Example: a 4096 by 1024 image gets scale 0.5 and is read as 2048 by 512; an image within 2048
  // on both sides keeps scale 1.
  const double scale = std::min(1.0, 2048.0 / std::max(w, h));
  const int bw = std::max(1, static_cast<int>(w * scale)),
            bh = std::max(1, static_cast<int>(h * scale));
  std::vector<std::vector<uint8_t>> planes;
  for (int b = 1; b <= std::min(bands, 4); ++b) {
    std::vector<uint8_t> plane(static_cast<size_t>(bw) * bh);
    // RasterIO reads the whole band and scales it into the smaller buffer in one call; at most
    // four bands are read.
    if (ds.GetRasterBand(b)->RasterIO(GF_Read, 0, 0, w, h, plane.data(), bw, bh, GDT_Byte, 0, 0,
                                      nullptr) != CE_None)
      cannotOpen();
    planes.push_back(std::move(plane));
  }
  // Only a single-band image uses its palette; an index with no palette entry becomes opaque
  // black.
  GDALColorTable* palette = bands == 1 ? ds.GetRasterBand(1)->GetColorTable() : nullptr;
  QImage image(bw, bh, QImage::Format_ARGB32);
  for (int y = 0; y < bh; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bw; ++x) {
      const size_t i = static_cast<size_t>(y) * bw + x;
      if (palette) {
        const GDALColorEntry* e = palette->GetColorEntry(planes[0][i]);
        line[x] = e ? qRgba(e->c1, e->c2, e->c3, e->c4) : qRgb(0, 0, 0);
      } else if (planes.size() >= 3) {
        line[x] = qRgba(planes[0][i], planes[1][i], planes[2][i],
                        planes.size() == 4 ? planes[3][i] : 255);
      } else {
        line[x] = qRgb(planes[0][i], planes[0][i], planes[0][i]);
      }
    }
  }
  return image;
}

TableFile readRaster(const fs::path& file) {
  fs::path image = file;
  bool fromTab = false;
  if (platform::iequals(file.extension().string(), ".tab")) {
    // The File line gives the image path relative to the .TAB's folder; when several are present
    // the last one is used.
    for (const std::string& line : tabLines(file)) {
      const std::string_view l = platform::trim(line);
      if (platform::istartsWith(l, "File ")) image = file.parent_path() / unquote(l.substr(5));
    }
    fromTab = true;
  }
  DatasetPtr ds = openRaster(image);
  if (!ds) cannotOpen();
  auto raster = std::make_shared<RasterImage>();
  raster->image = readImage(*ds);
  double gt[6] = {0, 1, 0, 0, 0, -1};
  char* wkt = nullptr;
  int gcpCount = 0;
  GDAL_GCP* gcps = nullptr;
  bool placed = false;
  if (fromTab) {
    QuietErrors quiet;
    // The .TAB's control points give the placement and the coordinate system WKT; the GCP list it
    // also returns is not used and is freed at once.
    placed = GDALLoadTabFile(file.string().c_str(), gt, &wkt, &gcpCount, &gcps);
    if (gcps) {
      GDALDeinitGCPs(gcpCount, gcps);
      CPLFree(gcps);
    }
  }
  if (!placed) placed = ds->GetGeoTransform(gt) == CE_None;
  const int w = ds->GetRasterXSize(), h = ds->GetRasterYSize();
  if (!placed) {
    // An image without georeference sits in its own pixel space, y up.
    gt[0] = 0, gt[1] = 1, gt[3] = h, gt[5] = -1;
  }
  // The corners are sorted because gt[5] is normally negative, putting y1 below y0.
  const double x0 = gt[0], x1 = gt[0] + gt[1] * w, y0 = gt[3], y1 = gt[3] + gt[5] * h;
  raster->xMin = std::min(x0, x1);
  raster->xMax = std::max(x0, x1);
  raster->yMin = std::min(y0, y1);
  raster->yMax = std::max(y0, y1);
  TableFile t;
  t.name = file.stem().string();
  // A coordinate system from the .TAB takes precedence over the one the image dataset reports.
  if (wkt && *wkt) {
    OGRSpatialReference srs;
    if (srs.importFromWkt(wkt) == OGRERR_NONE) t.srs = cloneSrs(&srs);
  } else if (const OGRSpatialReference* srs = ds->GetSpatialRef()) {
    t.srs = cloneSrs(srs);
  }
  CPLFree(wkt);
  t.raster = std::move(raster);
  return t;
}

}  // namespace

FileKind fileKind(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) cannotOpen();
  if (isImage(file)) return FileKind::Raster;
  if (!platform::iequals(file.extension().string(), ".tab")) return FileKind::Vector;
  FileKind kind = FileKind::Vector;
  // Every line is checked and the last match wins; a .TAB with neither a Type line nor a seamless
  // line stays a vector table.
  for (const std::string& line : tabLines(file)) {
    const std::string_view l = platform::trim(line);
    if (platform::istartsWith(l, "Type ")) {
      const std::string type = unquote(l.substr(5));
      if (platform::iequals(type, "RASTER")) kind = FileKind::Raster;
      if (platform::iequals(type, "GRID")) kind = FileKind::Grid;
    } else if (platform::ifind(l, "\"\\IsSeamless\"") != std::string_view::npos &&
               platform::ifind(l, "\"TRUE\"") != std::string_view::npos) {
      kind = FileKind::Seamless;
    }
  }
  return kind;
}

TableFile readTable(const fs::path& file, FileKind kind) {
  std::error_code ec;
  // A write of the table that a process left midway is finished first.
  platform::os::settleWrites(file.string());
  if (!fs::is_regular_file(file, ec)) cannotOpen();
  switch (kind) {
    case FileKind::Vector:
    case FileKind::Seamless:
      return readVector(file);
    case FileKind::Raster:
    case FileKind::Grid:
      return readRaster(file);
  }
  // Reached only for a value outside the four kinds.
  cannotOpen();
}

void createEmptyTable(const fs::path& file, const OGRSpatialReference* srs) {
  registerDrivers();
  QuietErrors quiet;
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
  if (!driver) cannotOpen();
  // Zero size and GDT_Unknown create a dataset with no raster part, which a vector-only driver
  // takes as a plain vector file.
  DatasetPtr ds(driver->Create(file.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!ds) cannotOpen();
  OGRLayer* layer = ds->CreateLayer(file.stem().string().c_str(),
                                    const_cast<OGRSpatialReference*>(srs), wkbUnknown, nullptr);
  if (!layer) cannotOpen();
  // A table needs a column: the driver cannot read back a file it wrote without one.
  OGRFieldDefn id("FID", OFTInteger);
  if (layer->CreateField(&id) != OGRERR_NONE) cannotOpen();
}

int32_t unitCodeOfMapInfoName(std::string_view name) {
  static constexpr std::pair<std::string_view, int32_t> kNames[] = {
      {"mi", px::kUnitMile},
      {"km", px::kUnitKilometer},
      {"in", px::kUnitInch},
      {"ft", px::kUnitFoot},
      {"yd", px::kUnitYard},
      {"mm", px::kUnitMillimeter},
      {"cm", px::kUnitCentimeter},
      {"m", px::kUnitMeter},
      {"survey ft", px::kUnitSurveyFoot},
      {"nmi", px::kUnitNauticalMile},
      {"twip", px::kUnitTwip},
      {"pt", px::kUnitPoint},
      {"pica", px::kUnitPica},
      {"degree", px::kUnitDegree},
      {"li", px::kUnitLink},
      {"ch", px::kUnitChain},
      {"rd", px::kUnitRod}};
  // Names match without regard to case but in full, so "M" gives the meter code while "meters"
  // gives -1.
  for (const auto& [n, code] : kNames)
    if (platform::iequals(n, name)) return code;
  return -1;
}

CoordSysCodes coordSysCodes(const OGRSpatialReference* srs) {
  CoordSysCodes codes;
  if (!srs) return codes;
  char* text = nullptr;
  {
    QuietErrors quiet;
    // When the system cannot be written as a MapInfo CoordSys, the defaults are returned: type 0
    // and the default unit.
    if (srs->exportToMICoordSys(&text) != OGRERR_NONE) {
      CPLFree(text);
      return codes;
    }
  }
  // The text is copied before CPLFree releases GDAL's buffer; a null result reads as an empty
  // string.
  const std::string mi = text ? text : "";
  CPLFree(text);
  // The first quoted word is the unit: "Earth Projection 8, 104, "m", ..." or
  // "NonEarth Units "m" Bounds ...".
  std::string unit;
  if (const size_t q = mi.find('"'); q != std::string::npos)
    if (const size_t e = mi.find('"', q + 1); e != std::string::npos)
      unit = mi.substr(q + 1, e - q - 1);
  constexpr std::string_view kEarth = "Earth Projection ";
  if (platform::istartsWith(mi, kEarth)) {
    // atoi reads the projection number after the prefix: "Earth Projection 8, 104, "m", ..." gives
    // type 8, and the quoted "m" then gives the meter code.
    codes.type = static_cast<int32_t>(std::atoi(mi.c_str() + kEarth.size()));
    // A longitude / latitude system is always in degrees, whatever quoted word came first.
    if (codes.type == px::kCoordSysLongLat) {
      codes.units = px::kUnitDegree;
      return codes;
    }
  }
  // An unknown or missing unit name leaves the default unit.
  if (const int32_t u = unitCodeOfMapInfoName(unit); u >= 0) codes.units = u;
  return codes;
}

int32_t featureTypeOf(const OGRGeometry* g, bool isText) {
  // An empty geometry is a null feature even when it came from a text object.
  if (!g || g->IsEmpty()) return px::kFeatureTypeNull;
  if (isText) return px::kFeatureTypeText;
  switch (wkbFlatten(g->getGeometryType())) {
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
      return px::kFeatureTypeRegion;
    case wkbLineString:
    case wkbMultiLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
    case wkbMultiCurve:
      return px::kFeatureTypeLine;
    case wkbPoint:
    case wkbMultiPoint:
      return px::kFeatureTypeSymbol;
    case wkbGeometryCollection: {
      // A collection counts as the kind of its first member.
      const auto* c = g->toGeometryCollection();
      // The first member is classed with isText false; an empty collection is null, and a nested
      // collection recurses again.
      return c->getNumGeometries() > 0 ? featureTypeOf(c->getGeometryRef(0), false)
                                       : px::kFeatureTypeNull;
    }
    default:
      return px::kFeatureTypeNull;
  }
}

}  // namespace standins::mapx
