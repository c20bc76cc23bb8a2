// Run Application and Run Command: workspaces (.wor files run statement by statement in the
// workspace language), stand-in MapBasic programs (registered C++ programs, or text files that
// begin "!stand-in mbx"), and strings run as statements.
#pragma once

#include <string>

namespace standins::mapinfo {

class Session;

void registerApplicationStatements(Session& session);

// Runs a workspace as Run Application does: header lines ("!") skipped, comments stripped line
// by line, lines starting with a blank or a tab joined to the statement before them, relative
// file names resolved from the workspace's folder. The first failing statement ends the run
// with its error, the line named in the text.
void runWorkspace(Session& session, const std::string& path);

}  // namespace standins::mapinfo
