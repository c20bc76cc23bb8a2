// The program's working tables in MapInfo (~vqstyle for style samples and user-eval values,
// ~vqbounds for the layer-bounds overlay), the MapBasic variables tobj, tstr and tsym, and the
// hidden sample map window in which MapInfo draws one style sample and saves it as a bitmap.
// TessalyX keeps its own tables vqStyle and vqBounds, only tobj, and a smaller sample window.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/codes.h"
#include "core/failure.h"
#include "core/program_files.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "core/working_names.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/control.h"
#include "platform/mbtext.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;

void companionDo(std::string_view message) {
  if (!state.gMBApp) platform::raise(platform::err::kObjectNotSet);
  state.gMBApp->Do(message);
}

// The window handle of a picture box of the layer window, as MapBasic takes it.
std::string handleOf(std::string_view control) {
  return platform::mbSigned(int64_t{layerControl(control).hWnd()});
}

// Runs one step of initstylewin: a table that already exists is passed over silently, any
// other refusal is logged, and the next step runs either way.
template <typename Body>
void initTrap(Body&& body) {
  trapped(std::forward<Body>(body), [](const std::string& error) {
    if (!platform::lower(error).starts_with("a table named"))
      writelog("Error from initstylewin " + error);
  });
}

void initStep(std::string_view statement, bool viaCompanion = false) {
  initTrap([&] { viaCompanion ? companionDo(statement) : mapInfo().Do(statement); });
}

// TessalyX's working tables: made at every call, whatever is open; each refusal is logged and
// the next statement runs.
void initEarlierTables() {
  const auto step = [](const std::string& statement) {
    goOn("Error from initstylewin ", [&] { mapInfo().Do(statement); });
  };
  constexpr const char* kSettings =
      " fastedit on undo off usermap off userbrowse off useredit off userdisplaymap off "
      "userremovemap off";
  step("create table vqStyle (stylex integer) File " +
       platform::mbQuote(programFile("vqstyle").string()));
  step("create map for vqstyle");
  step(std::string("set table vqStyle") + kSettings);
  step("Dim tobj as object");
  step("create table vqBounds (Name char(30)) File " +
       platform::mbQuote(programFile("vqbounds").string()));
  step("create map for vqbounds");
  step(std::string("set table vqBounds") + kSettings);
}

// The sample object of a region (0), line (1) or point (2) style, made in the variable tobj.
void createShapeSample(int16_t ftype) {
  if (ftype == kFeatureRegion)
    mapInfo().Do("Create Region into variable tobj 1 4 (1,0) (2,0) (2.5,1) (1, 0.5)");
  else if (ftype == kFeatureLine)
    mapInfo().Do("Create Line into variable tobj (1,1) (2,1)");
  else
    mapInfo().Do("Create Point into variable tobj (1,1)");
}

// TessalyX's sample: drawn into tobj for every feature type (text included) and shown through
// the front map window's layer 1; MapInfo's event processing and progress bars stay as they are.
void exportEarlierSample(int16_t ftype, std::string clause, int16_t size) {
  leaveOnError("Error from exportfeaturesample ", [&] {
    mapInfo().Do("Set Application Window " + handleOf("MapInfoFrame"));
    AddStyletoMap();
    if (ftype == kFeatureLine) pentoline(clause);
    if (clause.empty()) return;
    SharedState& s = state;
    s.gSamplePath = platform::os::privateTempPath(".bmp");
    std::string z = "Width  8 Units \"mm\" Height 4 Units \"mm\"";
    const std::string win = platform::mbSigned(int64_t{s.gStyleWin});
    mapInfo().Do("Delete from vqstyle");
    switch (ftype) {
      case 0:
      case 1:
      case 2:
        createShapeSample(ftype);
        break;
      case kFeatureText: {
        mapInfo().Do("Create Text into variable tobj \"Ab\" (1,1) (2,2) " + clause);
        // The sample is as many millimetres square as the font has points.
        const std::string side = platform::mbPlain(int64_t{size});
        z = "Width " + side + " Units \"mm\" Height " + side + " Units \"mm\"";
        break;
      }
      default:
        break;
    }
    mapInfo().Do("insert into vqStyle (obj) Values (tobj)");
    if (ftype != kFeatureText)
      mapInfo().Do("Set Map Layer 1 Display Global Global " + clause);
    else
      mapInfo().Do("Set Map Layer 1 Display Graphic");
    mapInfo().Do("set Window " + win + z);
    mapInfo().Do("Set Map Window " + win + " Zoom Entire");
    mapInfo().Do("Save Window " + win + " As " + platform::mbQuote(s.gSamplePath) +
                 " Type \"BMP\"" + z);
    mapInfo().Do("Delete from vqstyle");
    mapInfo().Do("Set Application Window 0");
  });
}

}  // namespace

