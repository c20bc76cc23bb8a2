// Reading and writing MapInfo table files through GDAL/OGR's "MapInfo File" driver. The driver
// reports SmallInt columns as Integer and Logical ones as Char(1), so the column definitions
// of the file's own text (.TAB "Fields", .MIF "Columns") give the types; the coordsys bounds,
// which OGR does not report, come from the .MAP header.
#include "standins/mapinfo/table_storage.h"

#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/charsets.h"
#include "platform/os/files.h"
#include "platform/text.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/metadata.h"

namespace standins::mapinfo::storage {

namespace fs = std::filesystem;

namespace {

constexpr int kDriverCharWidth = Column::kFieldBytes;

void registerDrivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

// Keeps GDAL's messages off stderr while the stand-in works, counting its failures: they are
// reported as MapInfo's own errors.
class QuietGdal {
 public:
  QuietGdal() {
    registerDrivers();
    CPLPushErrorHandlerEx(countFailure, &failures_);
    CPLErrorReset();
  }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;

  // The failures GDAL reported since. The driver reads on past a file cut short ("Attempt to
  // read past end of data block"), answering the rows and objects it could read.
  int failures() const noexcept { return failures_; }

 private:
  static void CPL_STDCALL countFailure(CPLErr type, CPLErrorNum, const char*) {
    if (type >= CE_Failure) ++*static_cast<int*>(CPLGetErrorHandlerUserData());
  }
  int failures_ = 0;
};

struct DatasetCloser {
  void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

struct FeatureDeleter {
  void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};
using FeaturePtr = std::unique_ptr<OGRFeature, FeatureDeleter>;

bool hasExtension(const fs::path& p, std::string_view ext) {
  return platform::iequals(p.extension().string(), ext);
}

// ---------------------------------------------------------------------------------------------
// The file's own text: column definitions and charset.

struct FileHeader {
  std::vector<Column> columns;
  std::string charset;
};

// "name Type [(w[,d])] [Index n] [;]"
std::optional<Column> parseColumnLine(std::string_view line) {
  line = platform::trim(line);
  size_t i = 0;
  const auto word = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '(' && line[i] != ';')
      ++i;
    return line.substr(start, i - start);
  };
  Column c;
  c.name = std::string(word());
  const auto type = columnTypeOfName(word());
  if (c.name.empty() || !type) return std::nullopt;
  c.type = *type;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '(') {
    const size_t close = line.find(')', i);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string inside(line.substr(i + 1, close - i - 1));
    int w = 0, d = 0;
    if (std::sscanf(inside.c_str(), "%d , %d", &w, &d) < 1) return std::nullopt;
    c.width = w;
    c.decimals = d;
    i = close + 1;
  }
  if (platform::iequals(word(), "Index")) c.indexed = true;
  if (c.type != ColumnType::Char && c.type != ColumnType::Decimal) c.width = c.decimals = 0;
  return c;
}

// Reads up to `size` bytes at fd's position into `into`, again after an interrupted or short
// read, stopping early only at the file's end; `got` the bytes read. False on a failure.
bool readUpTo(int fd, char* into, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, into + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The bytes of a file, read whole; empty when it cannot be read.
std::string wholeFile(const fs::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// The next line of text from `at` (as getline gives it, without its "\n"); false at the end.
bool nextLine(std::string_view text, size_t& at, std::string& line) {
  if (at >= text.size()) return false;
  const size_t end = text.find('\n', at);
  line.assign(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
  at = end == std::string_view::npos ? text.size() : end + 1;
  return true;
}

// The header of the table file at path, whose bytes are `text`.
FileHeader readHeader(const fs::path& path, std::string_view text) {
  FileHeader h;
  std::string line;
  const bool mif = hasExtension(path, ".mif");
  size_t wanted = 0;
  bool inColumns = false;
  size_t at = 0;
  for (int lines = 0; nextLine(text, at, line) && lines < 10000; ++lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view t = platform::trim(line);
    if (inColumns) {
      if (t.empty()) continue;
      auto c = parseColumnLine(t);
      if (!c) return FileHeader{{}, h.charset};
      h.columns.push_back(std::move(*c));
      if (h.columns.size() == wanted) break;
      continue;
    }
    if (platform::istartsWith(t, "!charset ")) {
      h.charset = std::string(platform::trim(t.substr(9)));
    } else if (mif && platform::istartsWith(t, "Charset ")) {
      std::string_view v = platform::trim(t.substr(8));
      if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
      h.charset = std::string(v);
    } else if (platform::istartsWith(t, mif ? "Columns " : "Fields ")) {
      wanted = static_cast<size_t>(std::atoi(std::string(t.substr(mif ? 8 : 7)).c_str()));
      inColumns = wanted > 0;
      if (!inColumns) break;
    } else if (mif && platform::iequals(t, "Data")) {
      break;
    }
  }
  if (h.columns.size() != wanted) h.columns.clear();
  return h;
}

// The column the driver reports, for files whose own text gave no definitions.
Column columnOfField(const OGRFieldDefn& f) {
  Column c;
  c.name = f.GetNameRef();
  switch (f.GetType()) {
    case OFTInteger:
      c.type = f.GetSubType() == OFSTBoolean ? ColumnType::Logical
               : f.GetSubType() == OFSTInt16 ? ColumnType::SmallInt
                                             : ColumnType::Integer;
      break;
    case OFTInteger64:
      c.type = ColumnType::LargeInt;
      break;
    case OFTReal:
      if (f.GetWidth() > 0) {
        c.type = ColumnType::Decimal;
        c.width = f.GetWidth();
        c.decimals = f.GetPrecision();
      } else {
        c.type = ColumnType::Float;
      }
      break;
    case OFTDate:
      c.type = ColumnType::Date;
      break;
    case OFTTime:
      c.type = ColumnType::Time;
      break;
    case OFTDateTime:
      c.type = ColumnType::DateTime;
      break;
    default:
      c.type = ColumnType::Char;
      c.width =
          std::clamp(f.GetWidth() > 0 ? f.GetWidth() : kDriverCharWidth, 1, Column::kMaxCharWidth);
      break;
  }
  return c;
}

// ---------------------------------------------------------------------------------------------
// The .MAP header: scale and displacement of MapInfo's integer coordinates, whose range
// -1e9..1e9 spans the coordsys bounds.

double readDouble(const unsigned char* p) {
  uint64_t bits = 0;
  for (int k = 7; k >= 0; --k) bits = (bits << 8) | p[k];
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

int32_t readInt32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

std::optional<fs::path> companion(const fs::path& tab, std::string_view ext) {
  std::error_code ec;
  for (std::string e : {platform::lower(ext), platform::upper(ext)}) {
    fs::path p = tab;
    p.replace_extension(e);
    if (fs::exists(p, ec)) return p;
  }
  return std::nullopt;
}

// The bounds the .MAP at `map` (none: the table has none) gives.
bool readMapBounds(const std::optional<fs::path>& map, std::array<double, 4>& out) {
  if (!map) return false;
  unsigned char h[0x190];
  const int fd = ::open(map->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  const bool read = readUpTo(fd, reinterpret_cast<char*>(h), sizeof h, got);
  ::close(fd);
  if (!read || got < sizeof h) return false;
  if (readInt32(h + 0x100) != 42424242) return false;
  const int version = h[0x104] | h[0x105] << 8;
  const int quadrant = h[0x161];
  double xScale = readDouble(h + 0x170), yScale = readDouble(h + 0x178);
  double xDispl = readDouble(h + 0x180), yDispl = readDouble(h + 0x188);
  if (version <= 100) {
    xScale = yScale = std::pow(10.0, h[0x160]);
    xDispl = yDispl = 0;
  }
  if (xScale == 0 || yScale == 0) return false;
  const bool flipX = quadrant == 0 || quadrant == 2 || quadrant == 3;
  const bool flipY = quadrant == 0 || quadrant == 3 || quadrant == 4;
  const auto x = [&](double n) { return flipX ? -(n + xDispl) / xScale : (n - xDispl) / xScale; };
  const auto y = [&](double n) { return flipY ? -(n + yDispl) / yScale : (n - yDispl) / yScale; };
  const double x1 = x(-1e9), x2 = x(1e9), y1 = y(-1e9), y2 = y(1e9);
  // A scale so small (or odd) that the bounds are not finite gives none: they are worked out
  // of the objects when the table is written, as for a new table.
  if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2))
    return false;
  out = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  return true;
}

bool readCoordBounds(const fs::path& tab, std::array<double, 4>& out) {
  return readMapBounds(companion(tab, ".map"), out);
}

// ---------------------------------------------------------------------------------------------
// Cells.

// A Windows-1252 text as UTF-8, as Windows reads it: the code page's five unassigned codes
// stand for the C1 controls of their numbers (the symbol fonts' codes), which the driver's
// recoding would pass over.
std::string fromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    const auto code = static_cast<unsigned char>(b);
    if (code < 0x80) {
      out += b;
      continue;
    }
    charset::appendUtf8(out, charset::fromCp1252(code));
  }
  return out;
}

// cp1252: the driver gave the file's Windows-1252 bytes as they are (it read the table as
// Neutral). undecoded: the code page of the file's bytes, which the driver gave as they are
// (it has no name for the charset); nullptr when it gave UTF-8.
Value cellOfField(const OGRFeature& f, int i, const Column& c, const OGRFieldDefn& field,
                  bool cp1252, const platform::CodePage* undecoded) {
  if (!f.IsFieldSetAndNotNull(i)) return c.empty();
  switch (c.type) {
    case ColumnType::Char: {
      std::string s = cp1252      ? fromWindows1252(f.GetFieldAsString(i))
                      : undecoded ? undecoded->decode(f.GetFieldAsString(i))
                                  : std::string(f.GetFieldAsString(i));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      s.resize(charset::fitOffset(s, static_cast<size_t>(c.width), c.utf8));
      return Value(std::move(s));
    }
    case ColumnType::Integer:
      return Value(static_cast<int32_t>(f.GetFieldAsInteger(i)));
    case ColumnType::SmallInt:
      return Value(static_cast<int16_t>(f.GetFieldAsInteger(i)));
    case ColumnType::Float:
      return Value(f.GetFieldAsDouble(i));
    case ColumnType::Decimal:
      return Value(Decimal{f.GetFieldAsDouble(i), c.decimals});
    case ColumnType::Date:
    case ColumnType::Time:
    case ColumnType::DateTime: {
      int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
      float ss = 0;
      if (!f.GetFieldAsDateTime(i, &y, &m, &d, &hh, &mm, &ss, &tz)) return c.empty();
      const auto ms = static_cast<int32_t>(
          std::clamp<long>((hh * 60L + mm) * 60000L + std::lround(ss * 1000), 0, Time::kDay - 1));
      if (c.type == ColumnType::Time) return Value(Time{ms});
      if (y <= 0) return c.empty();
      const Date date{y * 10000 + m * 100 + d};
      if (c.type == ColumnType::Date) return Value(date);
      return Value(DateTime{date, ms});
    }
    case ColumnType::LargeInt:
      return Value(static_cast<int64_t>(f.GetFieldAsInteger64(i)));
    case ColumnType::Logical:
      if (field.GetType() == OFTString) {
        const char* s = f.GetFieldAsString(i);
        return Value(s[0] == 'T' || s[0] == 't');
      }
      return Value(f.GetFieldAsInteger(i) != 0);
  }
  return c.empty();
}

// A text as Windows-1252 stores it, one byte a character, as the driver's recoding makes it;
// false when it is not whole UTF-8 (the driver's recoding then decides).
bool toWindows1252(std::string_view text, std::string& out) {
  out.clear();
  std::string again;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    const size_t from = i;
    const char32_t c = charset::decode(text, i);
    // A byte that starts no valid sequence decodes as the code page's character of it, whose
    // UTF-8 is other bytes.
    again.clear();
    charset::appendUtf8(again, c);
    if (again != text.substr(from, i - from)) return false;
    // A character the code page lacks is passed over, as the driver's recoding passes over
    // each byte it cannot convert; the C1 controls of the five unassigned codes are written as
    // those bytes, as Windows writes them.
    const int code = charset::toCp1252(c);
    if (code < 0) continue;
    out += static_cast<char>(code);
  }
  return true;
}

