// Shading of a region table: a copy beside the source ("<file>_shaded.tab", opened as
// Shaded_Boundaries) whose regions get one of four light green brushes so that regions sharing
// a boundary differ, a fifth for those the four cannot fit, and one light pen. Progress goes to
// MapInfo's Message window. The source is never written, nor a table at the copy's path without
// the user's yes; a run that fails takes away what it made (its variables, working tables and
// copy) and says so.
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/shading.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "platform/automation/variant.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::mbQuote;
using platform::mbSigned;

// ObjectInfo codes the run reads besides the type and the pen.
constexpr int64_t kBrushInfo = 3;
constexpr int64_t kPartsInfo = 21;
constexpr int32_t kFirstMemberObjects = 100;
constexpr int32_t kProgressEvery = 50;
constexpr int16_t kFifthShade = 5;
// The pairs of neighbours left alike that the Message window names.
constexpr size_t kClashesNamed = 5;
// The run's working tables, and a name an earlier build used for its own.
constexpr std::string_view kWorkingTables[] = {"shadedsubs", "tpolys", "interset", "intersetx"};

// The order in which the variables other than lobj1<n> and the shades are removed.
const std::vector<std::string>& undimOrder() {
  static const std::vector<std::string> names = {"vqPolys", "aobj",   "arid",   "atrid",
                                                 "trid",    "lrid",   "atrid1", "acolour",
                                                 "robj",    "ibrush", "rbrush"};
  return names;
}

std::string memberObject(int32_t i) {
  return "lobj1" + platform::mbPlain(int64_t{i});
}

std::string evalText(const std::string& expression) {
  return mapInfo().Eval(expression);
}
int64_t evalWhole(const std::string& expression) {
  return static_cast<int64_t>(platform::leadingNumber(mapInfo().Eval(expression)));
}

void dimVariable(const std::string& name, std::string_view type) {
  mapInfo().Do("Dim " + name + " " + std::string(type));
  shading.gShadeVariables.push_back(name);
}

bool made(const std::string& name) {
  for (const std::string& v : shading.gShadeVariables)
    if (platform::iequals(v, name)) return true;
  return false;
}

// Sends UnDim for the variables made: quietly (each failure passed over) or raising the first
// failure, after which a quiet pass sends them all again.
void undimShade(bool quiet) {
  auto& s = shading;
  std::vector<std::string> names;
  for (const std::string& v : undimOrder())
    if (made(v)) names.push_back(v);
  for (int32_t n = 1; n <= s.gMemberObjectsMade; ++n) names.push_back(memberObject(n));
  for (const char* v : {"gShade1", "gShade2", "gShade3", "gShade4", "gShade5", "gShadePen"})
    if (made(v)) names.push_back(v);
  for (const std::string& v : names) {
    if (quiet)
      goOn([&] { mapInfo().Do("UnDim " + v); });
    else
      mapInfo().Do("UnDim " + v);
  }
  s.gShadeVariables.clear();
  s.gMemberObjectsMade = 0;
}

bool isQuery(const std::string& table) {
  return evalWhole("TableInfo(" + table + "," + mbSigned(kTableInfoType) + ")") == kTableTypeQuery;
}

// "prid", else "prid_1", "prid_2" ...: the first name no column of the copy has.
std::string freeColumn(const std::vector<std::string>& columns, const std::string& name) {
  const auto taken = [&](const std::string& n) {
    for (const std::string& c : columns)
      if (platform::iequals(c, n)) return true;
    return false;
  };
  if (!taken(name)) return name;
  for (int n = 1;; ++n) {
    const std::string next = name + "_" + std::to_string(n);
    if (!taken(next)) return next;
  }
}

// The copy's column names, ColumnInfo code 1 for columns 1 to TableInfo code 4.
std::vector<std::string> copyColumns(const std::string& table) {
  std::vector<std::string> names;
  const int64_t count = evalWhole("TableInfo(" + table + "," + mbSigned(kTableInfoColumns) + ")");
  for (int64_t c = 1; c <= count; ++c)
    names.push_back(evalText("ColumnInfo(" + table + "," + mbQuote("col" + std::to_string(c)) +
                             "," + mbSigned(kColumnInfoName) + ")"));
  return names;
}

// The object held in robj: 0 for none, else its ObjectInfo type.
int64_t robjKind() {
  if (evalText("Str$(robj)").empty()) return 0;
  return evalWhole("ObjectInfo(robj, " + mbSigned(kObjInfoType) + ")");
}

