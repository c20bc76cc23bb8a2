// Geosets: a text file of "key" = "value" pairs between begin_metadata and end_metadata after
// the lines !GEOSET and !VERSION. The map settings and the tables it lists (table 1 on top)
// replace the map's layers and view.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/text.h"
#include "standins/mapx/map.h"

namespace standins::mapx {

namespace px = platform::mapx;
namespace fs = std::filesystem;

namespace {

using Keys = std::map<std::string, std::string, platform::ILess>;

// The pairs of the metadata block; a file that is no geoset raises 1003.
Keys readKeys(const fs::path& file) {
  // A file that cannot be opened raises the same error as one that is not a geoset. CRs are
  // stripped by hand below.
  std::ifstream in(file, std::ios::binary);
  if (!in) fail(px::kErrorCannotOpenTable);
  Keys keys;
  std::string line;
  // header becomes true at the first non-blank line, which must be !GEOSET. inside marks the
  // metadata block, and only lines within it are read as pairs.
  bool header = false, inside = false;
  while (std::getline(in, line)) {
    // Handles CRLF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view l = platform::trim(line);
    if (l.empty()) continue;
    if (!header) {
      if (!platform::iequals(l, "!GEOSET")) fail(px::kErrorCannotOpenTable);
      header = true;
    } else if (platform::iequals(l, "begin_metadata")) {
      inside = true;
    } else if (platform::iequals(l, "end_metadata")) {
      inside = false;
    } else if (inside && l.front() == '"') {
      const size_t keyEnd = l.find('"', 1);
      const size_t eq = keyEnd == std::string_view::npos ? keyEnd : l.find('=', keyEnd);
      // Skips a line with no closing quote on the key or no '=' after it.
      if (eq == std::string_view::npos) continue;
      std::string_view value = platform::trim(l.substr(eq + 1));
      // Outer quotes are stripped only when both are present; "abc stays as written.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      // A repeated key overwrites the earlier one, and keys compare without regard to case.
      keys[std::string(l.substr(1, keyEnd - 1))] = std::string(value);
    }
  }
  // An empty or blank-only file raises as well.
  if (!header) fail(px::kErrorCannotOpenTable);
  return keys;
}

const std::string* find(const Keys& keys, const std::string& key) {
  auto it = keys.find(key);
  return it == keys.end() ? nullptr : &it->second;
}

bool truth(const std::string& v) {
  // Any other text, such as "yes", counts as false.
  return platform::iequals(v, "TRUE") || v == "1";
}

std::optional<double> number(std::string_view v) {
  v = platform::trim(v);
  double x = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), x);
  // The whole trimmed text must parse: "12abc" gives nullopt.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return std::nullopt;
  return x;
}

// A unit by code or by name.
std::optional<int32_t> unitOf(const std::string& v) {
  // A name is matched first, then a numeric code whose metres per unit is positive. A code such as
  // "7.9" is truncated to 7 before it is checked.
  for (const px::DistanceUnit& u : px::kDistanceUnits)
    if (platform::iequals(u.name, v)) return u.code;
  if (auto n = number(v); n && metresPerUnit(static_cast<int32_t>(*n)) > 0)
    return static_cast<int32_t>(*n);
  return std::nullopt;
}

}  // namespace

void MapObject::readGeoset(const std::string& name) {
  const fs::path file(name);
  const Keys keys = readKeys(file);
  // Existing layers go before any table is read. The map unit falls back to miles when the key is
  // absent or unrecognised.
  layers_->removeAll();
  viewSet_ = false;
  mapUnit_ = px::kUnitMile;
  if (const std::string* unit = find(keys, "\\GEOSET\\MAPUNIT"))
    if (auto code = unitOf(*unit)) mapUnit_ = *code;
  const std::string* title = find(keys, "\\GEOSET\\NAME");
  geosetName_ = title ? *title : std::string();

  // The tables in their numbers' order, table 1 on top.
  std::map<int, std::string> tables;
  // For the key \TABLE\3\FILE, rest is "3\FILE", n is 3 and r.ptr points at "\FILE". Other table
  // keys, such as \TABLE\3\ISVISIBLE, fail the suffix test and are skipped.
  for (const auto& [key, value] : keys) {
    if (!platform::istartsWith(key, "\\TABLE\\")) continue;
    const std::string_view rest = std::string_view(key).substr(7);
    int n = 0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (r.ec == std::errc() && platform::iequals(std::string_view(r.ptr), "\\FILE"))
      tables[n] = value;
  }
  // std::map visits the numbers in ascending order, so table 1 is added first and each later table
  // goes below it.
  for (const auto& [n, tableFile] : tables) {
    fs::path path(tableFile);
    // A relative table path is taken from the geoset's folder, not from the working directory.
    if (path.is_relative()) path = file.parent_path() / path;
    auto layer =
        std::dynamic_pointer_cast<LayerObject>(layers_->add(path.string(), layers_->count() + 1));
    // For table 3 the prefix is \TABLE\3\, and its settings are looked up under it.
    const std::string prefix = "\\TABLE\\" + std::to_string(n) + "\\";
    const auto value = [&](const char* k) { return find(keys, prefix + k); };
    // An absent key leaves that layer setting at its default.
    if (const std::string* v = value("ISVISIBLE")) layer->setVisible(truth(*v));
    if (const std::string* v = value("ZOOM\\ALLOW")) layer->setZoomLayer(truth(*v));
    if (const std::string* v = value("ZOOM\\MIN"))
      if (auto x = number(*v)) layer->setZoomMin(*x);
    if (const std::string* v = value("ZOOM\\MAX"))
      if (auto x = number(*v)) layer->setZoomMax(*x);
    if (const std::string* v = value("AUTOLABEL")) layer->setAutoLabel(truth(*v));
    if (const std::string* v = value("OVERRIDESTYLE")) layer->setOverrideStyle(truth(*v));
    if (const std::string* v = value("LABEL\\POSITION"))
      if (auto x = number(*v)) layer->ownLabels()->setPosition(static_cast<int32_t>(*x));
    // Each label field adds a new layer dataset. The dataset is set before the field, because the
    // field must belong to the label's current dataset. A name the dataset lacks leaves no field
    // set.
    if (const std::string* v = value("LABEL\\FIELD")) {
      auto dataset = std::dynamic_pointer_cast<DatasetObject>(
          datasets_->add(px::kDatasetTypeLayer, layer, {}));
      layer->ownLabels()->setDataset(dataset);
      if (auto field = dataset->ownFields()->find(*v)) layer->ownLabels()->setDataField(field);
    }
  }
  // Expects "x,y", for example "12.5,-3". If there is no comma or either part fails to parse, the
  // center and viewSet_ stay unchanged.
  if (const std::string* v = find(keys, "\\GEOSET\\CENTER")) {
    const size_t comma = v->find(',');
    const auto x = number(std::string_view(*v).substr(0, comma));
    const auto y =
        comma == std::string::npos ? std::nullopt : number(std::string_view(*v).substr(comma + 1));
    if (x && y) {
      centerX_ = *x;
      centerY_ = *y;
      viewSet_ = true;
    }
  }
  // Only a positive zoom is taken.
  if (const std::string* v = find(keys, "\\GEOSET\\ZOOMLEVEL"))
    if (auto z = number(*v); z && *z > 0) {
      zoom_ = *z;
      viewSet_ = true;
    }
}

}  // namespace standins::mapx
