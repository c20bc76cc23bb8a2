// Cost of one Eval or Do of the simulated MapInfo's interpreter: the program sends one per
// value it reads or writes, hundreds of thousands in bulk work.
#include <benchmark/benchmark.h>

#include <string>

#include "standins/mapinfo/interpreter.h"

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

}  // namespace
