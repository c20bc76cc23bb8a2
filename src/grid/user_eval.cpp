// The "user info" column's pick list and file choice, and "user eval": what a layer's user
// info entry gives when MapInfo runs it. An entry is a MapBasic snippet (.mb, its lines run one
// by one), a program (.mbx, run by "Run Application" with a parameter row in ~vqstyle) or an
// expression whose %tokens% name the layer, its number and its map window.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/state.h"
#include "core/working_names.h"
#include "grid/services.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/charsets.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_dialog.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

// The list's entries in order: after the file entry, the names of TableInfo's codes 1 to 31,
// LayerInfo's 1 to 33 and MapperInfo's 1 to 22; a name's place in its block is its code.
constexpr std::string_view kFileEntry = "MapBasic mb/mbx";
constexpr std::array<std::string_view, 86> kInfoNames = {
    "TAB_INFO_NAME", "TAB_INFO_NUM", "TAB_INFO_TYPE", "TAB_INFO_NCOLS", "TAB_INFO_MAPPABLE",
    "TAB_INFO_READONLY", "TAB_INFO_TEMP", "TAB_INFO_NROWS", "TAB_INFO_EDITED",
    "TAB_INFO_FASTEDIT", "TAB_INFO_UNDO", "TAB_INFO_MAPPABLE_TABLE", "TAB_INFO_USERMAP",
    "TAB_INFO_USERBROWSE", "TAB_INFO_USERCLOSE", "TAB_INFO_USEREDITABLE",
    "TAB_INFO_USERREMOVEMAP", "TAB_INFO_USERDISPLAYMAP", "TAB_INFO_TABFILE", "TAB_INFO_MINX",
    "TAB_INFO_MINY", "TAB_INFO_MAXX", "TAB_INFO_MAXY", "TAB_INFO_SEAMLESS",
    "TAB_INFO_COORDSYS_MINX", "TAB_INFO_COORDSYS_MINY", "TAB_INFO_COORDSYS_MAXX",
    "TAB_INFO_COORDSYS_MAXY", "TAB_INFO_COORDSYS_CLAUSE", "TAB_INFO_COORDSYS_NAME",
    "TAB_INFO_NREFS",
    "LAYER_INFO_NAME", "LAYER_INFO_EDITABLE", "LAYER_INFO_SELECTABLE", "LAYER_INFO_ZOOM_LAYERED",
    "LAYER_INFO_ZOOM_MIN", "LAYER_INFO_ZOOM_MAX", "LAYER_INFO_COSMETIC", "LAYER_INFO_PATH",
    "LAYER_INFO_DISPLAY", "LAYER_INFO_OVR_LINE", "LAYER_INFO_OVR_PEN", "LAYER_INFO_OVR_BRUSH",
    "LAYER_INFO_OVR_SYMBOL", "LAYER_INFO_OVR_FONT", "LAYER_INFO_LBL_EXPR", "LAYER_INFO_LBL_LT",
    "LAYER_INFO_LBL_CURFONT", "LAYER_INFO_LBL_FONT", "LAYER_INFO_LBL_PARALLEL",
    "LAYER_INFO_LBL_POS", "LAYER_INFO_ARROWS", "LAYER_INFO_NODES", "LAYER_INFO_CENTROIDS",
    "LAYER_INFO_TYPE", "LAYER_INFO_LBL_VISIBILITY", "LAYER_INFO_LBL_ZOOM_MIN",
    "LAYER_INFO_LBL_ZOOM_MAX", "LAYER_INFO_LBL_AUTODISPLAY", "LAYER_INFO_LBL_OVERLAP",
    "LAYER_INFO_LBL_DUPLICATES", "LAYER_INFO_LBL_OFFSET", "LAYER_INFO_LBL_MAX",
    "LAYER_INFO_LBL_PARTIALSEGS",
    "MAPPER_INFO_ZOOM", "MAPPER_INFO_SCALE", "MAPPER_INFO_CENTERX", "MAPPER_INFO_CENTERY",
    "MAPPER_INFO_MINX", "MAPPER_INFO_MINY", "MAPPER_INFO_MAXX", "MAPPER_INFO_MAXY",
    "MAPPER_INFO_LAYERS", "MAPPER_INFO_EDIT_LAYER", "MAPPER_INFO_XYUNITS",
    "MAPPER_INFO_DISTUNITS", "MAPPER_INFO_AREAUNITS", "MAPPER_INFO_SCROLLBARS",
    "MAPPER_INFO_DISPLAY", "MAPPER_INFO_NUM_THEMATIC", "MAPPER_INFO_COORDSYS_CLAUSE",
    "MAPPER_INFO_COORDSYS_NAME", "MAPPER_INFO_MOVE_DUPLICATE_NODES",
    "MAPPER_INFO_DIST_CALC_TYPE", "MAPPER_INFO_DISPLAY_DMS",
    "MAPPER_INFO_COORDSYS_CLAUSE_WITH_BOUNDS"};

