// Cost of one Eval or Do of the simulated MapInfo's interpreter: the program sends one per
// value it reads or writes, hundreds of thousands in bulk work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "standins/mapinfo/application.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/tables.h"

namespace {

using standins::mapinfo::Interpreter;

void BM_EvalArithmetic(benchmark::State& state) {
  Interpreter in;
  for (auto _ : state) benchmark::DoNotOptimize(in.eval("(12.5 + 3) * 2 - 7 \\ 2 ^ 2"));
}
BENCHMARK(BM_EvalArithmetic);

void BM_EvalStringFunctions(benchmark::State& state) {
  Interpreter in;
  for (auto _ : state)
    benchmark::DoNotOptimize(in.eval("Left$(UCase$(\"States\"), 3) + Str$( 4101) + Chr$(65)"));
}
BENCHMARK(BM_EvalStringFunctions);

void BM_EvalFormat(benchmark::State& state) {
  Interpreter in;
  for (auto _ : state) benchmark::DoNotOptimize(in.eval("format$(151.2345678,\"###.######\")"));
}
BENCHMARK(BM_EvalFormat);

void BM_EvalVariable(benchmark::State& state) {
  Interpreter in;
  in.doStatements("Dim gsvqRESULT as String gsvqRESULT = \"States\"");
  for (auto _ : state) benchmark::DoNotOptimize(in.eval("gsvqRESULT"));
}
BENCHMARK(BM_EvalVariable);

void BM_EvalStyleComparison(benchmark::State& state) {
  Interpreter in;
  in.doStatements("Dim ibrush As Brush ibrush = MakeBrush(2, 16777215, -1)");
  for (auto _ : state)
    benchmark::DoNotOptimize(in.eval("Str$(MakeBrush(2, 16777215, -1))  = str$(ibrush)"));
}
BENCHMARK(BM_EvalStyleComparison);

void BM_DoAssignment(benchmark::State& state) {
  Interpreter in;
  in.doStatements("Dim givqLAYERNUM as Integer");
  for (auto _ : state) in.doStatements("givqLAYERNUM =  2");
}
BENCHMARK(BM_DoAssignment);

void BM_DoDimUnDim(benchmark::State& state) {
  Interpreter in;
  for (auto _ : state)
    in.doStatements(
        "Dim vq_i_traversal As Integer, vq_s_keyname as string, vq_s_keyvalue As String "
        "UnDim vq_i_traversal UnDim  vq_s_keyname UnDim vq_s_keyvalue");
}
BENCHMARK(BM_DoDimUnDim);

// Every text new, as when the program steps through rows: parse without the cache's help.
void BM_EvalUncached(benchmark::State& state) {
  Interpreter in;
  int n = 0;
  for (auto _ : state) {
    const std::string text = "Str$(" + std::to_string(n++ % 100000) + " * 2 + 1) + \"x\"";
    benchmark::DoNotOptimize(in.eval(text));
  }
}
BENCHMARK(BM_EvalUncached);

void BM_DoAssignmentUncached(benchmark::State& state) {
  Interpreter in;
  in.doStatements("Dim givqMAPID as Integer");
  int n = 0;
  for (auto _ : state) in.doStatements("givqMAPID = " + std::to_string(n++ % 100000));
}
BENCHMARK(BM_DoAssignmentUncached);

// Through the automation object, as the program calls: each call also makes its transcript
// entry (cleared now and then to bound the memory; the clearing is part of the figure).
constexpr int64_t kTranscriptSpan = 100000;

void BM_AppEvalSystemInfo(benchmark::State& state) {
  standins::mapinfo::Session session;
  auto app = session.application();
  int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(app->Eval("systeminfo( 9)"));
    if (++n % kTranscriptSpan == 0) session.transcript().clear();
  }
}
BENCHMARK(BM_AppEvalSystemInfo);

void BM_AppDoEventProcessing(benchmark::State& state) {
  standins::mapinfo::Session session;
  auto app = session.application();
  int64_t n = 0;
  for (auto _ : state) {
    app->Do("Set event processing on");
    if (++n % kTranscriptSpan == 0) session.transcript().clear();
  }
}
BENCHMARK(BM_AppDoEventProcessing);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables: the program steps through rows with Fetch, reads columns and counts with TableInfo,
// and writes shading colours row by row.

namespace tables_bench {

using standins::mapinfo::Interpreter;
using standins::mapinfo::Tables;

// A session with a table vqpolys of 1000 rows (prid, colour) in a folder of its own.
struct TableSession {
  TableSession() {
    char pattern[] = "/tmp/tessaly-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    standins::mapinfo::registerTableStatements(in, tables);
    tables.setCurrentFolder(folder);
    in.doStatements("Create Table vqpolys (prid Integer, colour SmallInt, Name Char(20))");
    for (int k = 1; k <= 1000; ++k)
      in.doStatements("Insert Into vqpolys (prid, Name) Values (" + std::to_string(k) +
                      ", \"poly\")");
    in.doStatements("Dim lrid As Integer lrid = 13");
  }
  ~TableSession() { std::filesystem::remove_all(folder); }

  std::string folder;
  Tables tables;
  Interpreter in;
};

void BM_FetchRec(benchmark::State& state) {
  TableSession s;
  for (auto _ : state) s.in.doStatements("Fetch rec  14 from vqpolys");
}
BENCHMARK(BM_FetchRec);

void BM_FetchRecExpression(benchmark::State& state) {
  TableSession s;
  for (auto _ : state) s.in.doStatements("Fetch rec lrid+1 from vqpolys");
}
BENCHMARK(BM_FetchRecExpression);

void BM_FetchNextAndRead(benchmark::State& state) {
  TableSession s;
  s.in.doStatements("Fetch first from vqpolys");
  for (auto _ : state) {
    s.in.doStatements("Fetch next from vqpolys");
    if (s.in.eval("Eot(vqpolys)") == "T") s.in.doStatements("Fetch first from vqpolys");
    benchmark::DoNotOptimize(s.in.eval("vqpolys.prid"));
  }
}
BENCHMARK(BM_FetchNextAndRead);

void BM_TableInfo(benchmark::State& state) {
  TableSession s;
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("TableInfo(vqpolys, 8)"));
}
BENCHMARK(BM_TableInfo);

void BM_TableInfoByNumber(benchmark::State& state) {
  TableSession s;
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("tableinfo(1, 1)"));
}
BENCHMARK(BM_TableInfoByNumber);

void BM_ColumnRead(benchmark::State& state) {
  TableSession s;
  s.in.doStatements("Fetch rec  14 from vqpolys");
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("vqpolys.Name"));
}
BENCHMARK(BM_ColumnRead);

void BM_UpdateWhereRowid(benchmark::State& state) {
  TableSession s;
  for (auto _ : state) s.in.doStatements("update vqpolys set colour= 3 where rowid= 12");
}
BENCHMARK(BM_UpdateWhereRowid);

void BM_UpdateWhereRowidVariable(benchmark::State& state) {
  TableSession s;
  for (auto _ : state)
    s.in.doStatements("update vqpolys set colour=5, prid=rowid where rowid=lrid");
}
BENCHMARK(BM_UpdateWhereRowidVariable);

}  // namespace tables_bench
