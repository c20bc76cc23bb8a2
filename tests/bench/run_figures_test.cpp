// The benchmarks' goals read only the runs' own figures: with --benchmark_repetitions the
// library reports each repetition and then summary rows (mean, median, standard deviation,
// coefficient of variation) under the same name, and a summary row read as a figure judged a
// goal on a spread. A goal without figures has no verdict.
#include "run_figures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

Run run(const std::string& args, double share, double msPerLayer) {
  Run r;
  r.run_name.function_name = "BM_LoadMapGrid";
  r.run_name.args = args;
  r.run_type = Run::RT_Iteration;
  r.counters["program_share"] = benchmark::Counter(share);
  r.counters["ms_per_layer"] = benchmark::Counter(msPerLayer);
  return r;
}

Run summary(Run r, const char* aggregate, double share) {
  r.run_type = Run::RT_Aggregate;
  r.aggregate_name = aggregate;
  r.counters["program_share"] = benchmark::Counter(share);
  return r;
}

struct Reported {
  const char* name;
  std::vector<Run> runs;        // as the library reports them
  std::optional<double> share;  // the median of the per-run program_share at "50"
  const char* verdict;          // the goal share <= 0.10
};

void PrintTo(const Reported& c, std::ostream* os) { *os << c.name; }

class GoalFigures : public testing::TestWithParam<Reported> {};

TEST_P(GoalFigures, ComeFromTheRunsOnly) {
  const Reported& c = GetParam();
  RunFigures figures;
  figures.add(c.runs);
  const std::optional<double> share = figures.median("BM_LoadMapGrid", "program_share", "50");
  EXPECT_EQ(share, c.share);
  EXPECT_STREQ(verdict(share, Bound::AtMost, 0.10), c.verdict);
}

Run failed(Run r) {
  r.error_occurred = true;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, GoalFigures,
    testing::Values(
        Reported{"OneRun", {run("50", 0.3, 1)}, 0.3, "MISSED"},
        Reported{"OneRunMeetingTheGoal", {run("50", 0.08, 1)}, 0.08, "met"},
        // Three repetitions with their summary rows: the spread (0.02) is no figure.
        Reported{"RepetitionsAndSummaries",
                 {run("50", 0.39, 1), run("50", 0.21, 1), run("50", 0.30, 1),
                  summary(run("50", 0, 1), "mean", 0.30), summary(run("50", 0, 1), "median", 0.30),
                  summary(run("50", 0, 1), "stddev", 0.02), summary(run("50", 0, 1), "cv", 0.07)},
                 0.30,
                 "MISSED"},
        Reported{"EvenRunsTakeTheMiddleTwo",
                 {run("50", 0.4, 1), run("50", 0.1, 1), run("50", 0.2, 1), run("50", 0.3, 1)},
                 0.25,
                 "MISSED"},
        // --benchmark_report_aggregates_only: nothing measured reaches the goals.
        Reported{"SummariesOnly",
                 {summary(run("50", 0, 1), "mean", 0.30), summary(run("50", 0, 1), "stddev", 0.02)},
                 std::nullopt,
                 "not measured"},
        Reported{"AFailedRun", {failed(run("50", 0.05, 1)), run("50", 0.3, 1)}, 0.3, "MISSED"},
        Reported{"EveryRunFailed", {failed(run("50", 0.05, 1))}, std::nullopt, "not measured"},
        // Another size's figures are not this size's.
        Reported{"AnotherSizeOnly", {run("1000", 0.05, 1)}, std::nullopt, "not measured"},
        Reported{"NoRuns", {}, std::nullopt, "not measured"}));

TEST(GoalFiguresAcrossReports, RatiosOfMediansAndMissingCounters) {
  RunFigures figures;
  // The library reports each size apart.
  figures.add({run("50", 0.1, 0.10), run("50", 0.1, 0.12), run("50", 0.1, 0.50)});
  figures.add({run("1000", 0.1, 0.13), run("1000", 0.1, 0.14), run("1000", 0.1, 0.11),
               summary(run("1000", 0, 0), "stddev", 0.01)});
  EXPECT_EQ(figures.runs("BM_LoadMapGrid", "ms_per_layer", "50"), 3u);
  EXPECT_EQ(figures.runs("BM_LoadMapGrid", "ms_per_layer", "1000"), 3u);
  const auto large = figures.median("BM_LoadMapGrid", "ms_per_layer", "1000");
  const auto small = figures.median("BM_LoadMapGrid", "ms_per_layer", "50");
  ASSERT_TRUE(ratio(large, small));
  EXPECT_DOUBLE_EQ(*ratio(large, small), 0.13 / 0.12);
  EXPECT_STREQ(verdict(ratio(large, small), Bound::AtMost, 1.2), "met");
  EXPECT_EQ(figures.median("BM_LoadMapGrid", "calls_per_layer", "50"), std::nullopt);
  EXPECT_EQ(ratio(large, std::nullopt), std::nullopt);
  EXPECT_EQ(ratio(large, 0.0), std::nullopt);
  EXPECT_STREQ(verdict(ratio(std::nullopt, small), Bound::AtLeast, 0.5), "not measured");
  EXPECT_STREQ(verdict(0.5, Bound::AtLeast, 0.5), "met");
  EXPECT_STREQ(verdict(0.49, Bound::AtLeast, 0.5), "MISSED");
}

// A time goal stands on the median of enough runs: with fewer the figure has no verdict, so
// that one run on a loaded machine neither meets nor misses it.
TEST(VerdictOfRuns, NeedsTheMedianOfEnoughRuns) {
  struct Case {
    const char* what;
    std::optional<double> median;
    size_t runs;
    const char* verdict;  // on "<= 2" with 3 runs needed
  } cases[] = {
      {"three runs under the limit", 1.9, 3, "met"},
      {"three runs on the limit", 2.0, 3, "met"},
      {"three runs over it", 2.1, 3, "MISSED"},
      {"five runs over it", 2.1, 5, "MISSED"},
      {"one run over it", 2.1, 1, "no verdict (1 run, 3 needed)"},
      {"two runs under it", 1.5, 2, "no verdict (2 runs, 3 needed)"},
      {"no run", std::nullopt, 0, "not measured"},
      {"a figure no run measured", 1.5, 0, "not measured"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(verdictOfRuns(c.median, c.runs, 3, Bound::AtMost, 2.0), c.verdict) << c.what;
  EXPECT_EQ(verdictOfRuns(0.4, 3, 3, Bound::AtLeast, 0.5), "MISSED");
  EXPECT_EQ(verdictOfRuns(0.6, 4, 3, Bound::AtLeast, 0.5), "met");
}

}  // namespace