// How texts reach the driver: recoded by it (nothing set), or as the file stores them, the
// table declared Neutral so that the driver recodes nothing: in Windows-1252 (cp1252), in
// another code page (page: one the driver has no name for), or as they are (asIs: a charset
// stored as UTF-8 that the driver has no name for, or a table naming no charset).
struct OwnBytes {
  bool cp1252 = false;
  const platform::CodePage* page = nullptr;
  bool asIs = false;
  bool any() const noexcept { return cp1252 || page || asIs; }
};

// utf8: the file's charset stores text as UTF-8 (see charset::storesUtf8). own: how the text
// goes to the driver; false when it cannot go in Windows-1252 (the write is then left to the
// driver's recoding).
bool setField(OGRFeature& f, int i, const Column& c, const Value& v, bool utf8,
              const OwnBytes& own) {
  switch (c.type) {
    case ColumnType::Char: {
      // The driver cuts a longer text at the byte, through a character if need be: a value
      // wider than the file's field (a copy in another charset, a column wider than the
      // driver writes) is cut here at a whole character.
      std::string text = v.isString() ? v.string() : v.text();
      text.resize(charset::fitOffset(
          text, static_cast<size_t>(std::clamp(c.width, 1, kDriverCharWidth)), utf8));
      if (own.cp1252) {
        std::string stored;
        if (!toWindows1252(text, stored)) return false;
        f.SetField(i, stored.c_str());
        return true;
      }
      f.SetField(i, own.page ? own.page->encode(text).c_str() : text.c_str());
      return true;
    }
    case ColumnType::Integer:
    case ColumnType::SmallInt:
      f.SetField(i, static_cast<int>(v.number()));
      return true;
    case ColumnType::Float:
    case ColumnType::Decimal:
      f.SetField(i, v.number());
      return true;
    case ColumnType::Date:
      if (v.is(Type::Date) && v.date().ymd != 0)
        f.SetField(i, v.date().year(), v.date().month(), v.date().day());
      return true;
    case ColumnType::Time:
      if (v.is(Type::Time) && !v.time().none())
        f.SetField(i, 0, 0, 0, v.time().ms / 3600000, v.time().ms / 60000 % 60,
                   static_cast<float>(v.time().ms / 1000 % 60) +
                       static_cast<float>(v.time().ms % 1000) / 1000.0f);
      return true;
    case ColumnType::DateTime:
      if (v.is(Type::DateTime) && !v.dateTime().none()) {
        const DateTime t = v.dateTime();
        f.SetField(i, t.date.year(), t.date.month(), t.date.day(), t.ms / 3600000,
                   t.ms / 60000 % 60,
                   static_cast<float>(t.ms / 1000 % 60) + static_cast<float>(t.ms % 1000) / 1000.0f);
      }
      return true;
    case ColumnType::LargeInt:
      // The driver writes no LargeInt: a Float's 8 bytes stand in, put right afterwards.
      return true;
    case ColumnType::Logical:
      f.SetField(i, v.is(Type::Logical) && v.logical() ? "T" : "F");
      return true;
  }
  return true;
}

// The driver's field for a column: type, width and precision.
struct FieldShape {
  OGRFieldType type;
  int width = 0;
  int precision = 0;
};

FieldShape fieldOfColumn(const Column& c) {
  switch (c.type) {
    case ColumnType::Char:
      return {OFTString, std::clamp(c.width, 1, kDriverCharWidth)};
    case ColumnType::Integer:
    case ColumnType::SmallInt:
      return {OFTInteger};
    case ColumnType::Float:
      return {OFTReal};
    case ColumnType::Decimal:
      // The driver refuses a Decimal one wide; the .DAT's own descriptor is put right after.
      return {OFTReal, std::max(c.width, 2), c.decimals};
    case ColumnType::Date:
      return {OFTDate};
    case ColumnType::Logical:
      return {OFTString, 1};
    case ColumnType::Time:
      return {OFTTime};
    case ColumnType::DateTime:
      return {OFTDateTime};
    case ColumnType::LargeInt:
      return {OFTReal};
  }
  return {OFTString, kDriverCharWidth};
}

std::string coordSysOf(const OGRSpatialReference* srs) {
  if (!srs) return {};
  char* text = nullptr;
  std::string clause;
  if (srs->exportToMICoordSys(&text) == OGRERR_NONE && text) clause = text;
  CPLFree(text);
  return clause;
}

// Writes the table's files under the temporary name; false when the driver refuses anything.
// The dataset is closed on return, so the caller may remove what it left.
// Marks records of a written .DAT deleted, as the driver's DeleteFeature does for a table
// without objects in those records: the record's first byte becomes "*". The driver's own
// DeleteFeature seeks and rewrites its blocks for each record, a cost that grows with the
// table; the flag alone is what reading back looks at.
bool markDeleted(const fs::path& dat, const std::vector<GIntBig>& fids) {
  if (fids.empty()) return true;
  std::fstream file(dat, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) return false;
  unsigned char header[12] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  const uint32_t records = header[4] | header[5] << 8 | header[6] << 16 | uint32_t{header[7]} << 24;
  const uint32_t headerLength = header[8] | header[9] << 8;
  const uint32_t recordLength = header[10] | header[11] << 8;
  for (GIntBig fid : fids) {
    if (fid < 1 || static_cast<uint64_t>(fid) > records) return false;
    file.seekp(static_cast<std::streamoff>(headerLength) +
               static_cast<std::streamoff>(fid - 1) * recordLength);
    file.put('*');
  }
  return static_cast<bool>(file.flush());
}

