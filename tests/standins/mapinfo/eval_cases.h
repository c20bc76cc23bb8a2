// Shared shapes of the table-driven Eval tests: a text and its answer, or a text and the
// error it raises.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/automation/error.h"
#include "standins/mapinfo/interpreter.h"

namespace standins::mapinfo::testing_support {

struct EvalCase {
  const char* text;
  const char* answer;
  friend std::ostream& operator<<(std::ostream& os, const EvalCase& c) { return os << c.text; }
};

// The error text of an Eval, or "answered <text>" when it answered.
inline std::string evalError(Interpreter& in, std::string_view text) {
  try {
    return "answered " + in.eval(text);
  } catch (const platform::Error& e) {
    return e.text();
  }
}

}  // namespace standins::mapinfo::testing_support
