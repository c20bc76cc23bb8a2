// tessaly_sample_data <data folder> <output folder>: writes the sample tables from their text
// sources by running <data folder>/samples.mb through the simulated MapInfo, one statement a
// line (data/README.md).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/automation/error.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/metadata.h"
#include "standins/mapinfo/sql.h"
#include "standins/mapinfo/tables.h"

int main(int argc, char** argv) {
  using namespace standins::mapinfo;
  if (argc != 3) {
    std::cerr << "usage: tessaly_sample_data <data folder> <output folder>\n";
    return 2;
  }
  const std::filesystem::path data(argv[1]);
  const std::string script = (data / "samples.mb").string();
  std::error_code ec;
  std::filesystem::create_directories(argv[2], ec);
  std::ifstream in(script);
  if (!in) {
    std::cerr << script << ": cannot read\n";
    return 1;
  }
  Interpreter interp;
  Tables tables;
  QueryEngine engine(tables);
  MetadataTraversals traversals;
  registerTableStatements(interp, tables);
  registerSqlStatements(interp, engine);
  registerMetadataStatements(interp, tables, traversals);
  tables.setCurrentFolder((data / "sources").string());
  // The variable is declared before it is assigned so that every script line can name the output
  // folder as OutDir.
  interp.doStatements("Dim OutDir As String");
  interp.variables().assign("OutDir", Value(std::string(argv[2])));
  std::string line;
  // The count includes skipped lines, so an error names the line's real place in the script.
  for (int n = 1; std::getline(in, line); ++n) {
    // Blank lines and lines that start with an apostrophe in the first column are skipped; an
    // indented apostrophe line is still run.
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '\'') continue;
    // Each line is run as its own batch of statements.
    try {
      interp.doStatements(line);
    } catch (const platform::Error& e) {
      // The first failing line stops the run with exit code 1, and the lines after it never run.
      std::cerr << script << ":" << n << ": " << e.text() << "\n";
      return 1;
    }
  }
  return 0;
}
