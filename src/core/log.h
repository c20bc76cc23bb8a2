// The log "Orvane.log" in the program's folder: an append-only file of error and warning
// lines, each the text between double quotes and CR LF, in the system's code page. It is open
// from the reading of the preferences at the start of an entry call until the shut-down.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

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

// Every trap that catches a failure counts it here (core/failure.h), so that a caller can learn
// whether anything inside a call failed where a trap passed the failure over: it compares
// trappedFailures() before and after the call.
void countTrappedFailure() noexcept;
uint64_t trappedFailures() noexcept;

}  // namespace tessaly