// The dataset of table at path (a file of GDAL's), with the ids of the deleted records kept as
// records: the driver cannot write a deleted record, they are marked in the .dat afterwards.
// ids: the row of each record written, in record order.
// own: how the texts go to the driver (see OwnBytes); false when a text cannot be given so.
bool buildDataset(const Table& table, const fs::path& temp, bool mif, const std::string& encoding,
                  const OwnBytes& own, const WriteOptions& options, std::vector<GIntBig>& deleted,
                  std::vector<int32_t>& ids) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
  if (!driver) return false;
  char** dsOptions = mif ? CSLSetNameValue(nullptr, "FORMAT", "MIF") : nullptr;
  DatasetPtr ds(driver->Create(temp.string().c_str(), 0, 0, 0, GDT_Unknown, dsOptions));
  CSLDestroy(dsOptions);
  if (!ds) return false;

  OGRSpatialReference srs;
  const bool mappable = table.mappable();
  if (mappable) {
    if (srs.importFromMICoordSys(table.coordSys().c_str()) != OGRERR_NONE) return false;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  }
  char** layerOptions = CSLSetNameValue(nullptr, "ENCODING", own.any() ? "" : encoding.c_str());
  // Bounds kept only when they make a box (finite, wider and higher than nothing): others would
  // give the .MAP no scale, and the driver chooses them for the coordsys, as for a new table.
  const auto& kept = table.coordBounds();
  const bool box =
      std::all_of(kept.begin(), kept.end(), [](double v) { return std::isfinite(v); }) &&
      kept[0] < kept[2] && kept[1] < kept[3];
  if (mappable && options.keepBounds && !mif && box) {
    const auto& b = kept;
    char bounds[128];
    std::snprintf(bounds, sizeof bounds, "%.17g,%.17g,%.17g,%.17g", b[0], b[1], b[2], b[3]);
    layerOptions = CSLSetNameValue(layerOptions, "BOUNDS", bounds);
  }
  OGRLayer* layer = ds->CreateLayer(temp.stem().string().c_str(), mappable ? &srs : nullptr,
                                    mappable ? wkbUnknown : wkbNone, layerOptions);
  CSLDestroy(layerOptions);
  if (!layer) return false;

  const std::vector<Column>& columns = table.columns();
  for (const Column& c : columns) {
    const FieldShape shape = fieldOfColumn(c);
    OGRFieldDefn field((own.page ? own.page->encode(c.name) : c.name).c_str(), shape.type);
    field.SetWidth(shape.width);
    field.SetPrecision(shape.precision);
    if (layer->CreateField(&field) != OGRERR_NONE) return false;
  }
  for (const Column& c : columns) {
    // The driver would index a LargeInt's stand-in Float, whose keys are not the values.
    if (!c.indexed || mif || c.type == ColumnType::LargeInt) continue;
    const std::string sql =
        std::string("CREATE INDEX ON \"") + layer->GetName() + "\" USING \"" + c.name + "\"";
    ds->ExecuteSQL(sql.c_str(), nullptr, nullptr);
    if (CPLGetLastErrorType() == CE_Failure) return false;
  }

  const bool keepDeleted = options.keepDeleted && !mif;
  const int32_t n = table.rowCount();
  GIntBig expected = 0;
  for (int32_t id = 1; id <= n; ++id) {
    const bool live = table.isLive(id);
    if (!live && !keepDeleted) continue;
    OGRFeature f(layer->GetLayerDefn());
    if (!live) {
      // A deleted record's values are never read again. Its indexed fields take the record's
      // number: the driver's index slows to a crawl on many equal keys, and a run of deleted
      // records would otherwise give it one empty key each.
      for (size_t k = 0; k < columns.size(); ++k)
        if (columns[k].indexed) f.SetField(static_cast<int>(k), static_cast<GIntBig>(id));
    } else {
      for (size_t k = 0; k < columns.size(); ++k)
        if (!setField(f, static_cast<int>(k), columns[k], table.value(id, k),
                      charset::storesUtf8(options.textCharset()), own))
          return false;
      if (const ObjectPtr o = table.object(id)) {
        const auto* g = dynamic_cast<const GeometryObject*>(o.get());
        if (!g || !mappable) return false;
        f.SetGeometry(&g->geometry());
        const std::string style = driverStyleFromClauses(g->style(), g->driverStyle());
        if (!style.empty()) f.SetStyleString(style.c_str());
      }
    }
    if (layer->CreateFeature(&f) != OGRERR_NONE) return false;
    // Row ids are feature ids: the driver numbers a .TAB's new records 1, 2, 3 ...
    if (!mif && f.GetFID() != ++expected) return false;
    if (!live) deleted.push_back(f.GetFID());
    ids.push_back(id);
  }
  CPLErrorReset();
  ds.reset();
  return CPLGetLastErrorType() != CE_Failure;
}

// ---------------------------------------------------------------------------------------------
// Column types the driver does not write. It creates SmallInt columns as Integer (4 bytes a
// record; a native SmallInt is 2) and Logical ones as Char(1) "T"/"F" (a native Logical is one
// byte, 1 or 0); a LargeInt is given to it as a Float (8 bytes, as a native LargeInt's
// little-endian whole number), and it narrows a Decimal definition beyond its own limits
// (more than 20 wide, more than 16 decimals, fewer than 2 places before them); the .TAB's
// field lines and the .DAT's field descriptors and records are put right afterwards, in the
// memory files, before they go to disk.

// A whole memory file of GDAL's; empty when there is none.
std::string memoryFile(const fs::path& file) {
  vsi_l_offset length = 0;
  const GByte* bytes = VSIGetMemFileBuffer(file.string().c_str(), &length, FALSE);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))
               : std::string();
}

bool replaceMemoryFile(const fs::path& file, const std::string& bytes) {
  VSIUnlink(file.string().c_str());
  auto* copy = static_cast<GByte*>(VSIMalloc(std::max<size_t>(bytes.size(), 1)));
  if (!copy) return false;
  std::memcpy(copy, bytes.data(), bytes.size());
  VSILFILE* f = VSIFileFromMemBuffer(file.string().c_str(), copy, bytes.size(), TRUE);
  if (!f) {
    VSIFree(copy);
    return false;
  }
  VSIFCloseL(f);
  return true;
}

// The type of a column as a .TAB field line writes it: "SmallInt", "Char (12)", "Decimal (8,2)".
std::string fieldLineType(const Column& c) {
  std::string t(columnTypeName(c.type));
  if (c.type == ColumnType::Char) t += " (" + std::to_string(c.width) + ")";
  if (c.type == ColumnType::Decimal)
    t += " (" + std::to_string(c.width) + "," + std::to_string(c.decimals) + ")";
  return t;
}

// The .DAT descriptor a column needs when the driver's differs: type letter, length, decimals.
struct DatField {
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

std::optional<DatField> ownDatField(const Column& c) {
  switch (c.type) {
    case ColumnType::SmallInt:
      return DatField{'C', 2, 0};
    case ColumnType::LargeInt:
      return DatField{'C', 8, 0};
    case ColumnType::Logical:
      return DatField{'L', 1, 0};
    case ColumnType::Decimal:
      return DatField{'N', c.width, c.decimals};
    default:
      return std::nullopt;
  }
}

uint32_t readLe(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k)
    v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
  return v;
}

void writeLe(std::string& b, size_t at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k)
    b[at + static_cast<size_t>(k)] = static_cast<char>(v >> (8 * k) & 0xFF);
}

// Rewrites the .TAB field lines and the .DAT of the table just written at memory (a .tab of
// GDAL's memory file system) so that each column keeps its own type. ids: the row of each
// record, in record order. False when the files are not as the driver writes them.
bool keepColumnTypes(const Table& table, const fs::path& memory,
                     const std::vector<int32_t>& ids) {
  const std::vector<Column>& columns = table.columns();
  if (std::none_of(columns.begin(), columns.end(),
                   [](const Column& c) { return ownDatField(c).has_value(); }))
    return true;

  fs::path datPath = memory;
  datPath.replace_extension("dat");
  const std::string dat = memoryFile(datPath);
  if (dat.size() < 32) return false;
  const uint32_t records = readLe(dat, 4, 4);
  const size_t headerLength = readLe(dat, 8, 2);
  const size_t recordLength = readLe(dat, 10, 2);
  if (headerLength < 33 || (headerLength - 33) % 32 != 0 ||
      (headerLength - 33) / 32 != columns.size() ||
      dat.size() < headerLength + size_t{records} * recordLength || records != ids.size())
    return false;

  // Where each field lies in a record of the driver's file and of the new one.
  struct Layout {
    size_t from = 0, fromLength = 0, to = 0;
    DatField field;
    bool own = false;
  };
  std::vector<Layout> layout(columns.size());
  std::string out = dat.substr(0, headerLength);
  size_t from = 1, to = 1;
  for (size_t k = 0; k < columns.size(); ++k) {
    const size_t d = 32 + 32 * k;
    Layout& l = layout[k];
    l.from = from;
    l.fromLength = static_cast<unsigned char>(dat[d + 16]);
    l.to = to;
    l.field = DatField{dat[d + 11], static_cast<int>(l.fromLength),
                       static_cast<unsigned char>(dat[d + 17])};
    if (const auto own = ownDatField(columns[k])) {
      // A LargeInt's descriptor is its Float stand-in's, but its record bytes never are.
      l.own = own->type != l.field.type || own->length != l.field.length ||
              own->decimals != l.field.decimals || columns[k].type == ColumnType::LargeInt;
      l.field = *own;
    }
    if (l.field.length < 1 || l.field.length > 254 || l.field.decimals > 255) return false;
    out[d + 11] = l.field.type;
    out[d + 16] = static_cast<char>(l.field.length);
    out[d + 17] = static_cast<char>(l.field.decimals);
    from += l.fromLength;
    to += static_cast<size_t>(l.field.length);
  }
  if (from != recordLength || to > 0xFFFF) return false;
  // Decimal columns within the driver's limits alone: its files stand as written.
  if (std::none_of(layout.begin(), layout.end(), [](const Layout& l) { return l.own; }))
    return true;
  writeLe(out, 10, static_cast<uint32_t>(to), 2);

  out.reserve(dat.size() + size_t{records} * to);
  for (size_t r = 0; r < records; ++r) {
    const std::string_view old(dat.data() + headerLength + r * recordLength, recordLength);
    std::string record(to, ' ');
    record[0] = old[0];
    const int32_t id = ids[r];
    const bool live = table.isLive(id);
    for (size_t k = 0; k < columns.size(); ++k) {
      const Layout& l = layout[k];
      const auto length = static_cast<size_t>(l.field.length);
      const Column& c = columns[k];
      if (c.type == ColumnType::SmallInt) {
        // The low half of the driver's little-endian Integer (a deleted record's number).
        uint32_t n = readLe(dat, headerLength + r * recordLength + l.from, 2);
        if (live) {
          const int64_t whole = roundToWhole(table.value(id, k).number());
          n = static_cast<uint16_t>(std::clamp<int64_t>(whole, -32768, 32767));
        }
        writeLe(record, l.to, n, 2);
      } else if (c.type == ColumnType::LargeInt) {
        // Eight bytes little-endian, two's complement; a deleted record's are zero.
        const Value v = live ? table.value(id, k) : Value(int64_t{0});
        const uint64_t n = static_cast<uint64_t>(
            v.is(Type::LargeInt) ? v.largeInt() : roundToWhole(v.number()));
        writeLe(record, l.to, static_cast<uint32_t>(n), 4);
        writeLe(record, l.to + 4, static_cast<uint32_t>(n >> 32), 4);
      } else if (c.type == ColumnType::Logical) {
        // A native table's Logical is one byte, 1 or 0 (the driver's Char(1) held "T"/"F").
        const Value v = live ? table.value(id, k) : Value(false);
        record[l.to] = static_cast<char>(v.is(Type::Logical) && v.logical() ? 1 : 0);
      } else if (c.type == ColumnType::Decimal && l.own) {
        // The number right-aligned in the column's own width, as the driver writes one; a
        // deleted record's stays blank.
        if (!live) continue;
        char text[400];
        const int n = std::snprintf(text, sizeof text, "%*.*f", l.field.length, l.field.decimals,
                                    table.value(id, k).number());
        if (n < 0 || static_cast<size_t>(n) > length) return false;
        record.replace(l.to, length, text, static_cast<size_t>(n));
      } else {
        record.replace(l.to, length, old.substr(l.from, std::min(length, l.fromLength)));
      }
    }
    out += record;
  }
  out.append(dat, headerLength + size_t{records} * recordLength, std::string::npos);

  // The .TAB: "Fields n" and one line a column, "  name Type [(w[,d])] [Index i] ;".
  fs::path tabPath = memory;
  tabPath.replace_extension("tab");
  std::string tab = memoryFile(tabPath);
  size_t at = platform::ifind(tab, "\n  Fields ");
  if (at == std::string::npos) return false;
  at = tab.find('\n', at + 1);
  for (const Column& c : columns) {
    if (at == std::string::npos) return false;
    const size_t start = at + 1;
    const size_t end = tab.find('\n', start);
    if (end == std::string::npos) return false;
    std::string line = tab.substr(start, end - start);
    // The name is the first word; the type runs to " Index" or " ;".
    const size_t name = line.find_first_not_of(' ');
    const size_t typeStart = name == std::string::npos ? name : line.find(' ', name);
    if (typeStart == std::string::npos) return false;
    size_t typeEnd = platform::ifind(std::string_view(line).substr(typeStart + 1), " Index ");
    typeEnd = typeEnd == std::string::npos ? line.rfind(" ;") : typeStart + 1 + typeEnd;
    if (typeEnd == std::string::npos || typeEnd <= typeStart) return false;
    if (ownDatField(c)) line.replace(typeStart + 1, typeEnd - typeStart - 1, fieldLineType(c));
    tab.replace(start, end - start, line);
    at = tab.find('\n', start);
  }
  return replaceMemoryFile(datPath, out) && replaceMemoryFile(tabPath, tab);
}

