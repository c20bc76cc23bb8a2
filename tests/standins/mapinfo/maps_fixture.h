// A session whose current folder holds the sample tables (States: six neighbouring regions,
// Roads: lines, Cities: points), written from data/ as the build does, for the window, map and
// workspace tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "sample_tables_writer.h"
#include "session_fixture.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/metadata.h"
#include "standins/mapinfo/sql.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/windows.h"

namespace standins::mapinfo::testing_support {

class MapsTest : public SessionTest {
 protected:
  MapsTest() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("tessaly-maps-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    writeSampleTables(dir_);
  }
  ~MapsTest() override {
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The configuration of the test's sessions: the sample folder as start folder and temp root.
  SessionConfig config(SessionConfig base = {}) const {
    base.startFolder = dir_;
    base.tempRoot = dir_;
    base.programFolder = dir_;
    return base;
  }
  Session& start(SessionConfig base = {}) { return open(config(std::move(base))); }

  // The three sample tables in a map window: 4101, layers 1 Cities, 2 Roads, 3 States.
  Session& startWithMap(SessionConfig base = {}) {
    Session& s = start(std::move(base));
    s.doStatements("Open Table \"States\" Open Table \"Roads\" Open Table \"Cities\"");
    s.doStatements("Map From Cities,Roads,States");
    return s;
  }

  MapWindow& map(int32_t id = 4101) {
    MapWindow* m = session().windows().findMap(id);
    EXPECT_NE(m, nullptr) << id;
    return *m;
  }
  double evalNumber(std::string_view text) { return std::stod(session().eval(text)); }
  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

}  // namespace standins::mapinfo::testing_support
