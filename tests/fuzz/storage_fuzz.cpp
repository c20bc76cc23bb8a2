// libFuzzer target: the stand-in's table storage on tables the input's bytes choose (see
// stored_tables.h): a charset, columns of every type, rows of values at and past each type's
// limits and texts from every byte of the code page, inserted, committed and read back. The run
// aborts when the files hold other values than the session did, or a refused row changed the
// table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/automation/error.h"
#include "sandbox.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/tables.h"
#include "stored_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  using namespace standins::mapinfo;
  const fs::path dir = tessaly::fuzz::processFolder() / "storage";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string differs;
  {
    Tables tables;  // outlives the interpreter, whose parsed statements refer to it
    Interpreter in;
    registerTableStatements(in, tables);
    tables.setCurrentFolder(dir.string());
    tables.setTempRoot(dir.string());
    tessaly::stored_tables::Choices choices(data, size);
    try {
      for (int round = 0; round < 4 && differs.empty(); ++round)
        differs = tessaly::stored_tables::roundTrip(choices, in, dir, round);
    } catch (const platform::Error& e) {
      differs = "a statement of the round failed: " + e.text();
    }
  }
  fs::remove_all(dir);
  if (!differs.empty()) {
    std::fprintf(stderr, "%s\n", differs.c_str());
    std::abort();
  }
  return 0;
}
