// An interpreter with tables, the query engine, the object statements and functions and the
// metadata statements, without a session: the selection's reports are counted, and objects
// made without a variable go to a cosmetic table of the fixture's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standins/mapinfo/metadata.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/sql.h"
#include "tables_fixture.h"

namespace standins::mapinfo::testing_support {

class QuerySession : public TablesSession {
 protected:
  QuerySession() : engine_(tables_) {
    registerSqlStatements(in_, engine_);
    registerObjectStatements(in_, objects_);
    registerObjectFunctions(in_, objects_);
    registerMetadataStatements(in_, tables_, traversals_);
    engine_.selectionChanged = [this] { ++selectionReports_; };
    objects_.coordSys = [this]() -> const SessionCoordSys& { return coordSys_; };
    objects_.styles = [this]() -> const SessionStyles& { return styles_; };
    objects_.windowTable = [this](int32_t window) -> Table& {
      windowsAsked_.push_back(window);
      if (!cosmetic_) {
        auto t = std::make_unique<BaseTable>("Cosmetic1", std::vector<Column>{});
        t->setFile("", "Earth Projection 1, 104", {-180, -90, 180, 90}, "WindowsLatin1");
        cosmetic_ = static_cast<BaseTable*>(&tables_.add(std::move(t), false));
      }
      return *cosmetic_;
    };
  }

  // The Name column of the table's rows, each followed by ";", as a fresh open of `file` reads
  // them; "unopenable: ..." when the open fails.
  std::string rowsOf(const std::string& file) {
    if (!doError("Close All").empty()) return "close failed";
    const std::string error = doError("Open Table \"" + file + "\" as Probe");
    if (!error.empty()) return "unopenable: " + error;
    std::string rows;
    run("Fetch first from Probe");
    while (eval("EOT(Probe)") != "T") {
      rows += eval("Probe.Name") + ";";
      run("Fetch next from Probe");
    }
    run("Close Table Probe");
    return rows;
  }

  // A table T (Name Char(10), N Integer, Code Char(8)) of n rows: "r1".."rn", N = 10 * k.
  void makeNumbered(int n) {
    run("Create Table T (Name Char(10), N Integer, Code Char(8)) File \"t\"");
    for (int k = 1; k <= n; ++k)
      run("Insert Into T (Name, N, Code) Values (\"r" + std::to_string(k) + "\", " +
          std::to_string(k * 10) + ", \"c" + std::to_string(k) + "\")");
  }

  // A mappable table P (prid Integer, colour SmallInt) of unit squares on a row: square k
  // (from 1) spans x k-1..k, y 0..1, so neighbours share an edge.
  void makeSquares(int n) {
    run("Create Table P (prid Integer, colour SmallInt) File \"p\"");
    run("Dim sq As Object");
    for (int k = 1; k <= n; ++k) {
      const std::string x0 = std::to_string(k - 1), x1 = std::to_string(k);
      run("Create Region Into Variable sq 1 4 (" + x0 + ",0) (" + x1 + ",0) (" + x1 + ",1) (" + x0 +
          ",1)");
      run("Insert Into P (prid, obj) Values (" + std::to_string(k) + ", sq)");
    }
  }

  QueryEngine engine_;
  ObjectServices objects_;
  MetadataTraversals traversals_;
  SessionCoordSys coordSys_;
  SessionStyles styles_;
  BaseTable* cosmetic_ = nullptr;
  std::vector<int32_t> windowsAsked_;
  int selectionReports_ = 0;
};

}  // namespace standins::mapinfo::testing_support
