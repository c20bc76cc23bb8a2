// A session with tables in a temporary folder of its own, the sample tables written from
// data/, and a reader that looks at written table files through GDAL directly.
#pragma once

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "sample_tables_writer.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/metadata.h"
#include "standins/mapinfo/sql.h"
#include "standins/mapinfo/tables.h"

namespace standins::mapinfo::testing_support {

namespace fs = std::filesystem;

// A table file as GDAL reads it.
struct GdalFeature {
  int64_t fid = 0;
  std::vector<std::string> values;
  std::string wkt;
  std::string style;
};

struct GdalTable {
  bool opened = false;
  std::vector<std::string> fields;  // "name type width.precision"
  int64_t records = 0;              // the driver's count, deleted records included
  std::vector<GdalFeature> features;
  std::string coordSys;
};

inline GdalTable readWithGdal(const std::string& path) {
  GDALAllRegister();
  GdalTable out;
  const char* const drivers[] = {"MapInfo File", nullptr};
  auto* ds = static_cast<GDALDataset*>(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
  if (!ds) return out;
  out.opened = true;
  OGRLayer* layer = ds->GetLayer(0);
  OGRFeatureDefn* defn = layer->GetLayerDefn();
  for (int i = 0; i < defn->GetFieldCount(); ++i) {
    const OGRFieldDefn* f = defn->GetFieldDefn(i);
    out.fields.push_back(std::string(f->GetNameRef()) + " " +
                         OGRFieldDefn::GetFieldTypeName(f->GetType()) + " " +
                         std::to_string(f->GetWidth()) + "." + std::to_string(f->GetPrecision()));
  }
  out.records = layer->GetFeatureCount(FALSE);
  while (OGRFeature* f = layer->GetNextFeature()) {
    GdalFeature g;
    g.fid = f->GetFID();
    for (int i = 0; i < defn->GetFieldCount(); ++i) g.values.push_back(f->GetFieldAsString(i));
    if (const OGRGeometry* geom = f->GetGeometryRef()) g.wkt = geom->exportToWkt();
    if (f->GetStyleString()) g.style = f->GetStyleString();
    out.features.push_back(std::move(g));
    OGRFeature::DestroyFeature(f);
  }
  if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
    char* mi = nullptr;
    if (srs->exportToMICoordSys(&mi) == OGRERR_NONE) out.coordSys = mi;
    CPLFree(mi);
  }
  GDALClose(ds);
  return out;
}

inline std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The contents of the files of a folder tree, by path relative to it (links by their target).
inline std::map<std::string, std::string> folderContents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir).string();
    if (it->is_symlink(ec))
      out[name] = "-> " + fs::read_symlink(it->path(), ec).string();
    else if (it->is_regular_file(ec))
      out[name] = fileText(it->path());
    else if (it->is_directory(ec))
      out[name] = "<folder>";
    else
      out[name] = "<other>";
  }
  return out;
}

class TablesSession : public testing::Test {
 protected:
  TablesSession() {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("tessaly-tables-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    registerTableStatements(in_, tables_);
    tables_.setCurrentFolder(dir_.string());
    tables_.setTempRoot(dir_.string());
  }
  ~TablesSession() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void run(std::string_view text) { in_.doStatements(text); }
  std::string eval(std::string_view text) { return in_.eval(text); }
  // The error text of a Do, or "" when it ran.
  std::string doError(std::string_view text) {
    try {
      in_.doStatements(text);
    } catch (const platform::Error& e) {
      return e.text();
    }
    return "";
  }
  std::string evalError(std::string_view text) {
    try {
      return "answered " + in_.eval(text);
    } catch (const platform::Error& e) {
      return e.text();
    }
  }
  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  // Writes the sample tables into the session's folder as the build
  // does: data/samples.mb run line by line with the sources as current folder.
  void writeSamples() { writeSampleTables(dir_); }

  fs::path dir_;
  Tables tables_;  // outlives the interpreter, whose parsed statements refer to it
  Interpreter in_;
};

}  // namespace standins::mapinfo::testing_support
