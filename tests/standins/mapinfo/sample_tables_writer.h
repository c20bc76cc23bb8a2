// The sample tables written from data/ as the build writes them: data/samples.mb run line by
// line with the sources as the current folder and OutDir the target folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/metadata.h"
#include "standins/mapinfo/sql.h"
#include "standins/mapinfo/tables.h"

namespace standins::mapinfo::testing_support {

// Writes the sample tables into folder: data/samples.mb run line by line.
inline void writeSampleTables(const std::filesystem::path& folder) {
  const std::filesystem::path data(TESSALY_DATA_DIR);
  Interpreter interp;
  Tables tables;
  QueryEngine engine(tables);
  MetadataTraversals traversals;
  registerTableStatements(interp, tables);
  registerSqlStatements(interp, engine);
  registerMetadataStatements(interp, tables, traversals);
  tables.setCurrentFolder((data / "sources").string());
  interp.doStatements("Dim OutDir As String");
  interp.variables().assign("OutDir", Value(folder.string()));
  std::ifstream script(data / "samples.mb");
  ASSERT_TRUE(script.good());
  std::string line;
  while (std::getline(script, line)) {
    if (line.empty() || line[0] == '\'') continue;
    interp.doStatements(line);
  }
}

}  // namespace standins::mapinfo::testing_support
