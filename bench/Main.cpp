// Runs the benchmarks, and ends with each one's ratio to its floor. A ratio depends on the machine
// and its load, so a miss is shown but does not fail the program. A broken bound on memory does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

struct Target {
  char const* work;
  char const* floor;
  double mostTimes;
};

constexpr Target targets[] = {
    {"managedIs/1", "bareLoop/1", 3},
    {"managedIs/4", "bareLoop/4", 3},
    {"queueAppend/100000", "queueAppend/10000", 15},
    {"queueDequeue/100000", "queueDequeue/10000", 15},
    {"queueMiss/100000", "queueMiss/10000", 15},
    {"queueRead/100000", "queueRead/10000", 15},
    {"queueSet/100000", "queueSet/10000", 15},
    {"queueRemove/100000", "queueRemove/10000", 15},
    {"opSetAndGet", "bareLoop/1", 10},
    {"linkSocket/real_time", "bareSocket/real_time", 6},
    {"mountSlots/1024", "mountSlots/64", 20},
    {"resyncSlots/1024", "resyncSlots/64", 20},
    {"mountQueue/100000", "mountQueue/10000", 15},
    {"resyncQueue/100000", "resyncQueue/10000", 15},
    {"drainQueue/100000", "drainQueue/10000", 15},
};

/// Shows and keeps the fastest of each benchmark's repetitions: the others only measure more noise.
class Reporter : public benchmark::ConsoleReporter {
public:
  Reporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(std::vector<Run> const& reported) override {
    auto runs = reported;
    std::erase_if(runs, [](Run const& run) { return run.run_type == Run::RT_Aggregate; });
    if (runs.empty()) return;
    if (auto const error = std::ranges::find(runs, true, &Run::error_occurred);
        error != runs.end()) {
      failed_ = true;
      return ConsoleReporter::ReportRuns({*error});
    }
    auto const fastest = std::ranges::min(runs, {}, &Run::GetAdjustedRealTime);
    seconds_[fastest.benchmark_name()] = fastest.real_accumulated_time / fastest.iterations;
    ConsoleReporter::ReportRuns({fastest});
  }

  void Finalize() override {
    std::printf("\n%-22s %-22s %8s %8s\n", "Work", "Floor", "Ratio", "At most");
    for (auto const& [work, floor, mostTimes] : targets) {
      if (!seconds_.contains(work) || !seconds_.contains(floor)) continue;
      double const ratio = seconds_[work] / seconds_[floor];
      std::printf("%-22s %-22s %8.1f %8.0f%s\n", work, floor, ratio, mostTimes,
                  ratio > mostTimes ? "  MISSED" : "");
    }
  }

  bool failed() const { return failed_; }

private:
  std::map<std::string, double> seconds_;
  bool failed_ = false;
};

} // namespace

int main(int count, char** given) {
  // Interleaving spreads a change of the machine's load over a figure and its floor alike.
  std::string defaults[] = {"--benchmark_repetitions=15", "--benchmark_min_time=0.08",
                            "--benchmark_enable_random_interleaving=true"};
  std::vector<char*> arguments{given[0]};
  for (auto& option : defaults) arguments.push_back(option.data());
  arguments.insert(arguments.end(), given + 1, given + count);
  count = static_cast<int>(arguments.size());

  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed();
}
