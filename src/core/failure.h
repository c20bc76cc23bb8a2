// The failure policy of the program's procedures. A procedure that traps its errors says at a
// glance what a failing statement does: goOn (the failure is logged, or passed over, and the
// procedure goes on with its next statement) or leaveOnError (the failure is logged, or passed
// over, and the procedure ends). Every trap lets the headless loop's ModalWaitFailure through:
// a script that ran out while a window waited is the test's failure, never the procedure's.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/log.h"
#include "platform/controls/event_loop.h"

namespace tessaly {

// Runs body; a failure (any exception but ModalWaitFailure) is counted (countTrappedFailure)
// and hands its error text (trapText) to report. True when body ran through.
template <typename Body, typename Report>
bool trapped(Body&& body, Report&& report) {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception& e) {
    countTrappedFailure();
    std::forward<Report>(report)(trapText(e));
    return false;
  }
}

// "Log and go on": runs one statement of a procedure; a failure writes `prefix` followed by the
// error text to the log, and the procedure goes on with its next statement. False after a
// failure.
template <typename Body>
bool goOn(std::string_view prefix, Body&& body) {
  return trapped(std::forward<Body>(body),
                 [prefix](const std::string& error) { writelog(std::string(prefix) + error); });
}
// The same with the failure passed over in silence.
template <typename Body>
bool goOn(Body&& body) {
  return trapped(std::forward<Body>(body), [](const std::string&) {});
}

// "Log and leave": runs the rest of a procedure; a failure writes `prefix` followed by the error
// text to the log and ends it. False after a failure.
template <typename Body>
bool leaveOnError(std::string_view prefix, Body&& body) {
  return trapped(std::forward<Body>(body),
                 [prefix](const std::string& error) { writelog(std::string(prefix) + error); });
}
// The same with the failure passed over in silence.
template <typename Body>
bool leaveOnError(Body&& body) {
  return trapped(std::forward<Body>(body), [](const std::string&) {});
}

// Notes the failures the traps catch from its making on. A command that computes from values
// read through members that answer a default (0, "") for a read MapInfo failed, and log the
// failure, asks it whether every read was answered before it acts on what it read.
class FailuresSince {
 public:
  FailuresSince() noexcept : before_(trappedFailures()) {}
  // True when a trap caught a failure since the making.
  bool any() const noexcept { return trappedFailures() != before_; }

 private:
  uint64_t before_;
};

}  // namespace tessaly
