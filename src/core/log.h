// The log "Orvane.log" in the program's folder: an append-only file of error and warning
// lines, each the text between double quotes and CR LF, in the system's code page. It is open
// from the reading of the preferences at the start of an entry call until the shut-down.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/controls/event_loop.h"

namespace tessaly {

// Opens the log for append, creating it when missing; a log already open is closed first.
// Throws platform::Error when the file cannot be opened.
void openLog();
void closeLog() noexcept;
bool isLogOpen() noexcept;

// Appends one line. Never fails: when the log is not open the line is appended by opening the
// file for that line alone, and a line that cannot be written is dropped.
void writelog(std::string_view msg) noexcept;

// The error text a trap logs: platform::Error's own text, what() of any other exception.
std::string trapText(const std::exception& e);

// Runs body; when it throws, writes `prefix` followed by the error text to the log and
// answers false. The error ends the body (the procedure "logs and leaves").
template <typename Body>
bool logAndLeave(std::string_view prefix, Body&& body) {
  try {
    body();
    return true;
  } catch (const platform::ModalWaitFailure&) {
    throw;  // a script that ran out is the test's failure, not the procedure's
  } catch (const std::exception& e) {
    writelog(std::string(prefix) + trapText(e));
    return false;
  }
}

}  // namespace tessaly
