// CurDate() and Time(): today and the time of day from the session clock.
#include <cstdio>

#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/library.h"

namespace standins::mapinfo {

namespace {

Value curDate(EvalContext& ctx, const Args&) {
  const LocalTime t = ctx.interp.hooks().clock();
  return Value(Date{t.year * 10000 + t.month * 100 + t.day});
}

// Time(24): "HH:MM:SS"; Time(12): "hh:MM:SS AM" / "PM".
Value time(EvalContext& ctx, const Args& a) {
  const int32_t form = a.integer(0);
  if (form != 24 && form != 12) a.outOfRange(0);
  const LocalTime t = ctx.interp.hooks().clock();
  char buf[32];
  if (form == 24) {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  } else {
    const int h = t.hour % 12 == 0 ? 12 : t.hour % 12;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", h, t.minute, t.second,
                  t.hour < 12 ? "AM" : "PM");
  }
  return Value(std::string(buf));
}

}  // namespace

void registerTimeFunctions(Registry& r) {
  r.addFunction("CurDate", 0, 0, curDate);
  r.addFunction("Time", 1, 1, time);
}

}  // namespace standins::mapinfo