constexpr int32_t kSnippetLineLimit = 2000;
// The variables a snippet is run with, made before its first line and removed after its last.
constexpr std::array<std::string_view, 5> kSnippetVariables = {
    "gsvqLAYERNAME", "givqLAYERNUM", "givqMAPID", "gsvqRESULT", "glvqREPORTERRORS"};
// After each token at most this many characters of the text that follows are kept.
constexpr size_t kTokenTail = 555;
// A name that came back holding tokens cannot grow the text for ever.
constexpr int32_t kTokenLimit = 1000;
constexpr int32_t kSnippetsFilterIndex = 2;

// The user info entry of a layer's row, lower-cased except in the earlier build.
std::string userInfoText(int32_t layer) {
  const platform::controls::FlexGrid& grid = lyrGrid();
  const int16_t col = getcolnum("user info");
  const std::string text = grid.textMatrix(layertorow(layer), col);
  return platform::App::isEarlierBuild() ? text : platform::lower(text);
}

// The current layer's table name, read with no clicked layer in force.
std::string evalLayerName() {
  SharedState& s = state;
  const int32_t clicked = s.gClickedLayer;
  s.gClickedLayer = 0;
  std::string name;
  goOn("From runfunction ", [&] { name = boundMIProps().Name(); });
  s.gClickedLayer = clicked;
  return name;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The entry's path as the file system spells it (the entry is kept lower-cased).
std::string spelledPath(const std::string& path) {
  std::string spelled = path;
  goOn([&] { spelled = platform::os::resolvePath(path).string(); });
  return spelled;
}

// A UTF-8 file's marker at its start.
constexpr std::string_view kUtf8Marker = "\xEF\xBB\xBF";

// The lines of a snippet file, at most the run's limit, as MapInfo reads them: a file that is
// valid UTF-8 throughout (with the UTF-8 marker or without it) as UTF-8, any other in
// MapInfo's system charset; the marker is never a line's text. `longer` tells whether lines
// are left over.
std::vector<std::string> snippetLines(const std::string& path, bool& longer) {
  platform::os::TextReader reader(path);
  std::vector<std::string> lines;
  while (!reader.AtEndOfStream() && lines.size() < static_cast<size_t>(kSnippetLineLimit))
    lines.push_back(reader.ReadLine());
  longer = !reader.AtEndOfStream();
  reader.Close();
  const bool marked = !lines.empty() && lines.front().starts_with(kUtf8Marker);
  bool utf8 = true;
  for (size_t k = 0; utf8 && k < lines.size(); ++k) utf8 = platform::validUtf8(lines[k]);
  if (marked) lines.front().erase(0, kUtf8Marker.size());
  if (utf8) return lines;
  // A marked file that is no UTF-8 is read as an unmarked one, and the log says so.
  if (marked)
    writelog("From runfunction " + path + " begins with the UTF-8 marker but is not UTF-8: read "
             "in " + std::string(platform::kSystemCharset));
  const platform::TextCharset system(platform::kSystemCharset);
  for (std::string& line : lines) line = system.decode(line);
  return lines;
}

std::string snippetResult(const std::string& path) {
  const SharedState& s = state;
  auto& mi = mapInfo();
  bool longer = false;
  const std::vector<std::string> lines = snippetLines(path, longer);
  // The snippet acts on the layer's values: a value MapInfo did not take or give (the layer's
  // name read, a variable made or set) runs none of its lines.
  const FailuresSince handedOver;
  goOn("From runfunction ", [&] {
    dimWorking("Dim gsvqLAYERNAME as String, givqLAYERNUM as Integer, "
               "givqMAPID as Integer, gsvqRESULT as string, glvqREPORTERRORS as Logical",
               {"gsvqLAYERNAME", "givqLAYERNUM", "givqMAPID", "gsvqRESULT", "glvqREPORTERRORS"});
  });
  goOn("From runfunction ", [&] { mi.Do("glvqREPORTERRORS = 1"); });
  const std::string name = evalLayerName();
  goOn("From runfunction ", [&] { mi.Do("gsvqLAYERNAME = " + platform::mbQuote(name)); });
  goOn("From runfunction ",
       [&] { mi.Do("givqLAYERNUM = " + platform::mbSigned(int64_t{s.gCurLayer})); });
  goOn("From runfunction ",
       [&] { mi.Do("givqMAPID = " + platform::mbSigned(int64_t{s.gMapWin})); });
  const bool run = !handedOver.any();
  if (!run)
    writelog("From runfunction " + spelledPath(path) +
             " was not run: MapInfo did not answer about the layer");
  int32_t lineNo = 0;
  for (const std::string& line : run ? lines : std::vector<std::string>{}) {
    ++lineNo;
    if (platform::trim(line).empty()) continue;
    trapped([&] { mi.Do(line); },
            [&](const std::string& error) {
              // MapInfo's message is read before the next call clears it.
              std::string message;
              goOn([&] { message = mi.LastErrorMessage(); });
              if (message.empty()) message = error;
              std::string report;
              goOn([&] { report = mi.Eval("glvqREPORTERRORS"); });
              if (report != "T") return;
              platform::os::dialogs().MsgBox("Error from " + spelledPath(path) +
                                             "\r\nat line " + std::to_string(lineNo) +
                                             "\r\nstatement " + line + "\r\nmessage " +
                                             message);
            });
  }
  std::string result;
  if (run) goOn("From runfunction ", [&] { result = mi.Eval("gsvqRESULT"); });
  // Each variable undimmed on its own; one whose UnDim failed is tried once more after the
  // others, so that no failure leaves it defined for the next snippet.
  std::vector<std::string_view> left;
  for (const std::string_view variable : kSnippetVariables)
    if (!goOn("From runfunction ", [&] { mi.Do("UnDim " + std::string(variable)); }))
      left.push_back(variable);
  for (const std::string_view variable : left)
    goOn("From runfunction ", [&] { undimIfDefined(variable); });
  if (run && longer)
    platform::os::dialogs().MsgBox("Error: Your MB snippet exceeded the maximum lines of " +
                                   std::to_string(kSnippetLineLimit));
  return result;
}

std::string programResult(const std::string& path) {
  const SharedState& s = state;
  auto& mi = mapInfo();
  std::string result;
  trapped([&] {
    // The program starts only on the layer's name as MapInfo gave it.
    const FailuresSince nameRead;
    const std::string name = evalLayerName();
    if (nameRead.any()) throw platform::Error(0, "MapInfo did not answer about the layer");
    mi.Do("Delete from ~vqstyle");
    mi.Do("commit table ~vqstyle");
    mi.Do("Pack table ~vqstyle graphic data");
    mi.Do("insert into ~vqstyle (sLAYERNAME,iLAYERNUM,iMAPID,sRESULT) Values (" +
          platform::mbQuote(name) + "," + platform::mbSigned(int64_t{s.gCurLayer}) +
          "," + platform::mbSigned(int64_t{s.gMapWin}) + "," + "\"\"" + ")");
    // The lower-cased entry names the file the user picked.
    mi.Do("Run Application " + platform::mbQuote(platform::os::resolvePath(path).string()));
    mi.Do("Fetch First from ~vqstyle");
    result = mi.Eval("~vqstyle.sRESULT");
  },
  [&](const std::string& error) {
    writelog("From runfunction " + error);
    goOn([&] {
      platform::os::dialogs().MsgBox("The user info program " + spelledPath(path) +
                                     " failed:\r\n" + error);
    });
  });
  return result;
}

// The replacement of one token (its text between the "%"s).
std::string tokenValue(std::string_view token, bool capitals) {
  const SharedState& s = state;
  const auto is = [capitals](std::string_view token, std::string_view lowerName) {
    return capitals ? token == platform::upper(lowerName) : token == lowerName;
  };
  if (is(token, "layername")) return platform::mbQuote(evalLayerName());
  if (is(token, "layernum")) return platform::mbPlain(int64_t{s.gCurLayer});
  if (is(token, "mapid")) return platform::mbPlain(int64_t{s.gMapWin});
  return "unknown_token";
}

std::string expressionResult(const std::string& entry) {
  if (entry.empty() || entry.find('%') == std::string::npos) return {};
  const bool capitals = platform::App::isEarlierBuild();
  std::string w = entry;
  for (int32_t tokens = 0; w.find('%') != std::string::npos; ++tokens) {
    const size_t p = w.find('%');
    const size_t q = w.find('%', p + 1);
    if (q == std::string::npos || tokens >= kTokenLimit) {
      writelog("From runfunction unmatched % in " + entry);
      return {};
    }
    const std::string token = w.substr(p + 1, q - p - 1);
    w = w.substr(0, p) + tokenValue(token, capitals) + w.substr(q + 1, kTokenTail);
  }
  if (w.empty()) return {};
  std::string result;
  leaveOnError("From runfunction ", [&] { result = mapInfo().Eval(w); });
  return result;
}

}  // namespace

