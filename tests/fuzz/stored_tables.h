// Random tables through the stand-in's storage: a source of choices picks a charset, the
// columns (every type; a LargeInt alone, beside an Integer, or among the others) and rows of
// values (each type's limits, 2^53 and its neighbours, -0, texts in columns of 1 to 256 bytes,
// often as long as their column or longer, drawn from every byte of the charset's code page); each row is inserted, or refused with the table as it
// was; the table is committed, closed and opened again, and every value must read back as the
// session held it, and as GDAL reads it where GDAL reads the type. Shared by the suite (a fixed
// seed) and the storage fuzz target (the input's bytes).
#pragma once

#include <gdal_priv.h>
#include <iconv.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/charsets.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/tables.h"

namespace tessaly::stored_tables {

// Choices from an input's bytes (0 once they run out), or from a seeded generator.
class Choices {
 public:
  explicit Choices(uint64_t seed) : random_(seed), fromBytes_(false) {}
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size), fromBytes_(true) {}

  // A number in [0, bound).
  uint32_t below(uint32_t bound) {
    if (bound <= 1) return 0;
    if (!fromBytes_) return static_cast<uint32_t>(random_() % bound);
    uint32_t v = 0;
    for (int k = 0; k < 4 && bound > (1u << (8 * k)); ++k) v = v << 8 | byte();
    return v % bound;
  }
  uint64_t word() {
    if (!fromBytes_) return random_();
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v = v << 8 | byte();
    return v;
  }
  bool exhausted() const { return fromBytes_ && at_ >= size_; }

 private:
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::mt19937_64 random_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0, at_ = 0;
  bool fromBytes_;
};

inline constexpr const char* kCharsets[] = {
    "WindowsLatin1",  "WindowsLatin2",    "WindowsCyrillic", "WindowsGreek",
    "WindowsTurkish", "WindowsHebrew",    "WindowsArabic",   "WindowsBalticRim",
    "WindowsVietnamese", "ISO8859_1",     "UTF-8",           "Neutral"};

// The character a byte of a code page stands for as UTF-8, or the character of the byte's own
// number when the page leaves it unassigned (a text the table must refuse).
inline std::string characterOfByte(const std::string& encoding, uint8_t b) {
  std::string out;
  if (b < 0x80 || encoding.empty() || encoding == "UTF-8") {
    standins::mapinfo::charset::appendUtf8(out, b);
    return out;
  }
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    char in = static_cast<char>(b);
    char buffer[16];
    char* inp = &in;
    char* outp = buffer;
    size_t inLeft = 1, outLeft = sizeof buffer;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
        iconv(cd, nullptr, nullptr, &outp, &outLeft) != static_cast<size_t>(-1))
      out.assign(buffer, sizeof buffer - outLeft);
    iconv_close(cd);
  }
  if (out.empty()) standins::mapinfo::charset::appendUtf8(out, b);
  return out;
}

struct ColumnPlan {
  std::string name, type;  // type as Create Table writes it
  int width = 0, decimals = 0;
};

inline ColumnPlan planColumn(Choices& c, size_t k) {
  ColumnPlan p;
  p.name = "c" + std::to_string(k);
  switch (c.below(10)) {
    case 0:
      // Any width Create Table takes, often one about the 254 bytes a file's field holds.
      p.width = c.below(3) == 0 ? 252 + static_cast<int>(c.below(5))
                                : 1 + static_cast<int>(c.below(256));
      p.type = "Char(" + std::to_string(p.width) + ")";
      break;
    case 1:
      p.type = "Integer";
      break;
    case 2:
      p.type = "SmallInt";
      break;
    case 3:
      p.type = "Float";
      break;
    case 4:
      p.width = 1 + static_cast<int>(c.below(20));
      p.decimals = p.width >= 2 ? static_cast<int>(c.below(static_cast<uint32_t>(p.width - 1))) : 0;
      p.type = "Decimal(" + std::to_string(p.width) + "," + std::to_string(p.decimals) + ")";
      break;
    case 5:
      p.type = "Date";
      break;
    case 6:
      p.type = "Logical";
      break;
    case 7:
      p.type = "Time";
      break;
    case 8:
      p.type = "DateTime";
      break;
    default:
      p.type = "LargeInt";
      break;
  }
  return p;
}