void initstylewin(bool recreate) {
  if (platform::App::isEarlierBuild()) {
    initEarlierTables();
    return;
  }
  if (!tableOpen("~vqstyle") || recreate) {
    initStep("drop table ~vqstyle", true);
    initStep(
        "create table ~vqstyle (stylex integer,sLAYERNAME char(51), iLAYERNUM Integer, iMAPID "
        "Integer, sRESULT char(51)) File " +
        platform::mbQuote(programFile("~vqstyle").string()));
    initStep("create map for ~vqstyle Coordsys Earth  Bounds (0,0) (10,10)");
    initStep(
        "set table ~vqstyle fastedit on undo off usermap off userbrowse off userdisplaymap off "
        "userremovemap off userclose off");
    initTrap([] {
      dimWorking("Dim tobj as object, tstr as string, tsym as symbol", {"tobj", "tstr", "tsym"});
    });
  }
  if (!tableOpen("~vqbounds")) {
    initStep("create table ~vqbounds (Name char(30)) File " +
             platform::mbQuote(programFile("~vqbounds").string()));
    initStep("create map for ~vqbounds");
    initStep(
        "set table ~vqbounds fastedit on undo off usermap off userbrowse off useredit off "
        "userdisplaymap off userremovemap off  userclose off");
  }
}

bool AddStyletoMap() {
  return leaveOnError("Error from AddStyletoMap ", [] {
    const bool earlier = platform::App::isEarlierBuild();
    if (!tableOpen(earlier ? "vqStyle" : "~vqstyle")) initstylewin(false);
    SharedState& s = state;
    if (s.gStyleWin != 0 || !s.gMapInfoMode) return;
    mapInfo().Do("Set Next Document Parent " + handleOf("MapInfoframe2") + " Style 1");
    if (earlier) {
      mapInfo().Do("map from vqStyle min");
      s.gStyleWin = 0;
      s.gStyleWin = Variant(mapInfo().Eval("WindowID(frontwindow())")).toLong();
      mapInfo().Do("set window " + platform::mbSigned(int64_t{s.gStyleWin}) +
                   " width 8 units \"mm\" height 4 units \"mm\" title \" \" sysmenuclose on");
      return;
    }
    mapInfo().Do("Set Coordsys Earth");
    mapInfo().Do("map from ~vqstyle min");
    s.gStyleWin = 0;
    s.gStyleWin = Variant(mapInfo().Eval("WindowID(frontwindow())")).toLong();
    if (!s.gMapper) platform::raise(platform::err::kObjectNotSet);
    const Variant id(s.gStyleWin);
    if (s.gMapper->get("wintype", std::span<const Variant>(&id, 1)).toInteger() == kWinTypeMap) {
      const std::string win = platform::mbSigned(int64_t{s.gStyleWin});
      mapInfo().Do("set window " + win +
                   " width 26 units \"mm\" height 17 units \"mm\" title \" \" sysmenuclose on");
      mapInfo().Do("set map window " + win + " layer 1 editable on");
    }
  });
}