void filluserinfolist() {
  auto& list = EditCell().control<platform::controls::ComboBox>("EditList");
  // The earlier build's list starts at the table names.
  if (!platform::App::isEarlierBuild()) list.addItem(std::string(kFileEntry));
  for (const std::string_view name : kInfoNames) list.addItem(std::string(name));
}

std::string AddMapBasicFile() {
  std::string file;
  leaveOnError("From AddMapBasicFile ", [&] {
    auto& dialog = layerForm().control<platform::controls::CommonDialog>("CommonDialog1");
    dialog.setCancelError(true);
    dialog.setDialogTitle("Locate MapBasic script or program");
    dialog.setFlags(platform::controls::kOfnHideReadOnly);
    dialog.setInitDir((platform::App::path() / "mbSnippets").string());
    dialog.setFileName("*.mb;*.mbx");
    dialog.setFilter("MapBasic source (*.mb)|*.mb|apps (*.mbx)|*.mbx");
    dialog.setFilterIndex(kSnippetsFilterIndex);
    dialog.showOpen();
    file = dialog.fileName();
  });
  return file;
}

std::string runfunction(int32_t layer) {
  SharedState& s = state;
  std::string entry;
  if (!leaveOnError("From runfunction ", [&] { entry = userInfoText(layer); })) return {};
  if (!platform::App::isEarlierBuild()) {
    if (endsWith(entry, ".mb") && s.gLayerKind == 0) {
      if (!platform::os::FileExists(entry)) return {};
      std::string result;
      leaveOnError("From runfunction ", [&] { result = snippetResult(entry); });
      return result;
    }
    if (endsWith(entry, ".mbx")) {
      s.gCurLayer = layer;
      return programResult(entry);
    }
  }
  return expressionResult(entry);
}

}  // namespace tessaly