inline std::string mbLiteral(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// A value for the column as a MapBasic expression.
inline std::string valueFor(Choices& c, const ColumnPlan& p, const std::string& encoding) {
  static const char* const kWhole[] = {"0", "-1", "1", "2147483647", "-2147483647", "32767",
                                       "-32768", "32768", "9007199254740991", "9007199254740992",
                                       "9007199254740993", "-9007199254740993",
                                       "9223372036854775807", "-9223372036854775807",
                                       "99999999999999999999"};
  static const char* const kReal[] = {"-0.0", "0.5", "-1.25", "1e308", "2.2250738585072014e-308",
                                      "123456789012345.6", "0.1", "-99999.999", "1e-5", "12.345"};
  const std::string& t = p.type;
  if (t.rfind("Char", 0) == 0) {
    std::string s;
    // Often as long as the width or a little longer.
    const uint32_t n = c.below(3) == 0 ? static_cast<uint32_t>(p.width) + c.below(3)
                                       : c.below(static_cast<uint32_t>(p.width) + 3);
    for (uint32_t k = 0; k < n; ++k) {
      // Mostly letters of the page, sometimes any byte of it above 0x7F.
      const uint32_t pick = c.below(4);
      const uint8_t b = pick == 0 ? static_cast<uint8_t>(0x80 + c.below(0x80))
                                  : static_cast<uint8_t>(0x20 + c.below(0x5F));
      s += characterOfByte(encoding, b);
    }
    return mbLiteral(s);
  }
  if (t == "Integer" || t == "SmallInt" || t == "LargeInt") {
    if (c.below(3) == 0) {
      const auto n = static_cast<int64_t>(c.word() >> c.below(63));
      return std::to_string(c.below(2) ? -n : n);
    }
    return kWhole[c.below(std::size(kWhole))];
  }
  if (t == "Float" || t.rfind("Decimal", 0) == 0) {
    if (c.below(3) == 0) {
      char text[40];
      const double x = static_cast<double>(static_cast<int64_t>(c.word() >> c.below(63))) /
                       static_cast<double>(uint64_t{1} << c.below(40));
      std::snprintf(text, sizeof text, "%.17g", c.below(2) ? -x : x);
      return text;
    }
    return c.below(4) == 0 ? kWhole[c.below(std::size(kWhole))] : kReal[c.below(std::size(kReal))];
  }
  char text[40];
  if (t == "Date") {
    std::snprintf(text, sizeof text, "\"%04u%02u%02u\"", 1 + c.below(9999), 1 + c.below(12),
                  1 + c.below(31));
    return text;
  }
  if (t == "Logical") return c.below(2) ? "\"T\"" : "\"F\"";
  std::snprintf(text, sizeof text, "%02u%02u%02u%03u", c.below(25), c.below(60), c.below(60),
                c.below(1000));
  if (t == "Time") return std::string("\"") + text + "\"";
  char day[16];
  std::snprintf(day, sizeof day, "%04u%02u%02u", 1900 + c.below(200), 1 + c.below(12),
                1 + c.below(28));
  return std::string("\"") + day + text + "\"";
}

// One table through a commit and a reopen. Returns "" when the session and the files agree and
// every refusal left the table as it was; otherwise what differed.
inline std::string roundTrip(Choices& c, standins::mapinfo::Interpreter& in,
                             const std::filesystem::path& dir, int round) {
  using standins::mapinfo::charset::encodingOf;
  const std::string set = kCharsets[c.below(std::size(kCharsets))];
  std::string encoding;
  encodingOf(set, encoding);
  std::vector<ColumnPlan> columns;
  switch (c.below(4)) {
    case 0:  // a LargeInt alone
      columns.push_back({"c0", "LargeInt"});
      break;
    case 1:  // a LargeInt beside an Integer
      columns.push_back({"c0", "Integer"});
      columns.push_back({"c1", "LargeInt"});
      break;
    default:
      for (size_t k = 0, n = 1 + c.below(6); k < n; ++k) columns.push_back(planColumn(c, k));
  }
  const std::string table = "R" + std::to_string(round);
  const std::string file = (dir / table).string();
  std::string create = "Create Table " + table + " (";
  for (size_t k = 0; k < columns.size(); ++k)
    create += (k ? ", " : "") + columns[k].name + " " + columns[k].type;
  create += ") File " + mbLiteral(file) + " Charset " + mbLiteral(set);
  in.doStatements(create);

  const auto rows = [&] { return in.eval("TableInfo(" + table + ", 8)"); };
  std::vector<std::vector<std::string>> held;  // each row's values as the session answers them
  for (uint32_t r = 0, n = 1 + c.below(6); r < n; ++r) {
    std::string values;
    for (size_t k = 0; k < columns.size(); ++k)
      values += (k ? ", " : "") + valueFor(c, columns[k], encoding);
    const std::string before = rows();
    try {
      in.doStatements("Insert Into " + table + " Values (" + values + ")");
    } catch (const platform::Error& e) {
      if (rows() != before) return "refused insert (" + e.text() + ") changed the table: " + values;
      continue;
    }
    in.doStatements("Fetch Last From " + table);
    std::vector<std::string> row;
    for (const ColumnPlan& p : columns) row.push_back(in.eval(table + "." + p.name));
    held.push_back(std::move(row));
  }
  std::string inserted;
  for (const auto& row : held) {
    inserted += "\n  (";
    for (size_t k = 0; k < row.size(); ++k) inserted += (k ? ", " : "") + row[k];
    inserted += ")";
  }
  try {
    in.doStatements("Commit Table " + table + " Close Table " + table + " Open Table " +
                    mbLiteral(file) + " As " + table);
  } catch (const platform::Error& e) {
    return create + ": the save failed: " + e.text() + inserted;
  }
  if (rows() != std::to_string(held.size()))
    return create + ": " + rows() + " rows read back, " + std::to_string(held.size()) + " held";
  for (size_t r = 0; r < held.size(); ++r) {
    in.doStatements("Fetch Rec " + std::to_string(r + 1) + " From " + table);
    for (size_t k = 0; k < columns.size(); ++k) {
      const std::string back = in.eval(table + "." + columns[k].name);
      if (back != held[r][k])
        return create + ": row " + std::to_string(r + 1) + " column " + columns[k].name +
               " held [" + held[r][k] + "], read back [" + back + "]";
      const std::string type = in.eval("ColumnInfo(" + table + ", \"" + columns[k].name + "\", 3)");
      const char* expected = columns[k].type == "LargeInt" ? "9" : nullptr;
      if (expected && type != expected)
        return create + ": column " + columns[k].name + " read back as type " + type;
    }
  }
  bool large = false;
  for (const ColumnPlan& p : columns) large = large || p.type == "LargeInt";
  // An interchange copy (.mif and .mid, which hold no LargeInt) keeps every text and names the
  // charset.
  if (!large) {
    const std::string copy = file + "copy.mif";
    try {
      in.doStatements("Commit Table " + table + " As " + mbLiteral(copy) + " Open Table " +
                      mbLiteral(copy) + " As " + table + "M");
    } catch (const platform::Error& e) {
      return create + ": the interchange copy failed: " + e.text() + inserted;
    }
    for (size_t r = 0; r < held.size(); ++r) {
      in.doStatements("Fetch Rec " + std::to_string(r + 1) + " From " + table + "M");
      for (size_t k = 0; k < columns.size(); ++k) {
        if (columns[k].type.rfind("Char", 0) != 0) continue;
        const std::string back = in.eval(table + "M." + columns[k].name);
        if (back != held[r][k])
          return create + ": interchange copy row " + std::to_string(r + 1) + " column " +
                 columns[k].name + " held [" + held[r][k] + "], read back [" + back + "]";
      }
    }
    in.doStatements("Close Table " + table + "M");
    std::ifstream mif(copy, std::ios::binary);
    const std::string head((std::istreambuf_iterator<char>(mif)), std::istreambuf_iterator<char>());
    if (head.find("Charset \"" + set + "\"\n") == std::string::npos)
      return create + ": the interchange copy names another charset";
  }
  in.doStatements("Close Table " + table);

  // GDAL, for the types it reads as the session answers them: texts and 32-bit numbers. A table
  // with a LargeInt column it does not read.
  if (large || set == "Neutral") return "";
  GDALAllRegister();
  const char* const drivers[] = {"MapInfo File", nullptr};
  // GDAL warns of a charset it has no encoding for (WindowsVietnamese) as it reads, and gives
  // its bytes as they are.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  auto* ds = static_cast<GDALDataset*>(GDALOpenEx((file + ".tab").c_str(),
                                                  GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                                  nullptr, nullptr));
  if (!ds) {
    CPLPopErrorHandler();
    return create + ": GDAL cannot open the file";
  }
  std::string differs;
  OGRLayer* layer = ds->GetLayer(0);
  // The bytes GDAL gives unrecoded are read in the table's code page.
  const platform::CodePage* page =
      layer->TestCapability(OLCStringsAsUTF8) ? nullptr : platform::CodePage::of(set);
  size_t r = 0;
  while (OGRFeature* f = layer->GetNextFeature()) {
    for (size_t k = 0; k < columns.size() && r < held.size() && differs.empty(); ++k) {
      const std::string& t = columns[k].type;
      if (t.rfind("Char", 0) != 0 && t != "Integer" && t != "SmallInt") continue;
      const std::string g = page && t.rfind("Char", 0) == 0
                                ? page->decode(f->GetFieldAsString(static_cast<int>(k)))
                                : std::string(f->GetFieldAsString(static_cast<int>(k)));
      if (g != held[r][k])
        differs = create + ": GDAL reads row " + std::to_string(r + 1) + " column " +
                  columns[k].name + " as [" + g + "], the session held [" + held[r][k] + "]";
    }
    OGRFeature::DestroyFeature(f);
    ++r;
  }
  GDALClose(ds);
  CPLPopErrorHandler();
  if (differs.empty() && r != held.size())
    differs = create + ": GDAL reads " + std::to_string(r) + " rows";
  return differs;
}

}  // namespace tessaly::stored_tables
