// What the property classes share: the MapBasic text of their expressions and statements,
// the conversions of MapInfo's answers, the conversions of late-bound arguments, and a
// member's failure report in a message box.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/failure.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"

namespace tessaly::props {

// A logical value as the Lets take it: True, False, or neither (a value other than -1 and 0),
// for which a statement is sent without its final word and MapInfo refuses it.
using Flag = std::optional<bool>;

// True in the earlier build, whose members answer for the host's map alone.
inline bool earlier() {
  return platform::App::isEarlierBuild();
}

// A member the host's object does not have: error 438.
[[noreturn]] inline void absent() {
  platform::raise(platform::err::kMemberNotSupported);
}

// --- MapInfo ---
std::string eval(std::string_view expression);
void send(std::string_view statements);

// Numbers in statements: the signed form (a blank before a value >= 0).
inline std::string S(int64_t n) {
  return platform::mbSigned(n);
}
inline std::string S(double x) {
  return platform::mbSigned(x);
}
// A Single written as the shortest text of its own precision ("0.1", not 0.100000001...).
std::string S(float x);

// "LayerInfo( <window>, <layer>, <code>)".
std::string layerInfo(int32_t window, int32_t layer, int code);
// "set map window  <gMapWin> Layer  <gCurLayer>": the head of every layer Let.
std::string layerStatement();

// --- Answers ---
inline bool isTrue(std::string_view answer) {
  return platform::answerIsTrue(answer);
}
// The leading number of an answer, 0 when it has none.
double number(std::string_view answer);
// The leading number as the toolkit's Integer / Long / Single (half to even; 6 on overflow).
int16_t integerOf(std::string_view answer);
int32_t longOf(std::string_view answer);

// The rows of ~vqtemp, the one-row selection the row members work on.
int32_t rowsOfTemp();
float singleOf(std::string_view answer);
// An answer that must be a number as a whole; 13 (Type mismatch) otherwise.
int16_t strictInteger(std::string_view answer);

// "On" / "Off" for True / False, nothing for neither.
std::string onOff(Flag flag);

// --- Late-bound arguments ---
// The argument at i, or the default when it is missing or Empty.
int32_t longArg(std::span<const platform::Variant> args, size_t i, int32_t fallback = 0);
std::string textArg(std::span<const platform::Variant> args, size_t i, std::string fallback = {});
bool boolArg(std::span<const platform::Variant> args, size_t i, bool fallback = false);
// A value given to a Let: a flag (see Flag), a number (a text must read as one as a whole, 13
// otherwise), a whole number.
Flag flagValue(const platform::Variant& value);
double numberValue(const platform::Variant& value);
int32_t longValue(const platform::Variant& value);
float singleValue(const platform::Variant& value);

// --- The shared objects members reach each other through ---
platform::mapx::LayerProps& sharedProps();
platform::mapx::LabelProps& sharedLabelProps();
// A late-bound Get of gProps (the members only the MapInfo classes have).
platform::Variant propsGet(std::string_view member, std::span<const platform::Variant> args = {});

// --- Failure reports ---
// Besides the log and silence (core/failure.h), a member may report a failure in a message box.
// Runs body; a failure shows `prefix`, the error text and `suffix` in a message box with an
// OK button and the program's title. False after a failure.
void showFailure(std::string_view text);
template <typename Body>
bool shown(std::string_view prefix, Body&& body, std::string_view suffix = {}) {
  return trapped(std::forward<Body>(body), [&](const std::string& error) {
    showFailure(std::string(prefix) + error + std::string(suffix));
  });
}

// The error text of a failure, for members whose report depends on it.
template <typename Body>
std::optional<std::string> failureOf(Body&& body) {
  std::optional<std::string> failure;
  trapped(std::forward<Body>(body), [&](const std::string& error) { failure = error; });
  return failure;
}

// Keeps the grid's ready flag and clears it for the scope; gives the kept value back however
// the scope is left, so that a failure cannot leave callbacks and timers shut out.
class GridReadyHeld {
 public:
  GridReadyHeld();
  ~GridReadyHeld();
  GridReadyHeld(const GridReadyHeld&) = delete;
  GridReadyHeld& operator=(const GridReadyHeld&) = delete;

 private:
  bool kept_;
};

// A refusal of bad input before anything is sent: raises platform::Error with the text.
[[noreturn]] void refuse(std::string text);

}  // namespace tessaly::props