// Raises "Unable to write file <path>: table <t> column <c> cannot hold <v>." for the first
// value of a live row the file cannot hold: a Decimal wider than its column (the driver then
// refuses the whole file). Values stored through the session's statements always fit. An
// interchange file has no LargeInt: such a column is refused whole ("LargeInt values"). A
// text the file's charset lacks characters of (a copy in another charset) is refused too, and
// so is a text longer than its field: a query's worked-out column wider than a field holds, a
// text whose characters take more bytes in a copy's charset (the bytes named).
void checkValuesFit(const Table& table, const std::string& path, const WriteOptions& options,
                    bool mif) {
  const std::vector<Column>& columns = table.columns();
  const charset::Repertoire* repertoire = charset::Repertoire::of(options.textCharset());
  const bool utf8 = charset::storesUtf8(options.textCharset());
  for (size_t k = 0; k < columns.size(); ++k) {
    const Column& c = columns[k];
    if (mif && c.type == ColumnType::LargeInt)
      errors::cannotWriteValue(path, table.name(), c.name, "LargeInt values");
    if (c.type == ColumnType::Char && (c.width > kDriverCharWidth || (utf8 && !c.utf8))) {
      const int32_t field = fieldOfColumn(c).width;
      for (int32_t id = table.firstLiveRow(); id <= table.rowCount(); ++id) {
        if (!table.isLive(id)) continue;
        const size_t bytes = charset::storedBytes(table.value(id, k).text(), utf8);
        if (bytes > static_cast<size_t>(field))
          errors::cannotWriteText(path, table.name(), c.name, bytes, field);
      }
    }
    if (c.type == ColumnType::Char && repertoire && repertoire != c.repertoire) {
      for (int32_t id = table.firstLiveRow(); id <= table.rowCount(); ++id) {
        if (!table.isLive(id)) continue;
        const Value v = table.value(id, k);
        if (!repertoire->missing(v.text()).empty())
          errors::cannotWriteValue(path, table.name(), c.name, v.text());
      }
    }
    if (c.type != ColumnType::Decimal) continue;
    for (int32_t id = table.firstLiveRow(); id <= table.rowCount(); ++id) {
      if (!table.isLive(id)) continue;
      const Value v = table.value(id, k);
      char text[400];
      const int n =
          std::snprintf(text, sizeof text, "%.*f", std::clamp(c.decimals, 0, 16), v.number());
      if (n < 0 || n > c.width || !std::isfinite(v.number()))
        errors::cannotWriteValue(path, table.name(), c.name, v.text());
    }
  }
}

// The files the driver may leave in its memory file system for a table.
constexpr const char* kWrittenExtensions[] = {"tab", "dat", "map", "id", "ind", "mif", "mid"};

void removeMemoryFiles(const fs::path& memory) {
  for (const char* e : kWrittenExtensions) {
    fs::path file = memory;
    file.replace_extension(e);
    VSIUnlink(file.string().c_str());
  }
}

// The written file's charset named `charset` in place of the driver's Neutral, which it writes
// for a table it does not recode, or named nowhere for a table that names no charset (""): a
// .TAB's "!charset" line and its definition's "Charset", a .MIF's "Charset" line. False when
// the file names none.
bool nameCharset(const fs::path& memory, bool mif, std::string_view charset) {
  fs::path file = memory;
  file.replace_extension(mif ? "mif" : "tab");
  std::string text = memoryFile(file);
  const bool none = charset.empty();
  using Naming = std::pair<std::string, std::string>;
  const std::vector<Naming> namings =
      mif ? std::vector<Naming>{{"\nCharset \"Neutral\"\n",
                                 none ? std::string("\n")
                                      : "\nCharset \"" + std::string(charset) + "\"\n"}}
          : std::vector<Naming>{
                {"!charset Neutral\n",
                 none ? std::string() : "!charset " + std::string(charset) + "\n"},
                {" Charset \"Neutral\"\n",
                 none ? std::string("\n") : " Charset \"" + std::string(charset) + "\"\n"}};
  for (const auto& [neutral, named] : namings) {
    const size_t at = text.find(neutral);
    if (at == std::string::npos) return false;
    text.replace(at, neutral.size(), named);
  }
  return replaceMemoryFile(file, text);
}

// The files of a table without rows as the driver writes them (.tab, .dat, .map ... with their
// bytes), kept by what decides those bytes: the kind of file, the encoding and charset, the
// name the layer takes from the file, the columns, the coordsys and the bounds kept, and the
// day (a .DAT header has room for the date of its write, should the driver date it). A
// program's working tables are created anew, empty and alike, at each of its starts: the
// driver builds each definition once a day, and a later write of it takes the same bytes. The
// oldest definition goes once kKept are held.
class EmptyTableFiles {
 public:
  using Files = std::vector<std::pair<std::string, std::string>>;  // extension, bytes
  static constexpr size_t kKept = 32;