void exportfeaturesample(int16_t ftype, std::string clause, int16_t size) {
  if (platform::App::isEarlierBuild()) {
    exportEarlierSample(ftype, std::move(clause), size);
    return;
  }
  leaveOnError("Error from exportfeaturesample ", [&] {
    mapInfo().Do("Set Application Window " + handleOf("MapInfoFrame"));
    mapInfo().Do("set event processing off");
    mapInfo().Do("set progressbars off");
    if (!AddStyletoMap()) return;
    if (ftype == kFeatureLine) pentoline(clause);
    if (clause.empty()) return;
    SharedState& s = state;
    s.gSamplePath = platform::os::privateTempPath(".bmp");
    std::string z = "Width  8 Units \"mm\" Height 4 Units \"mm\"";
    const std::string win = platform::mbSigned(int64_t{s.gStyleWin});
    mapInfo().Do("Delete from ~vqstyle");
    switch (ftype) {
      case 0:
      case 1:
      case 2:
        createShapeSample(ftype);
        break;
      case kFeatureText: {
        mapInfo().Do("set Window " + win + z);
        mapInfo().Do("Set map window " + win + " center (2,2) zoom 200 units \"km\"");
        mapInfo().Do("Create Text into window " + win + "\"Ab\" (1.5,1.5) (2.5,2.5) " + clause);
        // The font height in millimetres sets the saved size: a larger font, a smaller sample.
        const float m = static_cast<float>(size) * 25.4f / 72.0f;
        const float h = 9.0f / m;
        const float w = h * 24.0f / 14.5f;
        z = "Width " + Variant(w).toString() + " Units \"mm\" Height " + Variant(h).toString() +
            " Units \"mm\"";
        break;
      }
      default:
        break;
    }
    if (ftype != kFeatureText) {
      mapInfo().Do("insert into ~vqstyle (obj) Values (tobj)");
      mapInfo().Do("Set Map Window " + win + " Layer 1 Display Global Global " + clause);
      mapInfo().Do("Set Map Window " + win + " Zoom Entire");
    } else {
      mapInfo().Do("Set Map Window " + win + " Layer 1 Display Graphic");
    }
    mapInfo().Do("Save Window " + win + " As " + platform::mbQuote(s.gSamplePath) +
                 " Type \"BMP\"" + z);
    // The text sample lies in the window's cosmetic layer; it goes so samples do not pile up.
    if (ftype == kFeatureText)
      mapInfo().Do("Delete From " + mapInfo().Eval("LayerInfo(" + win + ", 0, 1)"));
    mapInfo().Do("Delete from ~vqstyle");
  });
  // MapInfo's settings come back whatever happened above.
  leaveOnError([] {
    mapInfo().Do("Set Application Window 0");
    mapInfo().Do("set event processing on");
    mapInfo().Do("set progressbars on");
  });
}

void closestylewindow() {
  SharedState& s = state;
  if (!s.gMapInfoMode) return;
  if (s.gStyleWin != 0)
    goOn([&] { mapInfo().Do("Close window " + platform::mbSigned(int64_t{s.gStyleWin})); });
  s.gStyleWin = 0;
}

// Each statement runs even when an earlier one failed; a variable whose UnDim failed is undimmed
// once more at the end, as MapInfo would keep it to the end of its session.
void dropstyletable() {
  constexpr std::string_view kFrom = "Error from dropstyletable ";
  const bool earlier = platform::App::isEarlierBuild();
  goOn(kFrom, [&] { companionDo(earlier ? "drop table vqStyle" : "drop table ~vqstyle"); });
  const std::vector<std::string_view> names =
      earlier ? std::vector<std::string_view>{"tobj"}
              : std::vector<std::string_view>{"tobj", "tstr", "tsym"};
  std::vector<std::string_view> left;
  for (std::string_view name : names) {
    if (!goOn(kFrom, [&] { mapInfo().Do("UnDim " + std::string(name)); })) left.push_back(name);
  }
  for (std::string_view name : left) goOn(kFrom, [&] { undimIfDefined(name); });
  goOn(kFrom, [] { closestylewindow(); });
}

// Each table is looked at on its own. When the count, a name or a close failed, the tables are
// looked at once more, and the working tables are closed by name, so that none of the program's
// tables stays open in MapInfo.
void closetemptables() {
  constexpr std::string_view kFrom = "Error from closetemptables ";
  const auto pass = [&] {
    int32_t n = 0;
    bool whole = goOn(kFrom, [&] { n = Variant(mapInfo().Eval("NumTables()")).toLong(); });
    // Counting down keeps the numbers of the tables still to look at valid as tables close.
    for (int32_t i = n; i >= 1; --i) {
      const bool looked = goOn(kFrom, [&] {
        const std::string name =
            mapInfo().Eval("Tableinfo(" + platform::mbSigned(int64_t{i}) + ",1)");
        if (platform::istartsWith(name, "~vq")) mapInfo().Do("Close Table " + name);
      });
      whole = whole && looked;
    }
    return whole;
  };
  if (pass() || pass()) return;
  for (std::string_view table : {"~vqstyle", "~vqbounds"}) goOn(kFrom, [&] { closeIfOpen(table); });
}

}  // namespace tessaly
