// Custom symbols on selected objects: a click on a symbol catalog cell gives its symbol to
// every selected point in MapInfo (each keeping its colour and size, a font symbol also its
// style and rotation), all of them or, when a statement fails on the way, none; the preview SymPic shows the symbol of the one selected point; the
// folder of the custom-symbol bitmaps (preference record 11) is asked for when a bitmap is not
// in it, once an opening of the catalog.
//
// A symbol clause is split on the commas outside its double-quoted names, so a font or bitmap
// name holding a comma or a quote stays whole; names go back into statements as MapBasic
// string literals.
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/prefs_file.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/common_dialog.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/picture.h"
#include "platform/controls/picture_box.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::controls::Label;
using platform::controls::PictureBox;

constexpr std::string_view kCustomSymbols = "custom symbols";
constexpr int16_t kFirstSymbolColumn = 3;
constexpr int16_t kFeatureSymbol = 2;
constexpr float kPreviewFontSize = 24;
constexpr float kPreviewNameSize = 8;
constexpr int32_t kStripKeeps = 256;
constexpr int32_t kOpenFlags = 8452;  // hide read-only, no validation, create prompt

bool isCustom(std::string_view font) {
  return platform::iequals(font, kCustomSymbols);
}

// The fields between the clause's first "(" and its last ")", split on the commas that stand
// outside double quotes; none when the clause has no "(".
std::vector<std::string> clauseFields(std::string_view clause) {
  std::vector<std::string> fields;
  const size_t open = clause.find('(');
  if (open == std::string_view::npos) return fields;
  size_t close = clause.rfind(')');
  if (close == std::string_view::npos || close < open) close = clause.size();
  const std::string_view body = clause.substr(open + 1, close - open - 1);
  std::string field;
  bool quoted = false;
  for (const char c : body) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      fields.push_back(std::string(platform::trim(field)));
      field.clear();
      continue;
    }
    field += c;
  }
  fields.push_back(std::string(platform::trim(field)));
  return fields;
}

// A name field as the name itself: a string literal's quotes taken off (a doubled quote inside
// is one quote), any other text with its quotes removed.
std::string nameOf(const std::string& field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    std::string name;
    for (size_t i = 1; i + 1 < field.size(); ++i) {
      name += field[i];
      if (field[i] == '"' && field[i + 1] == '"') ++i;
    }
    return name;
  }
  return stripquotes(field);
}

// A number field of a clause goes into the statement as it stands; anything else is refused.
const std::string& number(const std::string& field) {
  const std::string_view t = platform::trim(field);
  size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9')
      digits = true;
    else if (t[i] == '.' && !point)
      point = true;
    else
      digits = false, i = t.size();
  }
  if (!digits) platform::raise(platform::err::kTypeMismatch);
  return field;
}

Label& previewLabel(const char* name) {
  return layerForm().control<Label>(name);
}

// The Windows-1252 code of the text's first character, in decimal; "" for an empty text.
std::string firstCharacterCode(const std::string& text) {
  if (text.empty()) return {};
  size_t length = 1;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0xF0)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  const std::string ansi = platform::utf8ToAnsi(text.substr(0, length));
  return ansi.empty() ? std::string()
                      : platform::mbPlain(int64_t{static_cast<unsigned char>(ansi[0])});
}

// The point fetched into tobj from row `row` of ~vqtemp; False for any other object.
bool fetchPoint(int32_t row) {
  mapInfo().Do("Fetch rec " + sig(row) + " from ~vqTemp");
  mapInfo().Do("tobj = ~vqtemp.obj");
  return platform::leadingNumber(mapInfo().Eval("objectinfo(tobj," + sig(kObjInfoType) + ")")) ==
         kObjTypePoint;
}

std::string fetchClause() {
  mapInfo().Do("tsym = ObjectInfo(~vqtemp.obj, " + sig(kObjInfoStyle) + ")");
  return mapInfo().Eval("tsym");
}

// Gives row `row` of ~vqtemp (a point fetched before) the symbol of the expression.
void giveSymbol(int32_t row, const std::string& symbol) {
  mapInfo().Do("Fetch rec " + sig(row) + " from ~vqTemp");
  mapInfo().Do("tobj = ~vqtemp.obj");
  mapInfo().Do("Alter object tobj Info " + sig(kObjInfoStyle) + ", " + symbol);
  mapInfo().Do("Update ~vqTemp set obj = tobj where rowid = " + sig(row));
}