void paint(const std::string& brush) {
  mapInfo().Do("alter object robj Info " + mbSigned(kBrushInfo) + ", " + brush);
  mapInfo().Do("alter object robj Info " + mbSigned(kObjInfoStyle) + ", gShadepen");
}

std::string shadeBrush(int16_t colour) {
  if (colour >= 1 && colour <= kFifthShade) return "gShade" + std::to_string(colour);
  return "MakeBrush(2, " + mbSigned(int64_t{16777215}) + ", -1)";
}

// Paints robj, the object of row `row` of the copy, in the shade and stores it with its colour.
void paintShade(int32_t row, int16_t shade) {
  mapInfo().Do("rbrush = " + shadeBrush(shade));
  paint("rbrush");
  mapInfo().Do("update vqpolys set " + shading.gShadeColourColumn + "=" +
               mbSigned(int64_t{shade}) + ", obj=robj where rowid=" + mbSigned(int64_t{row}));
  if (row > 0 && static_cast<size_t>(row) < shading.gRowColour.size())
    shading.gRowColour[static_cast<size_t>(row)] = shade;
}

// Why the table cannot be shaded ("" when it can): checked before anything is sent.
std::string refusal(const std::string& table, std::string& file) {
  if (platform::iequals(table, shading.gShadeTable))
    return table + " is itself the shaded copy of a table";
  file = evalText("TableInfo(" + table + "," + mbSigned(kTableInfoFile) + ")");
  if (file.size() <= 4) return table + " has no file of its own (a query)";
  for (std::string_view working : kWorkingTables) {
    const std::string name(working);
    if (tableOpen(name) && !isQuery(name))
      return "the open table " + name + " would be closed; close it or open it under another name";
  }
  // The copy is written over <file>_shaded.tab: never over a table that is open (MapInfo
  // refuses, and the files are the user's). The run's own copy of an earlier run is closed
  // first, and may stand there.
  const std::string copyFile = file.substr(0, file.size() - 4) + "_shaded.tab";
  const int64_t open = evalWhole("NumTables()");
  for (int64_t n = 1; n <= open; ++n) {
    const std::string number = mbSigned(n);
    const std::string name = evalText("TableInfo(" + number + "," + mbSigned(kTableInfoName) + ")");
    if (platform::iequals(name, shading.gShadeTable)) continue;
    if (platform::iequals(evalText("TableInfo(" + number + "," + mbSigned(kTableInfoFile) + ")"),
                          copyFile))
      return "its copy " + copyFile + " is the open table " + name + "; close " + name + " first";
  }
  return {};
}

// A table at the copy's path (a copy the user checked or edited, or a table of theirs saved
// under that name) is replaced only when the user says so.
bool copyMayReplace(const std::string& table, const std::string& sourceFile) {
  const std::string copyFile = sourceFile.substr(0, sourceFile.size() - 4) + "_shaded.tab";
  if (!platform::os::FileExists(copyFile)) return true;
  return platform::os::dialogs().MsgBox(copyFile + " already holds a table. Replace it with " +
                                            "the shaded copy of " + table + "?",
                                        platform::os::kMbYesNo) == platform::os::kIdYes;
}

// Puts MapInfo back as the run found it after a failure: nothing of the run is left.
void undoRun(bool copyWritten) {
  undimShade(true);
  goOn([] { mapInfo().Do("Set ProgressBars On"); });
  for (const char* t : {"tpolys", "interset", "intersetx"}) goOn([&] { closedeltemp(t); });
  if (!copyWritten) return;
  const bool dropped = goOn([] {
    if (tableOpen(shading.gShadeTable)) mapInfo().Do("Drop Table " + shading.gShadeTable);
  });
  if (!dropped)
    goOn([] {
      if (tableOpen(shading.gShadeTable)) mapInfo().Do("Close Table " + shading.gShadeTable);
    });
  // Files of the copy still on disk (it never opened, or would not drop).
  if (tableOpen(shading.gShadeTable) || shading.gShadedPath.size() <= 4) return;
  if (state.gFileExts.empty()) setfileexts();
  const std::string base = shading.gShadedPath.substr(0, shading.gShadedPath.size() - 4);
  for (const std::string& ext : state.gFileExts)
    goOn([&] {
      if (platform::os::FileExists(base + "." + ext)) platform::os::deleteFile(base + "." + ext);
    });
}

}  // namespace