  std::optional<Files> find(const std::string& key) {
    std::lock_guard lock(mutex_);
    for (const auto& [k, files] : kept_)
      if (k == key) return files;
    return std::nullopt;
  }
  void keep(std::string key, Files files) {
    std::lock_guard lock(mutex_);
    if (kept_.size() == kKept) kept_.erase(kept_.begin());
    kept_.emplace_back(std::move(key), std::move(files));
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, Files>> kept_;
};

EmptyTableFiles& emptyTableFiles() {
  static EmptyTableFiles files;
  return files;
}

// What the driver's files of table, empty, written at temp depend on (see EmptyTableFiles).
std::string emptyTableKey(const Table& table, const fs::path& temp, bool mif,
                          const std::string& encoding, const WriteOptions& options) {
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  char text[160];
  const auto& b = table.coordBounds();
  std::snprintf(text, sizeof text, "%d-%d-%d|%d%d%d|%.17g,%.17g,%.17g,%.17g|", day.tm_year,
                day.tm_mon, day.tm_mday, mif, options.keepBounds, options.keepDeleted, b[0], b[1],
                b[2], b[3]);
  std::string key = text;
  for (const std::string& part :
       {encoding, options.charset, options.unnamedTexts, temp.stem().string(), table.coordSys()})
    key += std::to_string(part.size()) + ":" + part + "|";
  for (const Column& c : table.columns())
    key += std::to_string(c.name.size()) + ":" + c.name + "," +
           std::to_string(static_cast<int>(c.type)) + "," + std::to_string(c.width) + "," +
           std::to_string(c.decimals) + "," + std::to_string(c.indexed) + "," +
           std::to_string(c.utf8) + "|";
  return key;
}

// Whether every column name is ASCII: the driver recodes column names too, so a table written
// or read past its recoding (as Neutral, the texts converted by the stand-in) must have none
// beyond ASCII.
bool asciiNames(const std::vector<Column>& columns) {
  return std::all_of(columns.begin(), columns.end(), [](const Column& c) {
    return std::all_of(c.name.begin(), c.name.end(),
                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
  });
}

// Whether the driver names the charset of an encoding in the .TAB it writes (it writes Neutral,
// and the texts as given, for an encoding it has no name for: CP1258, UTF-8); asked of the
// driver once an encoding.
bool driverNamesCharset(const std::string& encoding) {
  if (encoding.empty()) return false;
  static std::mutex mutex;
  static std::map<std::string, bool> named;
  const std::lock_guard lock(mutex);
  if (const auto it = named.find(encoding); it != named.end()) return it->second;
  bool names = false;
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
  const std::string folder = "/vsimem/tessaly-charset-" + encoding;
  const std::string file = folder + "/probe.tab";
  if (driver) {
    DatasetPtr ds(driver->Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    char** layerOptions = CSLSetNameValue(nullptr, "ENCODING", encoding.c_str());
    OGRLayer* layer = ds ? ds->CreateLayer("probe", nullptr, wkbNone, layerOptions) : nullptr;
    CSLDestroy(layerOptions);
    OGRFieldDefn field("a", OFTInteger);
    if (layer && layer->CreateField(&field) == OGRERR_NONE) {
      ds.reset();
      const std::string text = memoryFile(fs::path(file));
      names = text.find("!charset ") != std::string::npos &&
              text.find("!charset Neutral") == std::string::npos;
    }
  }
  removeMemoryFiles(fs::path(file));
  named[encoding] = names;
  return names;
}

// Writes the table's files at temp (their names with temp's stem). The driver seeks to and
// reads back its index nodes and map blocks many times a record (an index of wide keys most of
// all): it writes in GDAL's memory file system, and each file goes to disk once, whole.
// error: the system's error number of a file the disk refused, else 0.
bool writeDataset(const Table& table, const fs::path& temp, bool mif, const std::string& encoding,
                  const WriteOptions& options, const std::string& path, int& error) {
  checkValuesFit(table, path, options, mif);
  const std::string key =
      table.rowCount() == 0 ? emptyTableKey(table, temp, mif, encoding, options) : std::string();
  std::optional<EmptyTableFiles::Files> files;
  if (!key.empty()) files = emptyTableFiles().find(key);
  std::vector<GIntBig> deleted;
  if (!files) {
    const fs::path memory = fs::path("/vsimem/tessaly-write") / temp.filename();
    std::vector<int32_t> ids;
    // The driver recodes each text through iconv, a conversion opened and closed for each
    // value. A Windows-1252 table's texts are given to it as the file stores them instead, the
    // table declared Neutral, which the driver does not recode; the .TAB then names the
    // table's own charset. The files are the same.
    // The same for an interchange copy (.mif and .mid): the driver's recoding would pass over
    // the code page's unassigned codes.
    OwnBytes own;
    own.cp1252 = !options.recodeInDriver && encoding == "CP1252" && asciiNames(table.columns());
    // A charset the driver has no name for (it would write the texts as given and name the
    // table Neutral), and a table naming none: the texts go to it in the file's own bytes and
    // the .TAB (or .MIF) names the charset as declared.
    const bool unnamed =
        !platform::iequals(options.charset, "Neutral") && !driverNamesCharset(encoding);
    if (unnamed) {
      own.page = platform::CodePage::of(options.textCharset());
      own.asIs = !own.page;
    }
    bool written = buildDataset(table, memory, mif, encoding, own, options, deleted, ids);
    if (!written && own.cp1252) {
      removeMemoryFiles(memory);
      deleted.clear();
      ids.clear();
      own.cp1252 = false;
      written = buildDataset(table, memory, mif, encoding, own, options, deleted, ids);
    }
    if (written && own.cp1252) written = nameCharset(memory, mif, "WindowsLatin1");
    if (written && unnamed) written = nameCharset(memory, mif, options.charset);
    if (written && !mif) written = keepColumnTypes(table, memory, ids);
    files.emplace();
    for (const char* e : kWrittenExtensions) {
      fs::path file = memory;
      file.replace_extension(e);
      VSIStatBufL stat;
      if (VSIStatL(file.string().c_str(), &stat) != 0) continue;
      vsi_l_offset length = 0;
      // The memory file is taken out of GDAL's file system with its bytes (none when empty:
      // the driver leaves an empty .id for a table without objects).
      GByte* bytes = VSIGetMemFileBuffer(file.string().c_str(), &length, TRUE);
      if (written && bytes)
        files->emplace_back(e, std::string(reinterpret_cast<const char*>(bytes),
                                           static_cast<size_t>(length)));
      else if (written)
        files->emplace_back(e, std::string());
      if (bytes) VSIFree(bytes);
      VSIUnlink(file.string().c_str());
    }
    if (!written) return false;
    if (!key.empty()) emptyTableFiles().keep(key, *files);
  }
  for (const auto& [e, bytes] : *files) {
    fs::path disk = temp;
    disk.replace_extension(e);
    const int fd = ::open(disk.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
      return false;
    }
    if (!platform::os::writeAll(fd, bytes)) {
      error = errno;
      ::close(fd);
      return false;
    }
    if (::close(fd) != 0) {
      error = errno;
      return false;
    }
  }
  fs::path dat = temp;
  dat.replace_extension("dat");
  return markDeleted(dat, deleted);
}

// A .TAB field line of a LargeInt column, which the driver does not read, made a Float's: the
// driver then reads the same eight bytes a record (as a double; the stand-in reads them from the
// .DAT itself). False for every other line.
bool largeIntLineAsFloat(std::string& line) {
  const auto c = parseColumnLine(line);
  if (!c || c->type != ColumnType::LargeInt) return false;
  const size_t at = platform::ifind(line, "LargeInt");
  if (at == std::string::npos) return false;
  line.replace(at, 8, "Float");
  return true;
}

// The LargeInt columns of the native table at tab, read from its .DAT: for each column, the
// value of each record (empty vectors for the other columns). Empty when the .DAT is not as
// the .TAB describes it.
std::vector<std::vector<int64_t>> readLargeIntColumns(const fs::path& tab,
                                                      const std::vector<Column>& columns) {
  std::vector<std::vector<int64_t>> out(columns.size());
  if (std::none_of(columns.begin(), columns.end(),
                   [](const Column& c) { return c.type == ColumnType::LargeInt; }))
    return out;
  const auto datPath = companion(tab, ".dat");
  if (!datPath) return {};
  const std::string dat = wholeFile(*datPath);
  if (dat.size() < 32) return {};
  const auto le = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
      v = v << 8 | static_cast<unsigned char>(dat[at + static_cast<size_t>(k)]);
    return v;
  };
  const uint64_t records = le(4, 4);
  const size_t headerLength = le(8, 2), recordLength = le(10, 2);
  if (headerLength < 33 || (headerLength - 33) / 32 != columns.size() ||
      dat.size() < headerLength + records * recordLength)
    return {};
  size_t offset = 1;
  for (size_t k = 0; k < columns.size(); ++k) {
    const size_t length = static_cast<unsigned char>(dat[32 + 32 * k + 16]);
    if (columns[k].type == ColumnType::LargeInt) {
      if (length != 8 || offset + 8 > recordLength) return {};
      out[k].reserve(records);
      for (uint64_t r = 0; r < records; ++r)
        out[k].push_back(static_cast<int64_t>(le(headerLength + r * recordLength + offset, 8)));
    }
    offset += length;
  }
  return out;
}

// GDAL reads a .TAB whose metadata says "\IsSeamless" = "TRUE" as the union of its sheets; the
// stand-in holds the sheet list itself, so GDAL is given a copy of the table, in a folder of
// its own, without that key; and one whose LargeInt columns read as Float. No copy for other
// tables.
class SheetListCopy {
 public:
  // tab: the table's file, whose bytes are `bytes`.
  SheetListCopy(const std::string& tab, std::string_view bytes) : path_(tab) {
    std::string text, line;
    bool changed = false;
    const bool tabText = hasExtension(fs::path(tab), ".tab");
    for (size_t at = 0; nextLine(bytes, at, line);) {
      if (platform::ifind(line, "\"\\IsSeamless\"") != std::string_view::npos) {
        changed = true;
        continue;
      }
      if (tabText && largeIntLineAsFloat(line)) changed = true;
      text += line + "\n";
    }
    if (!changed) return;
    std::string pattern = (fs::temp_directory_path() / "tessaly-sheets-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const fs::path source(tab);
    std::error_code ec;
    for (const char* ext : {".dat", ".DAT", ".map", ".MAP", ".id", ".ID"}) {
      fs::path part = source;
      part.replace_extension(ext);
      if (fs::is_regular_file(part, ec))
        fs::copy_file(part, folder_ / (source.stem().string() + ext), ec);
    }
    const fs::path copy = folder_ / source.filename();
    std::ofstream(copy, std::ios::binary) << text;
    path_ = copy.string();
  }
  ~SheetListCopy() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  SheetListCopy(const SheetListCopy&) = delete;
  SheetListCopy& operator=(const SheetListCopy&) = delete;

  // The file GDAL opens.
  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
  fs::path folder_;
};

}  // namespace

bool encodingOfCharset(std::string_view charset, std::string& encoding) {
  return charset::encodingOf(charset, encoding);
}

std::string coordSysName(std::string_view clause) {
  QuietGdal quiet;
  OGRSpatialReference srs;
  if (srs.importFromMICoordSys(std::string(clause).c_str()) != OGRERR_NONE) return {};
  // The clause names no authority; the EPSG definition it matches carries the usual name.
  if (srs.AutoIdentifyEPSG() == OGRERR_NONE) {
    const char* code = srs.GetAuthorityCode(nullptr);
    OGRSpatialReference known;
    if (code && known.importFromEPSG(std::atoi(code)) == OGRERR_NONE && known.GetName())
      return known.GetName();
  }
  return srs.GetName() ? std::string(srs.GetName()) : std::string();
}

namespace {

// The files GDAL reads for the table at path, each a file (not a FIFO or a folder that would
// stall or fail the driver); raises "Unable to open file" naming the one that is not.
void checkTableFiles(const std::string& path) {
  const fs::path file(path);
  std::vector<std::string_view> extensions{".dat", ".map", ".id"};
  if (hasExtension(file, ".mif")) extensions = {".mid"};
  for (std::string_view e : extensions) {
    const auto part = companion(file, e);
    std::error_code ec;
    if (part && !fs::is_regular_file(*part, ec))
      errors::cannotOpen(path, part->string() + " is not a file.");
  }
}

// `from`, when given, is the path the files are read through (the same files, reached through
// an open folder); `path` names the table in messages and is the file it keeps.
std::unique_ptr<BaseTable> readTableFiles(const std::string& path, std::string name,
                                          bool recodeInDriver,
                                          const std::string* unnamedTexts = nullptr,
                                          const std::string& from = {});

// The bytes of every file a read of the table at path looks at: the .tab (or .mif) and each
// companion the folder holds in any letter case, by its name, each after its length ("?" for
// one that is no file or cannot be read).
// Two reads of the same path whose files hold the same bytes read the same table. Nothing when
// the files hold more than kReadBytesKept together: such a table is never kept (LastReads), so
// its files are not read a second and a third time for a comparison.
constexpr size_t kReadBytesKept = size_t{1} << 20;

std::optional<std::string> filesContents(const std::string& path) {
  const fs::path file(path);
  const std::vector<std::string_view> extensions =
      hasExtension(file, ".mif") ? std::vector<std::string_view>{".mid"}
                                 : std::vector<std::string_view>{".dat", ".map", ".id", ".ind"};
  std::string contents;
  bool tooLarge = false;
  const auto add = [&contents, &tooLarge](const fs::path& part) {
    if (tooLarge) return;
    // Not blocking: a FIFO in a companion's place is no file and is not waited on.
    const int fd = ::open(part.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      contents += errno == ENOENT ? "-;" : "?;";
      return;
    }
    struct stat st {};
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (whole && contents.size() + static_cast<size_t>(st.st_size) > kReadBytesKept) {
      ::close(fd);
      tooLarge = true;
      return;
    }
    // The bytes are read in place, after room for their length.
    const size_t mark = contents.size();
    size_t at = 0;
    if (whole) {
      const auto size = static_cast<size_t>(st.st_size);
      contents.resize(mark + size);
      whole = readUpTo(fd, contents.data() + mark, size, at);
    }
    ::close(fd);
    contents.resize(whole ? mark + at : mark);
    if (!whole) {
      contents += "?;";
      return;
    }
    contents.insert(mark, std::to_string(at) + ";");
  };
  add(file);
  // Every companion in the folder, whatever its letter case ("t.Dat" as well as "t.dat" and
  // "t.DAT"): any of them may be the one read. A folder that cannot be listed proves nothing.
  std::error_code ec;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string stem = file.stem().string();
  std::vector<std::string> parts;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    if (!platform::iequals(name.stem().string(), stem)) continue;
    const std::string ext = name.extension().string();
    if (std::any_of(extensions.begin(), extensions.end(),
                    [&](std::string_view e) { return platform::iequals(ext, e); }))
      parts.push_back(name.string());
  }
  if (ec) return std::nullopt;
  std::sort(parts.begin(), parts.end());
  for (const std::string& part : parts) {
    contents += part + ":";
    add(folder / part);
  }
  if (tooLarge) return std::nullopt;
  return contents;
}

// The last tables read through the driver, by path, each with the bytes of its files as they
// were read (filesContents): a table opened again (a session reopening it, a later session on
// the same files) whose files hold the same bytes is a copy of that read rather than a second
// read through the driver. A copy's objects are objects of its own on copies of the
// geometries, with nothing worked out of them yet, as a read makes them. Tables whose files
// hold more than kReadBytesKept are read through the driver each time; the oldest read goes
// once kKept are held.
class LastReads {
 public:
  static constexpr size_t kKept = 16;

  std::unique_ptr<BaseTable> copy(const std::string& path, const std::string& contents,
                                  std::string name) {
    std::lock_guard lock(mutex_);
    for (const Read& read : reads_)
      if (read.path == path && read.contents == contents)
        return copyOf(*read.table, std::move(name));
    return nullptr;
  }
  void keep(const std::string& path, std::string contents, const BaseTable& table) {
    auto kept = copyOf(table, table.name());
    std::lock_guard lock(mutex_);
    std::erase_if(reads_, [&](const Read& read) { return read.path == path; });
    if (reads_.size() == kKept) reads_.erase(reads_.begin());
    reads_.push_back({path, std::move(contents), std::move(kept)});
  }

 private:
  struct Read {
    std::string path;
    std::string contents;
    std::unique_ptr<BaseTable> table;
  };

  // The table as readTableFiles made it, under another name.
  static std::unique_ptr<BaseTable> copyOf(const BaseTable& read, std::string name) {
    auto table = std::make_unique<BaseTable>(std::move(name), read.columns());
    for (const BaseTable::Row& row : read.rows()) {
      BaseTable::Row copy{row.values, nullptr, row.deleted};
      if (const auto* object = dynamic_cast<const GeometryObject*>(row.object.get()))
        copy.object = std::make_shared<GeometryObject>(
            object->kind(), OGRGeometryUniquePtr(object->geometry().clone()), object->style(),
            object->driverStyle());
      table->loadRow(std::move(copy));
    }
    table->setMetadata(read.metadata());
    table->setUnnamedTexts(read.unnamedTexts());
    table->setFile(read.path(), read.coordSys(), read.coordBounds(), read.charset());
    return table;
  }

  std::mutex mutex_;
  std::vector<Read> reads_;
};

LastReads& lastReads() {
  static LastReads reads;
  return reads;
}

}  // namespace

std::unique_ptr<BaseTable> readTable(const std::string& path, std::string name,
                                     std::vector<std::string>* notes, bool recodeInDriver) {
  std::vector<std::string> told = settleTableFiles(path);
  if (notes) notes->insert(notes->end(), told.begin(), told.end());
  checkTableFiles(path);
  // One set, whole: read under the folder's shared lock, which a writer's exclusive lock
  // excludes; without it (another process holds the folder past the wait), read until the
  // files did not change while they were read.
  const platform::os::FolderLock lock(path, false);
  const auto stampOf = [&](const std::string& name) { return lock.stamp(name); };
  // The files are read through the folder the lock opened (the driver takes a path: one the
  // system resolves through that open folder), so that a folder renamed or swapped after the
  // lock cannot give the read another folder's files.
  const std::string from = platform::os::pathThroughFolder(lock.namedFd(), lock.name(), path);
  for (int tries = 0;; ++tries) {
    const std::string before = tableStamp(from, stampOf);
    const std::optional<std::string> files = filesContents(from);
    if (auto table = files ? lastReads().copy(path, *files, name) : nullptr) {
      table->setFileStamp(before);
      return table;
    }
    platform::os::reachStep("read");
    auto table = readTableFiles(path, name, recodeInDriver, nullptr, from);
    if (lock.held() || tableStamp(from, stampOf) == before || tries == 3) {
      // Kept for the next open only when no file changed during the read.
      if (files && filesContents(from) == files) lastReads().keep(path, *files, *table);
      table->setFileStamp(before);
      return table;
    }
  }
}

namespace {

// The driver reads a Windows-1252 table recoding each text through iconv, a conversion opened
// and closed for each value, and passing over the code page's unassigned codes. A table of that
// charset (native, or an interchange .mif with its .mid) is given to it from GDAL's memory file
// system instead, the files' bytes as they are but the .TAB (or .MIF) naming the charset
// Neutral: the driver recodes nothing, and the stand-in makes the texts UTF-8 itself. Not for a
// table whose file is not as the stand-in writes one (another charset, column names beyond
// ASCII, another type than NATIVE): the driver reads those from the disk.
class NeutralCopy {
 public:
  // file: the table's .tab or .mif (none when the driver reads the disk), whose bytes are
  // `bytes`.
  NeutralCopy(const std::string& file, const FileHeader& header, std::string_view bytes) {
    const bool mif = hasExtension(fs::path(file), ".mif");
    if (file.empty() || !platform::iequals(header.charset, "WindowsLatin1") ||
        !(mif || hasExtension(fs::path(file), ".tab")) || header.columns.empty() ||
        !asciiNames(header.columns))
      return;
    std::string text(bytes);
    using Naming = std::pair<std::string_view, std::string_view>;
    const std::vector<Naming> namings =
        mif ? std::vector<Naming>{{"\nCharset \"WindowsLatin1\"", "\nCharset \"Neutral\""}}
            : std::vector<Naming>{{"!charset WindowsLatin1", "!charset Neutral"},
                                  {"Charset \"WindowsLatin1\"", "Charset \"Neutral\""}};
    if (!mif && text.find("Type NATIVE Charset \"WindowsLatin1\"") == std::string::npos) return;
    for (const auto& [named, neutral] : namings) {
      const size_t at = text.find(named);
      if (at == std::string::npos) return;
      text.replace(at, named.size(), neutral);
    }
    static std::atomic<int> copies{0};
    folder_ = "/vsimem/tessaly-read-" + std::to_string(++copies);
    const std::string stem = fs::path(file).stem().string();
    files_.push_back({folder_ + "/" + stem + (mif ? ".mif" : ".tab"), std::move(text)});
    const std::vector<const char*> companions =
        mif ? std::vector<const char*>{".mid"}
            : std::vector<const char*>{".dat", ".map", ".id", ".ind"};
    for (const char* e : companions)
      if (const auto part = companion(fs::path(file), e))
        files_.push_back({folder_ + "/" + stem + e, wholeFile(*part)});
    for (const auto& [name, bytes] : files_) {
      VSILFILE* f = VSIFileFromMemBuffer(
          name.c_str(), reinterpret_cast<GByte*>(const_cast<char*>(bytes.data())), bytes.size(),
          FALSE);
      if (f) VSIFCloseL(f);
    }
    path_ = files_.front().first;
  }
  ~NeutralCopy() {
    for (const auto& file : files_) VSIUnlink(file.first.c_str());
  }
  NeutralCopy(const NeutralCopy&) = delete;
  NeutralCopy& operator=(const NeutralCopy&) = delete;

