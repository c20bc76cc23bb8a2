// The figures a benchmark's goals are judged on: each run's own counters, gathered from the
// runs the library reports, never its summary rows. With --benchmark_repetitions the library
// reports each repetition and then their mean, median, standard deviation and coefficient of
// variation under the same name; only the repetitions are figures (a standard deviation read as
// a share would pass any goal). A goal whose figures no run measured (the benchmark was left
// out by a filter, failed, or only its summary rows were reported) has no verdict.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

class RunFigures {
 public:
  using Run = benchmark::BenchmarkReporter::Run;

  // Keeps the counters of each run that measured: not a summary row, not a failed run.
  void add(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto& counters = figures_[key(run.run_name.function_name, run.run_name.args)];
      for (const auto& [name, counter] : run.counters) counters[name].push_back(counter.value);
    }
  }

  // The median of a counter over the runs of a benchmark (its function's name, and its
  // arguments as the library writes them: "1000"); none when no run measured it.
  std::optional<double> median(const std::string& function, const std::string& counter,
                               const std::string& args = {}) const {
    const auto bench = figures_.find(key(function, args));
    if (bench == figures_.end()) return std::nullopt;
    const auto it = bench->second.find(counter);
    if (it == bench->second.end() || it->second.empty()) return std::nullopt;
    std::vector<double> values = it->second;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  // How many runs measured a counter.
  size_t runs(const std::string& function, const std::string& counter,
              const std::string& args = {}) const {
    const auto bench = figures_.find(key(function, args));
    if (bench == figures_.end()) return 0;
    const auto it = bench->second.find(counter);
    return it == bench->second.end() ? 0 : it->second.size();
  }

 private:
  static std::string key(const std::string& function, const std::string& args) {
    return args.empty() ? function : function + "/" + args;
  }

  std::map<std::string, std::map<std::string, std::vector<double>>> figures_;
};

// A goal's verdict: "met" or "MISSED" on a measured figure, "not measured" without one.
enum class Bound { AtMost, AtLeast };
inline const char* verdict(std::optional<double> figure, Bound bound, double limit) {
  if (!figure) return "not measured";
  const bool met = bound == Bound::AtMost ? *figure <= limit : *figure >= limit;
  return met ? "met" : "MISSED";
}

// A goal on a figure that the machine's load moves from run to run (a time): judged only on
// the median of at least `needed` runs, so that one slow run does not decide it. With fewer,
// the figure stands without a verdict.
inline std::string verdictOfRuns(std::optional<double> median, size_t runs, size_t needed,
                                 Bound bound, double limit) {
  if (!median || runs == 0) return "not measured";
  if (runs < needed)
    return "no verdict (" + std::to_string(runs) + (runs == 1 ? " run" : " runs") + ", " +
           std::to_string(needed) + " needed)";
  return verdict(median, bound, limit);
}

// The ratio of two figures; none when either is missing or the divisor is not above 0.
inline std::optional<double> ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

// A console reporter that keeps every run's figures for the goals printed after the runs.
class FiguresReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    figures.add(runs);
  }

  RunFigures figures;
};
