// MapBasic queries about MapInfo's windows.
#include "host/query_functions.h"

#include <exception>
#include <string>

#include "host/state.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/mbtext.h"

namespace tessaly {
namespace {
constexpr int32_t kWinInfoId = 13;  // WindowInfo attribute: the window id

// The integer value of a MapInfo answer; out of range raises 6.
int32_t integerValue(const std::string& answer) {
  return platform::Variant(platform::leadingNumber(answer)).toLong();
}
}  // namespace

bool windowexists(int32_t windowID) {
  if (windowID == 0) return false;
  try {
    const int32_t n = integerValue(mapInfo().Eval("NumWindows()"));
    for (int32_t i = 1; i <= n; ++i) {
      // The host counts windows in 16 bits.
      if (i > INT16_MAX) platform::raise(platform::err::kOverflow);
      const std::string id = mapInfo().Eval("windowinfo(" + platform::mbSigned(int64_t{i}) + "," +
                                            platform::mbSigned(int64_t{kWinInfoId}) + ")");
      if (platform::leadingNumber(id) == windowID) return true;
    }
  } catch (const std::exception&) {
    // A failing Eval ends the search: the window counts as missing, and nothing is logged.
  }
  return false;
}

}  // namespace tessaly