  // Whether the driver reads this copy; its .tab.
  bool held() const noexcept { return !path_.empty(); }
  const std::string& path() const noexcept { return path_; }

 private:
  std::string folder_;
  std::string path_;
  std::vector<std::pair<std::string, std::string>> files_;  // memory file name, bytes
};

// Whether the column names and every text of rows are valid UTF-8.
bool utf8Throughout(const std::vector<Column>& columns, const std::vector<BaseTable::Row>& rows) {
  for (const Column& c : columns)
    if (!platform::validUtf8(c.name)) return false;
  for (const BaseTable::Row& row : rows)
    for (const Value& v : row.values)
      if (v.isString() && !platform::validUtf8(v.string())) return false;
  return true;
}

// The column names and texts of rows, read as bytes of the code page, made UTF-8.
void decodeTexts(const platform::CodePage& page, std::vector<Column>& columns,
                 std::vector<BaseTable::Row>& rows) {
  for (Column& c : columns) c.name = page.decode(c.name);
  for (BaseTable::Row& row : rows)
    for (Value& v : row.values)
      if (v.isString()) v = Value(page.decode(v.string()));
}

// unnamedTexts: for a file naming no charset, the charset its texts are in (see
// BaseTable::unnamedTexts); without it, the system charset when a text or column name of the
// file is not UTF-8, else their bytes as they are.
std::unique_ptr<BaseTable> readTableFiles(const std::string& path, std::string name,
                                          bool recodeInDriver, const std::string* unnamedTexts,
                                          const std::string& through) {
  QuietGdal quiet;
  const char* const drivers[] = {"MapInfo File", nullptr};
  const std::string& from = through.empty() ? path : through;
  // The table's own file, read once for its header, its sheet list and the driver's copy.
  const std::string text = wholeFile(fs::path(from));
  const SheetListCopy gdalFile(from, text);
  FileHeader header = readHeader(fs::path(from), text);
  const NeutralCopy neutral(gdalFile.path() == from && !recodeInDriver ? from : std::string(),
                            header, text);
  DatasetPtr ds(static_cast<GDALDataset*>(
      GDALOpenEx(neutral.held() ? neutral.path().c_str() : gdalFile.path().c_str(),
                 GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr)));
  if (!ds || ds->GetLayerCount() < 1) errors::cannotOpen(path);
  OGRLayer& layer = *ds->GetLayer(0);
  const OGRFeatureDefn& defn = *layer.GetLayerDefn();

  // A file naming no charset is read as the driver reads it, its texts' bytes as they are.
  const std::string& charset = header.charset;
  // The file's own text is in its charset: its column names as the session spells them. A
  // code page the driver has no name for it does not recode either: its texts and names are
  // decoded here.
  const platform::CodePage* page = platform::CodePage::of(charset);
  if (page)
    for (Column& c : header.columns) c.name = page->decode(c.name);
  const platform::CodePage* undecoded =
      page && !neutral.held() && !layer.TestCapability(OLCStringsAsUTF8) ? page : nullptr;
  std::vector<Column> columns;
  const bool ownTypes = static_cast<int>(header.columns.size()) == defn.GetFieldCount();
  for (int i = 0; i < defn.GetFieldCount(); ++i) {
    const OGRFieldDefn& field = *defn.GetFieldDefn(i);
    const std::string name =
        undecoded ? undecoded->decode(field.GetNameRef()) : std::string(field.GetNameRef());
    if (ownTypes && platform::iequals(header.columns[static_cast<size_t>(i)].name, name)) {
      columns.push_back(header.columns[static_cast<size_t>(i)]);
    } else {
      columns.push_back(columnOfField(field));
      columns.back().name = name;
    }
  }
  for (Column& c : columns) c.takeCharset(charset);
  // The rows as read, given to the table once the charset of its texts is known.
  std::vector<BaseTable::Row> rows;
  const std::vector<std::vector<int64_t>> largeInts =
      hasExtension(fs::path(path), ".tab") ? readLargeIntColumns(fs::path(from), columns)
                                           : std::vector<std::vector<int64_t>>(columns.size());

  // Rows by feature id; ids the driver skips are deleted records. The driver's count without
  // forcing is the .DAT's record count, deleted records included.
  int64_t last = 0;
  layer.ResetReading();
  for (FeaturePtr f(layer.GetNextFeature()); f; f.reset(layer.GetNextFeature())) {
    const int64_t id = f->GetFID();
    if (id < 1 || id > 100'000'000) errors::cannotOpen(path);
    while (last + 1 < id) {
      rows.push_back(BaseTable::Row{std::vector<Value>(columns.size()), nullptr, true});
      ++last;
    }
    BaseTable::Row row;
    row.values.reserve(columns.size());
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
      const auto k = static_cast<size_t>(i);
      // A LargeInt of the .DAT's own bytes (the driver read them as a Float).
      if (columns[k].type == ColumnType::LargeInt && ownTypes) {
        if (k >= largeInts.size() || static_cast<uint64_t>(id) > largeInts[k].size())
          errors::cannotOpen(path);
        row.values.push_back(Value(largeInts[k][static_cast<size_t>(id - 1)]));
        continue;
      }
      row.values.push_back(
          cellOfField(*f, i, columns[k], *defn.GetFieldDefn(i), neutral.held(), undecoded));
    }
    if (OGRGeometry* g = f->StealGeometry()) {
      OGRGeometryUniquePtr geometry(g);
      if (!geometry->IsEmpty()) {
        std::string driverStyle = f->GetStyleString() ? f->GetStyleString() : "";
        const ObjectKind kind = objectKindOf(*geometry, driverStyle);
        row.object = std::make_shared<GeometryObject>(
            kind, std::move(geometry), clausesFromDriverStyle(driverStyle), std::move(driverStyle));
      }
    }
    rows.push_back(std::move(row));
    last = id;
  }
  const int64_t records = layer.GetFeatureCount(FALSE);
  // A .map, .dat or .id cut short or empty: MapInfo refuses the table rather than show part.
  if (quiet.failures() > 0) errors::cannotOpen(path);
  while (last < records) {
    rows.push_back(BaseTable::Row{std::vector<Value>(columns.size()), nullptr, true});
    ++last;
  }