void applyToSelection() {
  SharedState& s = state;
  platform::controls::FlexGrid& grid = lyrGrid();
  const int32_t row = layertorow(s.gClickedLayer);
  const std::string cell(platform::trim(grid.textMatrix(row, s.gEditCol)));
  const std::string font = grid.textMatrix(row, 1);
  if (s.gEditCol < kFirstSymbolColumn || (cell.empty() && !isCustom(font))) return;
  std::string code;
  if (!isCustom(font)) {
    code = firstCharacterCode(cell);
  } else {
    code = cell;
    grid.setRow(row);
    grid.setCol(s.gEditCol);
  }
  const int32_t n = boundMIProps().SelectionRows();
  if (n <= 0 || !boundMapper().TableMappable(0, "~vqtemp")) return;
  // Every point's own symbol and its new one are read before any point changes.
  struct Change {
    int32_t row;
    std::string own;    // the symbol clause the point has
    std::string given;  // the expression of its new symbol
  };
  std::vector<Change> changes;
  for (int32_t i = 1; i <= n; ++i) {
    if (!fetchPoint(i)) continue;
    if (!s.gSymConfirmed) {
      s.gSymConfirmed =
          platform::os::dialogs().MsgBox(
              "Clicking on the symbol catalog will update the selected symbols on your Mapper. "
              "Do you wish to continue?",
              platform::os::kMbOkCancel) == platform::os::kIdOk;
      if (!s.gSymConfirmed) continue;
    }
    const std::string clause = fetchClause();
    changes.push_back({i, clause, setsymbol(clause, font, code)});
  }
  // All the points or none: a point that cannot take its symbol gives the points changed
  // before it their own symbols back (the clause rebuilt as an expression), and the failure
  // goes on to the caller.
  size_t done = 0;
  try {
    for (; done < changes.size(); ++done) giveSymbol(changes[done].row, changes[done].given);
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception&) {
    for (size_t k = 0; k < done; ++k)
      goOn("Error Reported (UpdateSelectedSyms) ",
           [&] { giveSymbol(changes[k].row, setsymbol(changes[k].own, {}, {})); });
    throw;
  }
  if (!changes.empty()) ShowSym();
}

// The preview of a MapInfo 3.0 symbol: its shape as MapInfo's map draws it.
void showShapeSample(const std::string& clause, const std::string& size) {
  PictureBox& pic = layerForm().control<PictureBox>("SymPic");
  exportfeaturesample(kFeatureSymbol, clause, static_cast<int16_t>(platform::leadingNumber(size)));
  pic.setPicture(platform::loadPictureIfPresent(state.gSamplePath));
  pic.setVisible(true);
  previewLabel("SymPicL").setVisible(false);
  previewLabel("SymPicL1").setVisible(false);
}

void showSelected() {
  if (boundMIProps().SelectionRows() != 1) return;
  if (!fetchPoint(1)) return;
  const std::string clause = fetchClause();
  std::string shape, colour, size, font, style, rotation;
  ParseSymbol1(clause, shape, colour, size, font, style, rotation);
  PictureBox& pic = layerForm().control<PictureBox>("SymPic");
  if (isCustom(font) && shape != "0") {
    const std::string path = GetCustSymDir(shape) + "\\" + shape;
    if (!platform::os::FileExists(path)) return;
    pic.setPicture(platform::loadPicture(platform::os::nativePath(path)));
    pic.setVisible(true);
    previewLabel("SymPicL").setVisible(false);
    previewLabel("SymPicL1").setVisible(false);
    return;
  }
  if (font.empty()) {
    showShapeSample(clause, size);
    return;
  }
  pic.setVisible(true);
  pic.setPicture(platform::Picture());
  Label& character = previewLabel("SymPicL");
  const double code = platform::leadingNumber(shape);
  character.setFontName(font);
  character.setFontSize(kPreviewFontSize);
  character.setCaption(code >= 1 && code <= 255
                           ? platform::ansiToUtf8(static_cast<unsigned char>(code))
                           : std::string());
  character.setVisible(true);
  Label& name = previewLabel("SymPicL1");
  name.setFontName("Arial");
  name.setFontSize(kPreviewNameSize);
  name.setCaption(font);
  name.setVisible(true);
}

}  // namespace

std::string stripquotes(std::string_view text) {
  std::string out;
  int32_t keep = -1;  // characters still kept after the last removed quote; -1: no limit yet
  for (const char c : text) {
    if (c == '"') {
      keep = kStripKeeps;
      continue;
    }
    if (keep == 0) break;
    out += c;
    if (keep > 0) --keep;
  }
  return out;
}

