// The property classes' shared text builders, conversions and failure reports.
#include "model/props_common.h"

#include <charconv>
#include <cstdlib>

#include "core/codes.h"
#include "core/state.h"
#include "model/mb_syntax.h"
#include "platform/automation/error.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"

namespace tessaly::props {

using platform::Variant;

// Passes the expression to MapInfo's Eval and returns its answer as text, unparsed.
std::string eval(std::string_view expression) {
  return mapInfo().Eval(expression);
}

// Hands the statement text to MapInfo's Do; no answer is read back.
void send(std::string_view statements) {
  mapInfo().Do(statements);
}

// std::to_chars with no format gives the shortest text that reads back as the same float, for
// example 0.1f becomes "0.1". strtod reads that text as a double, so mbSigned writes the double
// nearest "0.1" rather than the float widened to 0.100000001.
std::string S(float x) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return platform::mbSigned(std::strtod(std::string(buf, r.ptr).c_str(), nullptr));
}

// With window 1, layer 2 and code 3, the result is "LayerInfo( 1, 2, 3)": S puts a blank before
// each value that is zero or more. The reserve only sizes the buffer ahead of time.
std::string layerInfo(int32_t window, int32_t layer, int code) {
  std::string expression;
  expression.reserve(48);
  expression.append("LayerInfo(")
      .append(S(int64_t{window}))
      .append(",")
      .append(S(int64_t{layer}))
      .append(",")
      .append(S(int64_t{code}))
      .append(")");
  return expression;
}

// With gMapWin 5 and gCurLayer 2, the result is "set map window  5 Layer  2", with two blanks,
// because S adds one before each non-negative number.
std::string layerStatement() {
  return "set map window " + S(int64_t{state.gMapWin}) + " Layer " + S(int64_t{state.gCurLayer});
}

double number(std::string_view answer) {
  return platform::leadingNumber(answer);
}

// Goes through Variant so the rounding and overflow of the toolkit's Integer conversion apply to
// the answer's leading number.
int16_t integerOf(std::string_view answer) {
  return Variant(number(answer)).toInteger();
}

int32_t longOf(std::string_view answer) {
  return Variant(number(answer)).toLong();
}

int32_t rowsOfTemp() {
  return longOf(eval("TableInfo(~vqtemp," + S(kTableInfoRows) + ")"));
}

float singleOf(std::string_view answer) {
  return static_cast<float>(number(answer));
}

// Unlike integerOf, an answer with trailing text after its number fails here rather than being cut
// down to the number.
int16_t strictInteger(std::string_view answer) {
  const std::optional<double> n = readNumber(answer);
  if (!n) platform::raise(platform::err::kTypeMismatch);
  return Variant(*n).toInteger();
}

std::string onOff(Flag flag) {
  // An empty Flag gives empty text, so the statement goes out without its final word.
  if (!flag) return {};
  return *flag ? "On" : "Off";
}

namespace {
// An index past the end of args and an Empty value both count as not given.
bool given(std::span<const Variant> args, size_t i) {
  return i < args.size() && !args[i].isEmpty();
}
}  // namespace

int32_t longArg(std::span<const Variant> args, size_t i, int32_t fallback) {
  return given(args, i) ? longValue(args[i]) : fallback;
}

std::string textArg(std::span<const Variant> args, size_t i, std::string fallback) {
  return given(args, i) ? args[i].toString() : fallback;
}

bool boolArg(std::span<const Variant> args, size_t i, bool fallback) {
  return given(args, i) ? args[i].toBool() : fallback;
}

// Booleans pass through, and Object values raise 13. Text is trimmed and compared
// case-insensitively with "True" and "False", otherwise it must read as a number; unreadable text
// gives neither rather than 13. Numbers map -1 to true and 0 to false; anything else, such as 2 or
// 0.5, gives neither.
Flag flagValue(const Variant& value) {
  double n = 0;
  switch (value.kind()) {
    case Variant::Kind::Boolean:
      return value.toBool();
    case Variant::Kind::Object:
      platform::raise(platform::err::kTypeMismatch);
    case Variant::Kind::String: {
      const std::string text = value.toString();
      if (platform::iequals(platform::trim(text), "True")) return true;
      if (platform::iequals(platform::trim(text), "False")) return false;
      const std::optional<double> read = readNumber(text);
      if (!read) return std::nullopt;
      n = *read;
      break;
    }
    default:
      n = value.toDouble();
      break;
  }
  if (n == -1) return true;
  if (n == 0) return false;
  return std::nullopt;
}

double numberValue(const Variant& value) {
  if (value.isString()) {
    const std::optional<double> n = readNumber(value.toString());
    if (!n) platform::raise(platform::err::kTypeMismatch);
    return *n;
  }
  return value.toDouble();
}

// Text such as "3.5" is read as 3.5 first, then converted through Variant so Long rounding
// applies.
int32_t longValue(const Variant& value) {
  if (value.isString()) return Variant(numberValue(value)).toLong();
  return value.toLong();
}

float singleValue(const Variant& value) {
  return static_cast<float>(numberValue(value));
}

// Raises 91 when gProps holds no object; otherwise returns the object gProps refers to.
platform::mapx::LayerProps& sharedProps() {
  if (!state.gProps) platform::raise(platform::err::kObjectNotSet);
  return *state.gProps;
}

platform::mapx::LabelProps& sharedLabelProps() {
  if (!state.gLabelProps) platform::raise(platform::err::kObjectNotSet);
  return *state.gLabelProps;
}

// Goes through sharedProps, so an unset gProps raises 91 before any member lookup.
Variant propsGet(std::string_view member, std::span<const Variant> args) {
  return sharedProps().get(member, args);
}

void showFailure(std::string_view text) {
  platform::os::dialogs().MsgBox(text, platform::os::kMbOk);
}

// Saves the current flag, then clears it for the lifetime of this object.
GridReadyHeld::GridReadyHeld() : kept_(state.gGridReady) {
  state.gGridReady = false;
}

// Runs on normal exit and during stack unwinding alike, so the saved value always comes back.
GridReadyHeld::~GridReadyHeld() {
  state.gGridReady = kept_;
}

// Carries error 5 but with the caller's text in place of the standard one.
void refuse(std::string text) {
  throw platform::Error(platform::err::kInvalidProcedureCall, std::move(text));
}

}  // namespace tessaly::props