  // A file naming no charset whose texts or column names are not UTF-8 holds them in the
  // system charset, as the user sees them; each is written back in the same bytes.
  BaseTable::Metadata metadata;
  if (hasExtension(fs::path(path), ".tab")) metadata = metadata::readBlock(from, charset);
  const bool systemTexts =
      charset.empty() && (unnamedTexts ? !unnamedTexts->empty()
                                       : !utf8Throughout(columns, rows) ||
                                             std::any_of(metadata.begin(), metadata.end(),
                                                         [](const auto& kv) {
                                                           return !platform::validUtf8(kv.first) ||
                                                                  !platform::validUtf8(kv.second);
                                                         }));
  if (systemTexts) decodeTexts(*platform::CodePage::of(platform::kSystemCharset), columns, rows);
  auto table = std::make_unique<BaseTable>(std::move(name), columns);
  if (systemTexts) table->setUnnamedTexts(std::string(platform::kSystemCharset));
  for (BaseTable::Row& row : rows) table->loadRow(std::move(row));

  const OGRSpatialReference* srs = layer.GetSpatialRef();
  std::string coordSys = layer.GetGeomType() == wkbNone ? std::string() : coordSysOf(srs);
  std::array<double, 4> bounds{0, 0, 0, 0};
  readCoordBounds(fs::path(from), bounds);
  if (systemTexts) {
    const platform::CodePage& page = *platform::CodePage::of(platform::kSystemCharset);
    for (auto& [key, value] : metadata) {
      key = page.decode(key);
      value = page.decode(value);
    }
  }
  table->setMetadata(std::move(metadata));
  table->setFile(path, std::move(coordSys), bounds, charset);
  return table;
}

constexpr std::string_view kStampedCompanions[] = {".dat", ".map", ".id", ".ind", ".mid"};

// The stamps of every file of the table at `file` (its .tab or .mif and each companion of
// kStampedCompanions, in order, found already): a change to any of them (a metadata block
// written into the .tab alone) changes it.
std::string setStamp(const fs::path& file, const std::vector<std::optional<fs::path>>& parts) {
  std::string stamp = platform::os::fileStamp(file.string());
  for (const auto& part : parts)
    if (part) stamp += "|" + platform::os::fileStamp(part->string());
  return stamp;
}

std::string setStamp(const fs::path& file) {
  std::vector<std::optional<fs::path>> parts;
  for (std::string_view e : kStampedCompanions) parts.push_back(companion(file, e));
  return setStamp(file, parts);
}

// The same, each file's stamp given by `stampOf` from its name.
std::string setStamp(const fs::path& file,
                     const std::function<std::string(const std::string& name)>& stampOf) {
  std::string stamp = stampOf(file.filename().string());
  for (std::string_view e : kStampedCompanions)
    if (const auto part = companion(file, e)) stamp += "|" + stampOf(part->filename().string());
  return stamp;
}

// The stamps of the sets this process wrote without a deleted record, by path.
class PackedSets {
 public:
  // stamp: the set's stamp when it was written packed.
  void note(const std::string& path, std::optional<std::string> stamp) {
    const std::lock_guard<std::mutex> hold(guard_);
    if (!stamp) {
      sets_.erase(path);
      return;
    }
    if (sets_.size() >= 64) sets_.clear();
    sets_[path] = std::move(*stamp);
  }
  bool holds(const std::string& path) {
    std::string stamp;
    {
      const std::lock_guard<std::mutex> hold(guard_);
      const auto it = sets_.find(path);
      if (it == sets_.end()) return false;
      stamp = it->second;
    }
    return setStamp(fs::path(path)) == stamp;
  }