void DimShadeVariables() {
  for (const char* alias : {"vqPolys", "aobj", "arid", "atrid", "atrid1", "acolour"})
    dimVariable(alias, "as Alias");
  dimVariable("robj", "As Object");
  dimVariable("lrid", "As Integer");
  dimVariable("trid", "As Integer");
  dimVariable("ibrush", "As Brush");
  dimVariable("rbrush", "As Brush");
  while (shading.gMemberObjectsMade < kFirstMemberObjects) {
    mapInfo().Do("Dim " + memberObject(shading.gMemberObjectsMade + 1) + " as Object");
    ++shading.gMemberObjectsMade;
  }
  for (const char* shade : {"gShade1", "gShade2", "gShade3", "gShade4", "gShade5"})
    dimVariable(shade, "As Brush");
  dimVariable("gShadePen", "As Pen");
  mapInfo().Do("gShade1 = MakeBrush(2, 14745520, 255)");
  mapInfo().Do("gShade2 = MakeBrush(2, 11796288, 255)");
  mapInfo().Do("gShade3 = MakeBrush(2, 13500288, 255)");
  mapInfo().Do("gShade4 = MakeBrush(2, 9498624, 255)");
  mapInfo().Do("gShade5 = MakeBrush(2, 13696976, 255)");
  mapInfo().Do("gShadePen = MakePen(1, 2, 11599871)");
}

void UndimShadeVariables() {
  undimShade(false);
}

