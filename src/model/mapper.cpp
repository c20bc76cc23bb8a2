// Mapper's members: MapInfo's windows, the edited map, open tables and a layout's frames.
#include "model/mapper.h"

#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "model/props_common.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using namespace props;
using platform::Variant;
using Args = std::span<const Variant>;

// FrameCount sends its two steps again after a failure, four times in all.
constexpr int kFrameCountTries = 5;

}  // namespace

// A window id of 0 skips the query, so the result stays 0.
int16_t Mapper::wintype(int32_t winid) const {
  int16_t type = 0;
  leaveOnError("Error from get wintype ", [&] {
    if (winid == 0) return;
    // The literal is spelled so.
    type = integerOf(eval("WIndowInfo(" + S(int64_t{winid}) + "," + S(kWinInfoType) + ")"));
  });
  return type;
}

int32_t Mapper::windowID(int32_t winnum) const {
  int32_t id = 0;
  leaveOnError("Error from get windowID ", [&] {
    if (winnum == 0) return;
    id = longOf(eval("WindowID(" + S(int64_t{winnum}) + ")"));
  });
  return id;
}

std::string Mapper::titletext(int32_t omapid) const {
  std::string title;
  leaveOnError("Error from get titletext ", [&] {
    // With earlier() or the default id -1 the edited map window gMapWin is used; otherwise omapid
    // is used, and only then must the window still exist, else the title stays empty. For example,
    // omapid 7 on a closed window gives "".
    const int32_t window = earlier() || omapid == -1 ? state.gMapWin : omapid;
    if (!earlier() && !windowexists(window)) return;
    title = eval("WindowInfo(" + S(int64_t{window}) + "," + S(kWinInfoName) + ")");
  });
  return title;
}

double Mapper::zoom() const {
  float width = 0;
  leaveOnError("Error from get zoom ", [&] {
    width =
        singleOf(eval("mapperinfo(" + S(int64_t{state.gMapWin}) + "," + S(kMapperInfoZoom) + ")"));
  });
  return width;
}

std::string Mapper::tablename(int16_t tabid) const {
  std::string name;
  leaveOnError("Error from get tablename ", [&] {
    name = eval("tableinfo(" + S(int64_t{tabid}) + "," + S(kTableInfoName) + ")");
  });
  return name;
}

bool Mapper::TableMappable(int16_t tabid, std::string_view tabnm) const {
  bool mappable = false;
  leaveOnError("Error from get TableMappable ", [&] {
    int32_t n = tabid;
    // The name is looked up only when no table number was given (tabid 0) and a name is present;
    // if findtable does not find it, n stays 0 and the result is false.
    if (!earlier() && !tabnm.empty() && tabid == 0) {
      std::string name(tabnm);
      std::string path;
      if (findtable(name, path))
        n = longOf(eval("TableInfo(" + std::string(tabnm) + "," + S(kTableInfoNumber) + ")"));
    }
    // Numbers below 1 are never sent to MapInfo, so the result stays false.
    if (n < 1) return;
    mappable = isTrue(eval("tableinfo(" + S(int64_t{n}) + "," + S(kTableInfoMappable) + ")"));
  });
  return mappable;
}

std::string Mapper::mapunit() const {
  std::string unit;
  auto body = [&] {
    unit = eval("mapperinfo(" + S(int64_t{state.gMapWin}) + "," + S(kMapperInfoDistUnits) + ")");
  };
  // Only the earlier() path passes a message prefix to leaveOnError.
  if (earlier())
    leaveOnError("Error from get mapunit ", body);
  else
    leaveOnError(body);
  return unit;
}

void Mapper::letmapunit(std::string_view unit) {
  leaveOnError("Error from let mapunit ", [&] {
    send("set map window " + S(int64_t{state.gMapWin}) + " distance units " +
         platform::mbQuote(unit));
  });
}

int32_t Mapper::FrameCount(std::string_view wintable) const {
  // An empty argument falls back to gFrameTable; when both are empty no query is sent and the
  // count is 0.
  const std::string table = wintable.empty() ? state.gFrameTable : std::string(wintable);
  if (table.empty()) return 0;
  // A failing step runs again; the failures of both steps count together.
  int failures = 0;
  // A ModalWaitFailure is rethrown at once and does not count. Any other exception is retried
  // until the shared count reaches kFrameCountTries. For example, two failed selects followed by
  // three failed row queries make five, and the fifth is rethrown.
  auto retried = [&failures](auto step) {
    while (true) {
      try {
        return step();
      } catch (const platform::ModalWaitFailure&) {
        throw;
      } catch (const std::exception&) {
        if (++failures >= kFrameCountTries) throw;
      }
    }
  };
  int32_t frames = 0;
  leaveOnError("Error from get FrameCount '" + table + "' ", [&] {
    // The select must succeed before the row count, since the row count reads the temporary table
    // ~vqtemp that the select fills.
    retried([&] {
      send("Select obj from " + table + " into ~vqtemp noselect");
      return 0;
    });
    frames = retried([] { return longOf(eval("Tableinfo(~vqtemp," + S(kTableInfoRows) + ")")); });
  });
  return frames;
}

void Mapper::setZoom(double) {
  absent();
}
double Mapper::centerX() const {
  absent();
}
void Mapper::setCenterX(double) {
  absent();
}
double Mapper::centerY() const {
  absent();
}
void Mapper::setCenterY(double) {
  absent();
}
int32_t Mapper::mapUnit() const {
  absent();
}
void Mapper::setMapUnit(int32_t) {
  absent();
}

// Member names match without regard to case. Names not handled here, and windowID and FrameCount
// while earlier() holds, pass on to MapProps::get.
Variant Mapper::get(std::string_view member, Args args) {
  auto is = [member](std::string_view name) { return platform::iequals(member, name); };
  if (is("wintype")) return wintype(longArg(args, 0));
  if (is("windowID") && !earlier()) return windowID(longArg(args, 0));
  // Without an argument titletext gets -1, which selects gMapWin.
  if (is("titletext")) return titletext(longArg(args, 0, -1));
  if (is("zoom")) return static_cast<float>(zoom());
  // The long argument is narrowed to a 16-bit table number through Variant::toInteger.
  if (is("tablename")) return tablename(Variant(longArg(args, 0)).toInteger());
  if (is("TableMappable"))
    return TableMappable(Variant(longArg(args, 0)).toInteger(), textArg(args, 1));
  if (is("mapunit")) return mapunit();
  if (is("FrameCount") && !earlier()) return FrameCount(textArg(args, 0));
  return MapProps::get(member, args);
}

void Mapper::let(std::string_view member, const Variant& value, Args args) {
  // Only mapunit is settable here; every other member goes to MapProps::let.
  if (platform::iequals(member, "mapunit")) return letmapunit(value.toString());
  MapProps::let(member, value, args);
}

}  // namespace tessaly
