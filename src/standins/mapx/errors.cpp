// Error texts of the MapX stand-in and the strict conversion of late-bound arguments.
#include "standins/mapx/errors.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/automation/error.h"
#include "platform/mapx.h"
#include "platform/text.h"

namespace standins::mapx {

namespace px = platform::mapx;

// The model's own numbers get their own text; every other number falls back to the platform's
// standard text.
std::string errorText(int32_t number) {
  switch (number) {
    case px::kErrorInvalidIndex:
      return "invalid index";
    case px::kErrorLayerNotFound:
      return "layer not found";
    case px::kErrorCannotOpenTable:
      return "cannot open table file";
    case px::kErrorInvalidLayerInfoType:
      return "invalid LayerInfo type";
    case px::kErrorMissingLayerInfoParameter:
      return "missing LayerInfo parameter";
    case px::kErrorInvalidDatasetType:
      return "invalid dataset type";
    case px::kErrorFieldNotFound:
      return "field not found";
    case px::kErrorDatasetNotBound:
      return "dataset not bound to this layer";
    case px::kErrorInvalidArgument:
      return "invalid argument";
    case px::kErrorInvalidExport:
      return "invalid export destination or format";
    default:
      return platform::errorText(number);
  }
}

void fail(int32_t number) {
  throw platform::Error(number, errorText(number));
}

const platform::Variant& argAt(Args args, size_t index) {
  static const platform::Variant kMissing;
  // A missing argument yields a reference to a function-local static Empty, so the reference stays
  // valid after the call returns.
  return index < args.size() ? args[index] : kMissing;
}

const platform::Variant& required(Args args, size_t index) {
  if (index >= args.size()) fail(px::kErrorInvalidArgument);
  return args[index];
}

namespace {

// The whole text as a number: decimal (sign, digits, point, exponent) or &H hexadecimal.
double strictNumber(std::string_view text) {
  const std::string_view s = platform::trim(text);
  // "&H" followed by hex digits, at most ten characters in all: "&HFF" gives 255, and "&HFFFFFFFF"
  // fills all 32 bits and comes back as -1 through the int32_t conversion. More than eight digits,
  // even leading zeros, fails the length check.
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
    uint32_t n = 0;
    auto r = std::from_chars(s.data() + 2, s.data() + s.size(), n, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.size() > 10)
      fail(px::kErrorInvalidArgument);
    return static_cast<int32_t>(n);
  }
  std::string_view digits = s;
  // from_chars accepts no leading '+', so it is dropped here; the text was trimmed first because
  // from_chars skips no blanks either. "+1.5e2" gives 150.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  double x = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), x);
  // The whole text must be consumed: "12abc" parses 12 but stops early and so fails, as does empty
  // text, instead of reading as 0.
  if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size())
    fail(px::kErrorInvalidArgument);
  return x;
}

}  // namespace

int32_t toLong(const platform::Variant& v) {
  // Text goes through the strict parse and then through the Variant's own double-to-Long
  // conversion; other kinds convert as the Variant does.
  if (v.isString()) return platform::Variant(strictNumber(v.toString())).toLong();
  return v.toLong();
}

double toDouble(const platform::Variant& v) {
  if (v.isString()) return strictNumber(v.toString());
  return v.toDouble();
}

bool toBool(const platform::Variant& v) {
  return v.toBool();
}

std::string toText(const platform::Variant& v) {
  return v.toString();
}

platform::ObjectRef toObjectArg(const platform::Variant& v) {
  // Empty means the argument was left out, and it gives nullptr just as Nothing does.
  if (v.isEmpty()) return nullptr;
  if (!v.isObject()) fail(px::kErrorInvalidArgument);
  return v.toObject();
}

std::string valueText(const platform::Variant& v) {
  using Kind = platform::Variant::Kind;
  switch (v.kind()) {
    case Kind::Empty:
      return "Empty";
    case Kind::String: {
      std::string s = "\"";
      for (char c : v.toString()) {
        // Embedded quotes are doubled: the text say "hi" is written "say ""hi""".
        if (c == '"') s += '"';
        s += c;
      }
      return s + "\"";
    }
    case Kind::Object: {
      const platform::ObjectRef o = v.toObject();
      // A Variant holding a null object is written Nothing.
      return o ? o->className() : "Nothing";
    }
    default:
      return v.toString();
  }
}

}  // namespace standins::mapx