 private:
  std::mutex guard_;
  std::map<std::string, std::string> sets_;
};

PackedSets& packedSets() {
  static PackedSets sets;
  return sets;
}

// How many records the files written for table hold: every row id when deleted rows are kept
// as deleted records, else the live rows.
int64_t writtenRecords(const Table& table, const WriteOptions& options) {
  const int32_t n = table.rowCount();
  if (options.keepDeleted) return n;
  int64_t live = 0;
  for (int32_t id = 1; id <= n; ++id) live += table.isLive(id) ? 1 : 0;
  return live;
}

// Why the files written at `file` (a .tab, or a .mif) do not read back: the driver does not
// open them, or a native table holds another number of records than `records`; "" when they
// read back.
std::string readBackFault(const fs::path& file, bool mif, int64_t records) {
  QuietGdal quiet;
  const char* const drivers[] = {"MapInfo File", nullptr};
  const SheetListCopy gdalFile(file.string(), mif ? std::string() : wholeFile(file));
  DatasetPtr ds(static_cast<GDALDataset*>(GDALOpenEx(gdalFile.path().c_str(),
                                                     GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                                     nullptr, nullptr)));
  const auto reason = [](const char* fallback) {
    const char* message = CPLGetLastErrorMsg();
    return std::string(message && *message ? message : fallback);
  };
  if (!ds || ds->GetLayerCount() < 1) return reason("the driver does not open them");
  if (!mif) {
    const GIntBig found = ds->GetLayer(0)->GetFeatureCount(FALSE);
    if (found != records)
      return std::to_string(found) + " records where " + std::to_string(records) +
             " were written";
  }
  if (quiet.failures() > 0) return reason("the driver reports a failure");
  return {};
}

// Why the values of the table files written at `file` are not the table's: the first row and
// column whose value reads back otherwise (objects aside); "" when every value does. An
// interchange copy (mif), which holds numbers as text, is read back for its texts.
std::string valuesReadBackFault(const Table& table, const fs::path& file, bool mif,
                                const WriteOptions& options) {
  std::unique_ptr<BaseTable> back;
  try {
    back = readTableFiles(file.string(), table.name(), false,
                          options.charset.empty() ? &options.unnamedTexts : nullptr);
  } catch (const platform::Error& e) {
    return e.text();
  }
  const size_t columns = table.columns().size();
  if (back->columns().size() != columns) return "other columns were read";
  int32_t record = 0;
  for (int32_t id = 1; id <= table.rowCount(); ++id) {
    const bool live = table.isLive(id);
    if (!live && (!options.keepDeleted || mif)) continue;
    if (++record > back->rowCount()) return "fewer records were read";
    if (!live) continue;
    for (size_t k = 0; k < columns; ++k) {
      const Column& c = table.columns()[k];
      if (mif && c.type != ColumnType::Char) continue;
      std::string held = table.value(id, k).text();
      // A text is written cut to its field, as setField cuts it.
      if (c.type == ColumnType::Char) {
        held.resize(charset::fitOffset(
            held, static_cast<size_t>(std::clamp(c.width, 1, kDriverCharWidth)),
            charset::storesUtf8(options.textCharset())));
        while (!held.empty() && held.back() == ' ') held.pop_back();
      }
      const std::string read = back->value(record, k).text();
      if (held != read)
        return "column " + c.name + " of record " + std::to_string(record) +
               " reads back [" + read + "] where [" + held + "] was written";
    }
  }
  return {};
}

}  // namespace

bool writtenPacked(const std::string& path) { return packedSets().holds(path); }

std::array<double, 4> writeTable(const Table& table, const std::string& path,
                                 const WriteOptions& options) {
  QuietGdal quiet;
  const fs::path target(path);
  const bool mif = hasExtension(target, ".mif");
  std::error_code ec;
  if (!fs::is_directory(target.parent_path(), ec)) errors::cannotWrite(path);

  // A table naming no charset ("") is written as it names none, its texts as they are.
  std::string encoding;
  if (!options.charset.empty() && !encodingOfCharset(options.charset, encoding))
    errors::unknownCharset(path, options.charset);

  const std::vector<std::string> extensions =
      mif ? std::vector<std::string>{"mid", "mif"}
          : std::vector<std::string>{"dat", "map", "id", "ind", "tab"};
  // The whole write under the folder's exclusive lock. A commit a process left midway is
  // finished first; a table whose files changed since it was read is not saved over; then the
  // new files are written into a private folder beside the table and put in place together,
  // .tab last.
  const platform::os::FolderLock lock(path, true);
  if (!lock.held())
    errors::cannotWrite(path, "Its folder is locked by another process: " +
                                  lock.folder().string() + ".");
  platform::os::reachStep("locked");
  // The table's file reached through the folder the lock opened: the recovery, the stamps'
  // names and the bounds read after the write look there, never through the path again.
  const fs::path through(platform::os::pathThroughFolder(lock.namedFd(), lock.name(), path));
  settleTableFiles(through.string());
  // The files as they were read: looked at under the lock just before the new set is put in
  // place, once every file in the way was looked at (so that a refusal names such a file first).
  // (Raised inside the set's commit, whose refusals the caller words as this write's.)
  std::optional<platform::os::FileSetReplacement> set;
  // Each file as the set resolved it: the files its renames replace.
  const auto unchanged = [&] {
    if (!options.readStamp.empty() &&
        setStamp(through, [&](const std::string& name) { return set->stampOf(name); }) !=
            options.readStamp)
      throw platform::Error(platform::os::kErrPathFileAccess,
                            "The table changed on disk since it was read.");
  };
  try {
    set.emplace(path, &lock);
  } catch (const platform::Error& e) {
    errors::cannotWrite(path, e.what());
  }
  // The files of the old set, each in either letter case, as the set found them in the folder
  // it opened through the lock (never looked for through the path again): the write makes
  // nothing there but its private folder before it replaces them. A file of the table that is
  // a link the write may not follow is named first.
  std::vector<std::optional<std::string>> olds;
  for (const std::string& e : extensions) {
    std::optional<std::string> old;
    for (const std::string& named : {target.stem().string() + "." + platform::lower(e),
                                     target.stem().string() + "." + platform::upper(e)})
      if (!old && set->holds(named)) old = named;
    if (old)
      if (const std::string why = set->refusalOf(*old); !why.empty())
        errors::cannotWrite(path, why);
    olds.push_back(std::move(old));
  }
  if (!options.modeSource.empty()) set->takeModeOf(options.modeSource);
  const fs::path temp = set->folder() / (target.stem().string() + (mif ? ".mif" : ".tab"));
  int error = 0;
  if (!writeDataset(table, temp, mif, encoding, options, path, error))
    errors::cannotWrite(path, error ? std::string(std::strerror(error)) + "." : std::string());
  // The metadata block of the .TAB text is written here, before the files take their names.
  if (const auto* base = dynamic_cast<const BaseTable*>(&table);
      base && !mif && !base->metadata().empty()) {
    fs::path tab = temp;
    tab.replace_extension("tab");
    if (!metadata::writeBlock(tab.string(), base->metadata(), options.textCharset()))
      errors::cannotWrite(path);
  }
  platform::os::reachStep("written");
  // The new set is put in place only when it reads back: it opens, with the rows written.
  if (const std::string why = readBackFault(temp, mif, writtenRecords(table, options));
      !why.empty())
    errors::cannotWrite(path, "The new files do not read back (" + why +
                                  "): the old files are kept.");
  // The values are read back too: a save never answers "ok" over a value the files would
  // give otherwise (an interchange copy's texts, its numbers being text).
  if (const std::string why = valuesReadBackFault(table, temp, mif, options); !why.empty())
    errors::cannotWrite(path, "The new files do not read back (" + why +
                                  "): the old files are kept.");

  // The new files replace the old ones (a companion keeps its letter case); files of the old
  // set the new one lacks (an index no longer kept) go.
  const bool upper = target.extension().string() == platform::upper(target.extension().string());
  try {
    for (size_t k = 0; k < extensions.size(); ++k) {
      const std::string& e = extensions[k];
      fs::path from = temp;
      from.replace_extension(e);
      const std::optional<std::string>& old = olds[k];
      fs::path to = target.filename();
      to.replace_extension(upper ? platform::upper(e) : e);
      if (e == "tab" || e == "mif") to = target.filename();
      if (fs::exists(from, ec))
        set->put(from.filename().string(), old && e != "tab" && e != "mif" ? *old : to.string());
      else if (old && e != "tab" && e != "mif")
        set->drop(*old);
    }
    set->checkBeforeRenames(unchanged);
    set->commit();
  } catch (const platform::Error& e) {
    errors::cannotWrite(path, e.what());
  }
  bool packed = true;  // no deleted record written
  if (options.keepDeleted && !mif)
    for (int32_t id = 1; id <= table.rowCount() && packed; ++id) packed = table.isLive(id);
  // The new set's files, looked for once for its stamps and bounds.
  std::vector<std::optional<fs::path>> parts;
  for (std::string_view e : kStampedCompanions) parts.push_back(companion(through, e));
  // The stamps of the files the set put in place, reached as it reached them.
  const std::string written =
      setStamp(through, [&](const std::string& name) { return set->stampOf(name); });
  packedSets().note(path, packed ? std::optional(written) : std::nullopt);
  if (options.writtenStamp) *options.writtenStamp = written;
  std::array<double, 4> bounds = table.coordBounds();
  if (!mif) readMapBounds(parts[1], bounds);
  return bounds;
}

std::string tableStamp(const std::string& path) { return setStamp(fs::path(path)); }

std::string tableStamp(const std::string& path,
                       const std::function<std::string(const std::string& name)>& stampOf) {
  return setStamp(fs::path(path), stampOf);
}

std::vector<std::string> settleTableFiles(const std::string& path) {
  const fs::path file(path);
  const bool mif = hasExtension(file, ".mif");
  std::vector<std::string> companions;
  for (std::string_view e : mif ? std::vector<std::string_view>{".mid"}
                                : std::vector<std::string_view>{".dat", ".map", ".id", ".ind"})
    if (auto p = companion(file, e)) companions.push_back(p->string());
  return platform::os::settleWrites(path, companions);
}

void deleteTableFiles(const std::string& path) {
  std::error_code ec;
  const fs::path file(path);
  const std::vector<std::string_view> extensions =
      hasExtension(file, ".mif")
          ? std::vector<std::string_view>{".mif", ".mid"}
          : std::vector<std::string_view>{".tab", ".dat", ".map", ".id", ".ind"};
  for (std::string_view e : extensions) {
    if (auto p = companion(file, e)) fs::remove(*p, ec);
  }
}

}  // namespace standins::mapinfo::storage
