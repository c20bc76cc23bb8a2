// TessalyX's process launcher: RunProcess starts a program from a Windows command line, split
// into an argument vector by the command line's own quoting rules and started without a shell;
// OpenDocument hands a document to the desktop's opener. Neither waits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The arguments of a Windows command line, as a started program's runtime reads them: blanks
// and tabs separate arguments outside double quotes; a quote opens or closes a quoted part,
// and two quotes inside one stand for one quote; 2n backslashes before a quote give n
// backslashes and the quote acts, 2n+1 give n backslashes and a plain quote; other
// backslashes stand as they are. The program's name, the first argument, ends at the first
// blank outside quotes and takes no escapes.
std::vector<std::string> splitCommandLine(std::string_view cmdline);

// Starts the program the command line names with the arguments it gives, hidden when `hide`
// is non-zero (no display, standard streams to /dev/null). Answers the launcher's non-zero
// token, or 0 when the line names no program or the program did not start. The command line
// is given back as it came.
int32_t RunProcess(std::string& cmdline, int16_t& hide);

// Opens a document in the desktop's viewer; the launcher's token, or 0 when the viewer did not
// start.
int32_t OpenDocument(const std::filesystem::path& document);

}  // namespace tessaly