void fourcolour(const std::string& table) {
  auto& s = shading;
  const std::string& copy = s.gShadeTable;
  s.gShadeVariables.clear();
  s.gMemberObjectsMade = 0;
  bool started = false, copyWritten = false;

  trapped(
      [&] {
        std::string sourceFile;
        const std::string refused = refusal(table, sourceFile);
        if (!refused.empty()) {
          platform::os::dialogs().MsgBox("Cannot shade " + table + ": " + refused);
          return;
        }
        if (!copyMayReplace(table, sourceFile)) return;
        started = true;
        mapInfo().Do("Set ProgressBars Off");
        s.gShadedPath = sourceFile.substr(0, sourceFile.size() - 4) + "_shaded.tab";
        for (const char* earlier : {"shadedsubs", "Shaded_Boundaries"})
          if (tableOpen(earlier)) mapInfo().Do("Close Table " + std::string(earlier));
        mapInfo().Do("Commit table " + table + " as " + mbQuote(s.gShadedPath));
        // Only a copy this run wrote is taken away after a failure.
        copyWritten = true;
        mapInfo().Do("Open table " + mbQuote(s.gShadedPath) + " as " + copy);

        const int64_t rows = evalWhole("TableInfo(" + copy + "," + mbSigned(kTableInfoRows) + ")");
        const auto total = static_cast<int32_t>(rows);
        mapInfo().Do("Print time(24) + " +
                     mbQuote("Computing boundary shades for " + mbSigned(int64_t{total})));

        // Packed before anything is written to it: the row numbers prid keeps are those after
        // the Pack, which MapInfo refuses on a table with unsaved edits.
        mapInfo().Do("Pack table " + copy + " graphic data");
        const std::vector<std::string> columns = copyColumns(copy);
        s.gShadePridColumn = freeColumn(columns, "prid");
        s.gShadeColourColumn = freeColumn(columns, "colour");
        const std::string& prid = s.gShadePridColumn;
        const std::string& colour = s.gShadeColourColumn;
        mapInfo().Do("Alter Table " + copy + " (Add " + prid + " Integer, " + colour +
                     " Smallint)");
        for (const char* t : {"tpolys", "interset", "intersetx"}) closedeltemp(t);

        // Fast edit before the first edit: the run's edits reach the copy's files together at
        // the end (a run that fails drops the copy), not in a write of the whole table after
        // each pass.
        mapInfo().Do("set table " + copy + " fastedit on undo off");
        mapInfo().Do("Update " + copy + " set " + prid + "=rowid, " + colour + "=0");
        DimShadeVariables();
        mapInfo().Do("vqPolys = " + copy);
        mapInfo().Do("Fetch first from vqpolys");
        mapInfo().Do("aobj = vqpolys + " + mbQuote(".obj"));
        mapInfo().Do("arid = vqpolys  + " + mbQuote(".rowid"));
        mapInfo().Do("atrid = tpolys  + " + mbQuote("." + prid));
        mapInfo().Do("atrid1 = tpolys  + " + mbQuote(".rowid"));
        mapInfo().Do("ibrush = MakeBrush(2, " + mbSigned(int64_t{16777215}) + ", -1)");
        ClearShadeArrays();
        BeginShadeGraph(total);
        // In longitude and latitude a region of one ring wider than half the globe is a ring
        // crossing 180 degrees: its outline, drawn the long way round, crosses regions it never
        // meets. (A region of several parts that wide has them at either end, cut at 180.)
        const bool degrees =
            evalText("TableInfo(" + copy + "," + mbSigned(kTableInfoCoordSys) + ")")
                .starts_with("CoordSys Earth Projection 1,");

        // White pass: every region white, in row order.
        // After the Pack the rows are numbered 1 to N without gaps.
        int32_t regions = 0, row = 0, lastWithObject = 0;
        bool objectless = false;
        while (evalText("Eot(vqPolys)") != "T") {
          ++row;
          mapInfo().Do("robj = aobj");
          mapInfo().Do("lrid = arid");
          const int64_t kind = robjKind();
          if (kind == 0) {
            objectless = true;
          } else {
            lastWithObject = row;
          }
          if (kind == kObjTypeRegion) {
            ++regions;
            if (row <= total) {
              s.gRowIsRegion[static_cast<size_t>(row)] = 1;
              if (degrees && evalText("ObjectInfo(robj, " + mbSigned(kPartsInfo) +
                                      ") = 1 And ObjectGeography(robj, " +
                                      mbSigned(kObjGeoMaxX) + ") - ObjectGeography(robj, " +
                                      mbSigned(kObjGeoMinX) + ") > 180") == "T")
                s.gRowWrapped[static_cast<size_t>(row)] = 1;
            }
            mapInfo().Do("alter object robj Info " + mbSigned(kBrushInfo) + ", ibrush");
            mapInfo().Do("update vqpolys set obj=robj where rowid=lrid");
          }
          mapInfo().Do("Fetch rec lrid+1 from vqpolys");
        }

        if (regions == 0) {
          mapInfo().Do("Drop Table vqpolys");
          copyWritten = false;
          mapInfo().Do("Print time(24) & " + mbQuote(" No regions in boundary table"));
          mapInfo().Do("Set ProgressBars On");
          UndimShadeVariables();
          return;
        }

        // The regions nearest first to the last row's object.
        mapInfo().Do("aobj = vqpolys + " + mbQuote(".obj"));
        mapInfo().Do("arid = vqpolys  + " + mbQuote(".rowid"));
        mapInfo().Do("acolour = vqpolys + " + mbQuote("." + colour));
        std::string where;
        if (objectless) {
          // Rows without an object have no centroid: they stay out of the order, which
          // measures from the last row that has one.
          mapInfo().Do("Fetch rec " + mbSigned(int64_t{lastWithObject}) + " from vqpolys");
          mapInfo().Do("robj = aobj");
          where = "where Str$(obj) <> \"\" ";
        }
        mapInfo().Do(
            "select  Distance(Centroidx(robj),Centroidy(robj), Centroidx(obj), Centroidy(obj), " +
            mbQuote("m") + "), " + prid + "  from vqpolys " + where +
            "order by col1 into tpolys noselect ");

        // Colouring pass.
        int32_t counted = 0;
        mapInfo().Do("Fetch first from tpolys");
        while (evalText("Eot(tPolys)") != "T") {
          int32_t regionPrid = static_cast<int32_t>(evalWhole("atrid"));
          const auto place = static_cast<int32_t>(evalWhole("atrid1"));
          mapInfo().Do("Fetch rec " + mbSigned(int64_t{regionPrid}) + " from vqpolys");
          mapInfo().Do("robj = aobj");
          if (evalWhole("ObjectInfo(robj, " + mbSigned(kObjInfoType) + ")") == kObjTypeRegion) {
            ++counted;
            const int64_t current = evalWhole("acolour");
            if (counted % kProgressEvery == 1)
              mapInfo().Do("Print time(24) + " +
                           mbQuote(" Processing poly " + mbSigned(int64_t{counted}) + " / " +
                                   mbSigned(int64_t{total})));
            if (current == 0) {
              ColourFromNeighbours(regionPrid);
              for (int32_t i = 1; i <= s.gMemberCount; ++i) {
                const int32_t member = s.gMemberPrid[static_cast<size_t>(i)];
                mapInfo().Do("Fetch rec " + mbSigned(int64_t{member}) + " from vqpolys");
                mapInfo().Do("robj = aobj");
                // A line or point sharing nodes with the region has no brush to paint.
                if (evalWhole("ObjectInfo(robj, " + mbSigned(kObjInfoType) + ")") != kObjTypeRegion)
                  continue;
                if (evalText("Str$(ObjectInfo(robj, " + mbSigned(kBrushInfo) +
                             "))  = str$(ibrush)") != "T")
                  continue;
                paintShade(member, s.gMemberColour[static_cast<size_t>(i)]);
              }
            }
          }
          mapInfo().Do("Fetch rec " + mbSigned(int64_t{place} + 1) + " from tpolys");
        }

        // The fifth shade for every row still without a colour.
        mapInfo().Do("Select * from vqpolys where " + colour + " = 0 into tpolys noselect");
        mapInfo().Do("update tpolys set " + colour + "=5");
        mapInfo().Do("rbrush = gShade5");
        mapInfo().Do("Fetch first from tpolys");
        // The rows left without a colour: the regions take the fifth shade; points, lines, the
        // other objects and rows without one have no brush and stay as they were, and the
        // closing lines say which is which.
        int32_t fifthShaded = 0, unshadable = 0;
        while (evalText("Eot(tPolys)") != "T") {
          mapInfo().Do("trid = atrid");
          mapInfo().Do("robj = tpolys.obj");
          if (robjKind() == kObjTypeRegion) {
            paint("rbrush");
            mapInfo().Do("update vqpolys set obj=robj where rowid=trid");
            ++fifthShaded;
          } else {
            ++unshadable;
          }
          mapInfo().Do("Fetch next from tpolys");
        }
        for (int32_t r = 1; r <= total; ++r)
          if (s.gRowIsRegion[static_cast<size_t>(r)] && s.gRowColour[static_cast<size_t>(r)] == 0)
            s.gRowColour[static_cast<size_t>(r)] = kFifthShade;

        // Neighbours the passes left alike (the fifth shade given beside itself) are parted,
        // the regions whose colour changes painted again.
        std::vector<ShadeClash> clashes;
        for (const int32_t changed : PartNeighbourColours(clashes)) {
          mapInfo().Do("Fetch rec " + mbSigned(int64_t{changed}) + " from vqpolys");
          mapInfo().Do("robj = aobj");
          paintShade(changed, s.gRowColour[static_cast<size_t>(changed)]);
        }

        // With fast edit on, nothing waits to be written before the columns go: the one commit
        // after the drop writes the copy as it ends.
        mapInfo().Do("Drop table tpolys");
        closedeltemp("interset");
        closedeltemp("intersetx");
        mapInfo().Do("Alter Table vqpolys (drop " + prid + ", " + colour + ")");
        mapInfo().Do("Map from " + copy);
        mapInfo().Do("Print time(24) & " +
                     mbQuote(" Completed 5th colour fill-in for " + mbSigned(int64_t{fifthShaded}) +
                             " unshaded boundaries"));
        if (unshadable > 0) {
          mapInfo().Do("Print time(24) & " +
                       mbQuote(" Left unshaded:" + mbSigned(int64_t{unshadable}) +
                               " rows without a region (points, lines, other objects or none)"));
        }
        mapInfo().Do("Commit Table vqpolys");
        if (clashes.empty()) {
          mapInfo().Do("Print time(24) + " + mbQuote(" Completed boundary shades"));
        } else {
          // Five colours cannot part every pair (regions of many parts, overlapping outlines):
          // the pairs left alike are counted and the first few named by their rows.
          const std::string count = mbSigned(static_cast<int64_t>(clashes.size()));
          const std::string pairWord = clashes.size() == 1 ? " pair" : " pairs";
          std::string named;
          for (size_t k = 0; k < clashes.size() && k < kClashesNamed; ++k)
            named += std::string(k == 0 ? " rows" : ",") + mbSigned(int64_t{clashes[k].first}) +
                     " and" + mbSigned(int64_t{clashes[k].second});
          if (clashes.size() > kClashesNamed) named += " ...";
          mapInfo().Do("Print time(24) & " +
                       mbQuote(" Neighbours sharing a colour:" + count + pairWord + " of " + copy +
                               "," + named));
          mapInfo().Do("Print time(24) + " +
                       mbQuote(" Completed boundary shades with" + count + pairWord +
                               " of neighbours sharing a colour"));
        }
        mapInfo().Do("Set ProgressBars On");
        UndimShadeVariables();
      },
      [&](const std::string& error) {
        if (started) undoRun(copyWritten);
        writelog("Error Reported (fourcolour) " + error);
        platform::os::dialogs().MsgBox("The shading of " + table + " failed: " + error);
      });
}

}  // namespace tessaly