std::string setsymbol(const std::string& clause, const std::string& font, const std::string& code) {
  const std::string fallback = "MakeSymbol(32," + sig(0) + ", 12)";
  const std::string trimmed = trimRight(clause);
  if (trimmed.empty()) return fallback;
  std::string result;
  const auto build = [&] {
    const std::vector<std::string> f = clauseFields(trimmed);
    const auto field = [&](size_t k) -> const std::string& {
      if (k > f.size()) platform::raise(platform::err::kSubscriptOutOfRange);
      return f[k - 1];
    };
    const std::string& colour = number(field(2));
    const std::string& size = number(field(3));
    if (font.empty() && f.size() == 3) {
      result = "MakeSymbol ( " + (code.empty() ? number(field(1)) : number(code)) + "," + colour +
               "," + size + ")";
    } else if (isCustom(font) || (font.empty() && f.size() == 4)) {
      const std::string name = code.empty() ? nameOf(field(1)) : code;
      const std::string style = isCustom(font) ? std::string("0") : number(field(4));
      result = "MakeCustomSymbol ( " + platform::mbQuote(name) + "," + colour + "," + size + "," +
               style + ")";
    } else {
      const std::string character = code.empty() ? number(field(1)) : number(code);
      const std::string name = font.empty() ? nameOf(field(4)) : font;
      const bool six = f.size() == 6;
      result = "MakeFontSymbol ( " + character + "," + colour + "," + size + "," +
               platform::mbQuote(name) + "," + (six ? number(field(5)) : std::string("0")) + "," +
               (six ? number(field(6)) : std::string("0")) + ")";
    }
  };
  if (trapped(build,
              [](const std::string& error) { writelog("Error Reported (setsymbol)" + error); }))
    return result;
  return fallback;
}

void ParseSymbol1(const std::string& clause, std::string& shape, std::string& colour,
                  std::string& size, std::string& font, std::string& style, std::string& rotation) {
  trapped(
      [&] {
        const std::vector<std::string> f = clauseFields(trimRight(clause));
        if (f.size() < 3) platform::raise(platform::err::kSubscriptOutOfRange);
        shape = nameOf(f[0]);
        colour = f[1];
        size = f[2];
        if (f.size() >= 4) font = nameOf(f[3]);
        if (f.size() == 6) {
          style = f[4];
          rotation = f[5];
        }
        if (f.size() >= 4 && f.size() < 6) font = std::string(kCustomSymbols);
      },
      [](const std::string& error) { writelog("Error Reported (ParseSymbol1)" + error); });
}

void UpdateSelectedSyms() {
  trapped(applyToSelection, [](const std::string& error) {
    platform::os::dialogs().MsgBox("Error Reported (UpdateSelectedSyms)" + error,
                                   platform::os::kMbOk);
  });
}

void ShowSym() {
  trapped(showSelected, [](const std::string& error) {
    platform::os::dialogs().MsgBox("Error Reported (ShowSym)" + error, platform::os::kMbOk);
  });
}

std::string GetCustSymDir(const std::string& bitmap) {
  SharedState& s = state;
  if (bitmap.empty()) return {};
  if (platform::os::FileExists(s.gCustSymDir + "\\" + bitmap)) return s.gCustSymDir;
  // Asked once an opening of the catalog: after a cancel or a folder without the bitmap the
  // cells show their names.
  if (s.gSymDirDeclined) return {};
  if (s.gMapInfoMode) ShowMouseCursor(1);
  platform::os::dialogs().MsgBox("Please indicate path to MapInfo CUSTSYMB directory and " + bitmap,
                                 platform::os::kMbOk);
  const std::string folder = BrowseCustSymDir();
  if (!folder.empty() && platform::os::FileExists(folder + "\\" + bitmap)) {
    // A folder the preferences file would keep as another is refused, as after a cancel.
    if (const std::string refusal = unstorableText("The CUSTSYMB folder", folder, true);
        !refusal.empty()) {
      platform::os::dialogs().MsgBox(refusal, platform::os::kMbOk);
      s.gSymDirDeclined = true;
      return {};
    }
    s.gCustSymDir = folder;
    writeprefs();
  } else {
    s.gSymDirDeclined = true;
  }
  return folder;
}

std::string BrowseCustSymDir() {
  std::string folder;
  trapped(
      [&] {
        auto& dialog = layerForm().control<platform::controls::CommonDialog>("CommonDialog1");
        dialog.setCancelError(true);
        dialog.setFlags(kOpenFlags);
        dialog.setDialogTitle("Locate CUSTSYMB directory");
        dialog.setDefaultExt("bmp");
        dialog.setFilter("Bitmaps Only (*.bmp)|*.bmp");
        dialog.setFileName("*.bmp");
        dialog.setFilterIndex(1);
        dialog.showOpen();
        const std::string& file = dialog.fileName();
        const size_t slash = file.find_last_of("\\/");
        if (slash != std::string::npos) folder = file.substr(0, slash);
      },
      [](const std::string&) {});
  return folder;
}

}  // namespace tessaly
