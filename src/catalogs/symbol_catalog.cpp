// The symbol catalog: the class table vqSymClass in the program's folder (made with the 45
// default classes on first use) expanded into the read-only view ~vqSymCat, sixteen symbols a
// row, and shown in the layer window's grid as a table grid.
//
// A class is a whole font (no bounds, no entries: codes 32 to 127 in six rows), a list (one
// row of up to sixteen entries, whatever its bounds say) or a range of codes (sixteen a row).
// Every text of a class goes into the statements as a MapBasic string literal, and a list
// entry's code as the number Val reads from it. Only the codes a symbol font has (32 to 255)
// are shown: a range is cut to them, a list entry outside them leaves its cell "0", and a class
// row that reaches beyond them gets one line in the log.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/program_files.h"
#include "core/query_functions.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "host/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"

namespace tessaly {
namespace {

using platform::mbQuote;

// The number of SLst columns in vqSymClass (SLst1 to SLst16). AddSymRow pads or cuts a class's
// entries to this many, and symlistempty checks this many.
constexpr int32_t kListEntries = 16;
// The number of Sym columns in ~vqSymCat, so every catalog row gets this many values whatever the
// kind of its class.
constexpr int32_t kSymbolsPerRow = 16;
constexpr int32_t kWholeFontRows = 6;  // codes 32 to 127
// The codes of a symbol font; below them lie the control characters.
constexpr int32_t kFirstCode = 32;
// Inclusive upper bound: symbolCode tests below kLastCode + 1, so 255 itself is accepted.
constexpr int32_t kLastCode = 255;

// One vqSymClass row as written on first use. Both bounds 0 with entries make a list class;
// nonzero bounds make a range, with no entries.
struct DefaultClass {
  const char* font;
  const char* group;
  int16_t rng1, rng2;
  std::vector<const char*> entries;
};

// Built once, on the first call, as a function-local static and only read afterwards. Opensymcat
// copies each entry into vqSymClass when the class file does not exist yet.
const std::vector<DefaultClass>& defaultClasses() {
  // One class a line, its list after it.
  // clang-format off
  static const std::vector<DefaultClass> classes = {
      {"Custom Symbols", "Transport1", 0, 0,
       {"ambu1-32.bmp", "car1-32.bmp", "fire1-32.bmp", "poli1-32.bmp", "taxi1-32.bmp",
        "truc1-32.bmp", "truc2-32.bmp"}},
      {"Custom Symbols", "SitesBuilding1", 0, 0,
       {"bank1-32.bmp", "Bank2-32.bmp", "Chur1-32.bmp", "Farm1-32.bmp", "Hous1-32.bmp",
        "Hous2-32.bmp", "Hous3-32.bmp", "Lite1-32.bmp", "Lite2-32.bmp", "Mosq1-32.bmp",
        "Syna1-32.bmp", "Towe1-32.bmp", "Towe2-32.bmp"}},
      {"Custom Symbols", "Signs1", 0, 0,
       {"badg1-32.bmp", "Badg2-32.bmp", "Caut1-32.bmp", "Hosp1-32.bmp", "Inte1-32.bmp",
        "Onew1-32.bmp", "Onew2-32.bmp", "Rail1-32.bmp", "Rail2-32.bmp", "Rail3-32.bmp",
        "Rest1-32.bmp", "Stat1-32.bmp", "Stop1-32.bmp", "Yiel1-32.bmp", "Yiel2-32.bmp"}},
      {"Custom Symbols", "Misc1", 0, 0,
       {"Book1-32.bmp", "Fast1-32.bmp", "Glob1-32.bmp", "mail1-32.bmp", "mbox1-32.bmp",
        "mbox2-32.bmp"}},
      {"Custom Symbols", "SitesRec1", 0, 0, {"Camp1-32.bmp", "Golf1-32.bmp", "Targ1-32.bmp"}},
      {"Custom Symbols", "StreetFurn1", 0, 0, {"hydr1-32.bmp", "traf1-32.bmp"}},
      {"Custom Symbols", "Office1", 0, 0,
       {"Penc1-32.bmp", "Pin1-32.bmp", "Pin2-32.bmp", "Pin3-32.bmp", "Pin4-32.bmp", "Pin5-32.bmp",
        "Pin6-32.bmp"}},
      {"MapInfo Arrows", "Arrows", 33, 42, {}},
      {"MapInfo Cartographic", "Carto1", 33, 48, {}},
      {"MapInfo Cartographic", "Carto2", 49, 64, {}},
      {"MapInfo Cartographic", "Carto3", 65, 80, {}},
      {"MapInfo Cartographic", "Carto4", 81, 96, {}},
      {"MapInfo Cartographic", "Carto5", 97, 112, {}},
      {"MapInfo Cartographic", "Carto6", 113, 113, {}},
      {"MapInfo Miscellaneous", "Sites1", 0, 0,
       {"33", "34", "35", "37", "38", "50", "51", "71", "72", "73", "122", "124", "140"}},
      {"MapInfo Miscellaneous", "Sites2", 0, 0,
       {"40", "41", "56", "63", "64", "65", "81", "85", "104", "106", "117", "134", "135"}},
      {"MapInfo Miscellaneous", "SitesHaz", 0, 0, {"76", "105"}},
      {"MapInfo Miscellaneous", "Facilities1", 0, 0, {"75", "57", "58", "60", "108", "109", "110"}},
      {"MapInfo Miscellaneous", "StreetFurn2", 0, 0, {"52", "53", "54"}},
      {"MapInfo Miscellaneous", "SitesBuilding2", 0, 0, {"34", "35", "37", "38", "84"}},
      {"MapInfo Miscellaneous", "SitesMedical", 0, 0, {"42", "43", "103"}},
      {"MapInfo Miscellaneous", "Mail", 0, 0, {"44", "45", "46", "47", "48"}},
      {"MapInfo Miscellaneous", "SitesRec2", 0, 0,
       {"49", "59", "66", "67", "68", "69", "70", "80", "86", "88", "93", "94", "95", "96", "97",
        "98"}},
      {"MapInfo Miscellaneous", "SitesRec3", 0, 0,
       {"99", "100", "102", "116", "118", "123", "125", "126", "127", "130", "131", "132", "133",
        "141"}},
      {"MapInfo Miscellaneous", "Misc2", 0, 0,
       {"61", "62", "74", "77", "78", "83", "87", "101", "107", "115", "119", "120", "121", "129"}},
      {"MapInfo Miscellaneous", "Animals1", 0, 0,
       {"79", "82", "89", "90", "91", "92", "111", "112", "113", "114", "128", "136", "137", "138",
        "139"}},
      {"MapInfo Oil&Gas", "OilGas1", 33, 51, {}},
      {"MapInfo Real Estate", "SitesBuilding3", 33, 48, {}},
      {"MapInfo Real Estate", "SitesBuilding4", 49, 64, {}},
      {"MapInfo Real Estate", "SitesBuilding5", 65, 80, {}},
      {"MapInfo Real Estate", "SitesBuilding6", 81, 85, {}},
      {"MapInfo Shields", "Shields1", 33, 48, {}},
      {"MapInfo Shields", "Shields2", 49, 64, {}},
      {"MapInfo Shields", "Shields3", 65, 72, {}},
      {"MapInfo Symbols", "Symbols1", 33, 48, {}},
      {"MapInfo Symbols", "Symbols2", 49, 64, {}},
      {"MapInfo Symbols", "Symbols3", 65, 68, {}},
      {"MapInfo Transportation", "Signs2", 33, 48, {}},
      {"MapInfo Transportation", "Signs3", 49, 64, {}},
      {"MapInfo Transportation", "Transport2", 65, 80, {}},
      {"MapInfo Transportation", "Transport3", 81, 96, {}},
      {"MapInfo Transportation", "Transport4", 97, 112, {}},
      {"MapInfo Transportation", "Sites3", 113, 119, {}},
      {"MapInfo Weather", "Weather1", 33, 48, {}},
      {"MapInfo Weather", "Weather2", 49, 64, {}},
  };
  // clang-format on
  return classes;
}

// The column list of vqSymClass, split over three strings that Opensymcat joins after the table
// name. This one opens the parenthesis and kCreateClassLists2 closes it.
const char* const kCreateClassTable =
    " (Symfont Char(31), Symgroup Char(31), SymRng1 Smallint, SymRng2 Smallint, ";
const char* const kCreateClassLists1 =
    " SLst1 char(20), SLst2 char(20), SLst3 char(20), SLst4 char(20), SLst5 char(20), SLst6 "
    "char(20), SLst7 char(20), SLst8 char(20), ";
const char* const kCreateClassLists2 =
    " SLst9 char(20), SLst10 char(20), SLst11 char(20), SLst12 char(20), SLst13 char(20), SLst14 "
    "char(20), SLst15 char(20), SLst16 char(20)) ";
// The catalog's columns: font and group, then one Char(15) cell for each symbol. They match the
// font, the row name and the sixteen values that each Insert in expandClass supplies.
const char* const kCreateCatalog =
    " (Symfont Char(31), Symgroup Char(31), Sym1 Char(15), Sym2 Char(15), Sym3 Char(15), Sym4 "
    "Char(15), Sym5 Char(15), Sym6 Char(15), Sym7 Char(15), Sym8 Char(15), Sym9 Char(15), Sym10 "
    "Char(15), Sym11 Char(15), Sym12 Char(15), Sym13 Char(15), Sym14 Char(15), Sym15 Char(15), "
    "Sym16 Char(15)) ";

// An empty text and "0" both mean no entry, so symlistempty, AddSymRow's padding and a list cell
// all treat them alike.
bool emptyEntry(const std::string& entry) {
  return entry.empty() || entry == "0";
}

// True from 32 up to but not including 256, which for whole numbers is 32 to 255.
bool symbolCode(double code) {
  return code >= kFirstCode && code < kLastCode + 1;
}

// Builds a MapBasic expression, not a character, so MapInfo turns the code into the symbol's
// character when the Insert runs.
std::string characterValue(double code) {
  return "chr$(" + platform::mbSigned(code) + ")";
}

// One class row, as vqSymClass is positioned on record `record`.
void expandClass(int64_t record) {
  platform::mapinfo::Application& mi = mapInfo();
  const std::string font = mi.Eval("vqSymClass.SymFont");
  const std::string group = mi.Eval("vqSymClass.SymGroup");
  int32_t r1 = static_cast<int32_t>(platform::leadingNumber(mi.Eval("vqSymClass.SymRng1")));
  int32_t r2 = static_cast<int32_t>(platform::leadingNumber(mi.Eval("vqSymClass.SymRng2")));
  // Used only in log lines. It names the group, or the font when the group is empty.
  const std::string rowName =
      "class row " + std::to_string(record) + " (" + (group.empty() ? font : group) + ")";
  enum class Kind { WholeFont, List, Range } kind = Kind::Range;
  // Either bound 0 makes the class a list. Only both bounds 0 with no list entry make it a whole
  // font, and symlistempty reads the same current record.
  if (r1 == 0 || r2 == 0) {
    kind = r1 == 0 && r2 == 0 && symlistempty() ? Kind::WholeFont : Kind::List;
  } else if (r1 <= r2 && (r1 < kFirstCode || r2 > kLastCode)) {
    // The range cut to a symbol font's codes, told once for the row.
    const int32_t first = std::max(r1, kFirstCode), last = std::min(r2, kLastCode);
    const auto n = [](int32_t code) { return std::to_string(code); };
    writelog("expand symbols: " + rowName + " has the codes " + n(r1) + " to " + n(r2) +
             "; a symbol font has 32 to 255, " +
             (first <= last ? "the codes " + n(first) + " to " + n(last) + " are shown"
                            : std::string("none of them is shown")));
    // The cut bounds replace the originals. When nothing is left, first exceeds last and the row
    // count below comes to zero.
    r1 = first;
    r2 = last;
  }
  // One catalog row per sixteen codes. For example, 33 to 48 gives 15/16+1 = 1 row and 33 to 51
  // gives 18/16+1 = 2 rows. Reversed or fully cut bounds give -1+1 = 0 rows, so nothing is
  // inserted.
  int32_t rows = (r2 - r1 >= 0 ? (r2 - r1) / kSymbolsPerRow : -1) + 1;
  // A list is one row, whatever its bounds.
  if (kind != Kind::Range) rows = kind == Kind::WholeFont ? kWholeFontRows : 1;
  // Gathered over the row's cells and logged once, after the Inserts.
  std::string refused;  // the list entries outside a symbol font's codes
  for (int32_t k = 1; k <= rows; ++k) {
    // Without a group, each row is named after the font with its row number appended. With a
    // group, every row takes the group name.
    const std::string name = group.empty() ? font + platform::mbPlain(int64_t{k}) : group;
    std::string values;
    for (int32_t c = 1; c <= kSymbolsPerRow; ++c) {
      if (c > 1) values += ",";
      if (kind == Kind::List) {
        // The entry is read again from the current record for each cell, so vqSymClass must stay
        // on this record until expandClass returns.
        const std::string entry = mi.Eval("vqSymClass.SLst" + platform::mbPlain(int64_t{c}));
        const double code = platform::leadingNumber(entry);
        if (emptyEntry(entry)) {
          values += mbQuote("0");
        } else if (code == 0) {
          values += mbQuote(entry);
        } else if (symbolCode(code)) {
          // A code that a symbol font has goes in as chr$ of it, so "33" becomes chr$(33).
          values += characterValue(code);
        } else {
          // An out-of-range code still fills its cell, with the quoted "0" an empty entry gets, so
          // the row keeps sixteen values.
          values += mbQuote("0");
          refused += (refused.empty() ? "" : ", ") + entry;
        }
      } else if (kind == Kind::WholeFont) {
        // Codes run from 32 to 127 across the six rows: row 1 cell 1 is 16+1+15 = 32, and row 6
        // cell 16 is 96+16+15 = 127.
        values += "chr$(" + sig(16 * k + c + 15) + ")";
      } else {
        // The cell's position among the range's codes, counting from 1. For 33 to 51, row 2 cell 3
        // has i = 19 and code 33+18 = 51, while cell 4 (i = 20 > 19) gets an unquoted 0.
        const int32_t i = kSymbolsPerRow * (k - 1) + c;
        values += i > r2 - r1 + 1 ? std::string("0") : characterValue(r1 + i - 1);
      }
    }
    // One Insert for each catalog row: font first, then the row name, then the sixteen values.
    mi.Do("Insert into ~vqsymcat Values (" + mbQuote(font) + ", " + mbQuote(name) + ", " + values +
          ")");
  }
  if (!refused.empty())
    writelog("expand symbols: " + rowName + " lists codes a symbol font does not have (" +
             refused + "); a symbol font has 32 to 255, their cells stay empty");
}

}  // namespace

// Appends one class row to vqSymClass, with the bounds written through sig and every entry quoted.
// A failing Insert is reported in a message box headed "AddSymRow".
void AddSymRow(const std::string& font, const std::string& group, int16_t rng1, int16_t rng2,
               const std::vector<std::string>& entries) {
  std::string lists;
  for (size_t i = 0; i < kListEntries; ++i) {
    if (i > 0) lists += ",";
    // Entries past the sixteenth are dropped. Missing ones become empty strings, which emptyEntry
    // reads as no entry.
    lists += mbQuote(i < entries.size() ? entries[i] : std::string());
  }
  trapped(
      [&] {
        mapInfo().Do(
            "Insert into vqSymClass (SymFont, SymGroup, SymRng1, SymRng2, slst1, slst2, slst3, "
            "slst4, slst5, slst6, slst7, slst8, slst9, slst10, slst11, slst12, slst13, slst14, "
            "slst15, slst16) " +
            std::string(" Values (") + mbQuote(font) + ", " + mbQuote(group) + "," + sig(rng1) +
            "," + sig(rng2) + "," + lists + ")");
      },
      [](const std::string& error) {
        platform::os::dialogs().MsgBox("AddSymRow " + error, platform::os::kMbOk);
      });
}

// Reads the record vqSymClass is positioned on. Returns true when all sixteen SLst fields are
// empty or "0".
bool symlistempty() {
  for (int32_t c = 1; c <= kListEntries; ++c)
    if (!emptyEntry(mapInfo().Eval("vqSymClass.SLst" + platform::mbPlain(int64_t{c}))))
      return false;
  return true;
}

void ExpandSymbols() {
  trapped(
      [] {
        platform::mapinfo::Application& mi = mapInfo();
        mi.Do("set progressbars off");
        // Expansion needs the class table open, its file in the program's folder and the catalog
        // open. Otherwise it returns without writing anything.
        if (!tableOpen("vqSymClass") ||
            !platform::os::FileExists(programFile("vqSymClass.tab").string()) ||
            !tableOpen("~vqSymCat"))
          return;
        mi.Do("Fetch first from vqSymClass");
        // Record numbers count from 1. n follows the fetched record so that expandClass can name
        // it in the log, and the loop stops once Eot reports "T".
        for (int64_t n = 1; mi.Eval("Eot(vqSymClass)") != "T";) {
          expandClass(n);
          ++n;
          mi.Do("Fetch rec " + sig(n) + " from vqSymClass");
        }
        // Committed once, after every class row has been expanded.
        mi.Do("commit table ~vqSymCat");
      },
      [](const std::string& error) {
        // On failure, the progress bars are set on again and the error is logged with the "expand
        // symbols" prefix.
        goOn([] { mapInfo().Do("set progressbars on"); });
        writelog("expand symbols " + error);
      });
}

// Returns true once setuptablegrid has run for the catalog. Returns false when the catalog is not
// open after expansion or an earlier step fails.
bool Opensymcat() {
  SharedState& s = state;
  bool firstUse = false;
  bool shown = false;
  const auto open = [&] {
    platform::mapinfo::Application& mi = mapInfo();
    s.gSymDirDeclined = false;
    closedeltemp("~vqsymcat");
    // A missing class file is created, filled with the default classes and committed. firstUse
    // then makes the layer form run Info_Click at the end.
    if (!platform::os::FileExists(programFile("vqSymClass.tab").string())) {
      mi.Do("Create Table " + mbQuote("vqSymClass") + kCreateClassTable + kCreateClassLists1 +
            kCreateClassLists2 + " File " + mbQuote(programFile("vqSymClass.tab").string()));
      for (const DefaultClass& c : defaultClasses())
        AddSymRow(c.font, c.group, c.rng1, c.rng2,
                  std::vector<std::string>(c.entries.begin(), c.entries.end()));
      mi.Do("commit table vqSymClass");
      firstUse = true;
    }
    mi.Do("set progressbars off");
    // The class table is opened under the name vqSymClass only when its file exists and it is not
    // already open.
    if (platform::os::FileExists(programFile("vqSymClass.tab").string()) &&
        !tableOpen("vqSymClass"))
      mi.Do("Open table " + mbQuote(programFile("vqSymClass").string()) + " as vqSymClass");
    if (!tableOpen("~vqSymCat")) {
      mi.Do("Create Table ~vqSymCat " + std::string(kCreateCatalog) + " File " +
            mbQuote(programFile("~vqSymCat.tab").string()));
      // The catalog is a work table filled only by Inserts, so it is set to fastedit with no undo
      // kept.
      mi.Do("Set table ~vqSymCat fastedit on undo off");
    }
    ExpandSymbols();
    // ExpandSymbols can return early or fail. Without an open catalog nothing is shown and
    // Opensymcat returns false.
    if (!tableOpen("~vqSymCat")) return;
    // gBrowseTable must be set first, because the TableInfo query below names it. gTableId then
    // feeds TableMappable and letReadonly.
    s.gBrowseTable = "~vqSymCat";
    s.gTableId = static_cast<int32_t>(platform::leadingNumber(
        mi.Eval("TableInfo(" + s.gBrowseTable + "," + sig(kTableInfoNumber) + ")")));
    s.gBrowseMappable = boundMapper().TableMappable(static_cast<int16_t>(s.gTableId));
    s.gGridKind = kTableGrid;
    s.gFrameTable = s.gBrowseTable;
    s.gFrameFile.clear();
    s.gBrowseFile.clear();
    // The catalog is shown read-only, since its rows are built from vqSymClass.
    boundMIProps().letReadonly(true, s.gTableId);
    enablegrid();
    // A grid newly loaded: no greyed window or kept table pick of an earlier grid.
    s.gGridOffWin = 0;
    s.gGridPickKept = false;
    InitialiseNewTable();
    setuptablegrid();
    shown = true;
    companion().Do("selhandler on");
    // Runs only when vqSymClass was created during this call.
    if (firstUse) layerForm().call("Info_Click");
  };
  // Any failing step leaves shown as it was, sets the progress bars on again and logs the error
  // with the "Opensymcat" prefix.
  trapped(open, [](const std::string& error) {
    goOn([] { mapInfo().Do("set progressbars on"); });
    writelog("Opensymcat " + error);
  });
  return shown;
}

}  // namespace tessaly
