// Runs the benchmarks, and ends with the figures of the README's table: each time in the table's
// unit, beside its floor, and their ratio. A ratio depends on the machine and its load, so a miss
// is shown but does not fail the program. A broken bound on memory does.

#include "bench/Floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

namespace {

/// A figure of the README's table. Each time is given for one of `items`, in `unit`.
struct Target {
  char const* work;
  char const* floor;
  double mostTimes;
  char const* unit = "ns";
  double workItems = 1;
  double floorItems = 1;
};

constexpr Target targets[] = {
    {"managedIs/1", "bareLoop/1", 3},
    {"managedIs/4", "bareLoop/4", 3},
    {"queueAppend/100000", "queueAppend/10000", 15, "ns", 100'000, 10'000},
    {"queueDequeue/100000", "queueDequeue/10000", 15, "ns", 100'000, 10'000},
    {"queueMiss/100000", "queueMiss/10000", 15, "ns", 100'000, 10'000},
    {"queueRead/100000", "queueRead/10000", 15, "ns", 100'000, 10'000},
    {"queueSet/100000", "queueSet/10000", 15, "ns", 100'000, 10'000},
    {"queueRemove/100000", "queueRemove/10000", 15, "ns", 100'000, 10'000},
    {"opSetAndGet", "bareLoop/1", 10},
    {"linkSocket/real_time", "bareSocket/real_time", 6, "ns", bench::changesInABatch,
     bench::changesInABatch},
    {"mountSlots/1024", "mountSlots/64", 20, "ms"},
    {"resyncSlots/1024", "resyncSlots/64", 20, "ms"},
    {"mountQueue/100000", "mountQueue/10000", 15, "ms"},
    {"resyncQueue/100000", "resyncQueue/10000", 15, "ms"},
    {"drainQueue/100000", "drainQueue/10000", 15, "ms"},
};

/// Seconds in the unit of a figure.
double inUnit(double seconds, char const* unit) {
  return seconds * (unit == std::string_view("ms") ? 1e3 : 1e9);
}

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
    for (auto const& [name, counter] : fastest.counters) counters_[name] = counter.value;
    ConsoleReporter::ReportRuns({fastest});
  }

  // The times are those of the README's table: for one change across the socket, and for one
  // element of a queue operation. The ratio is of whole runs, so a cost that grows with the size
  // shows.
  void Finalize() override {
    std::printf("\n%-22s %10s %-22s %10s %8s %8s\n", "Work", "Time", "Floor", "Time", "Ratio",
                "At most");
    for (auto const& target : targets) {
      auto const work = seconds_.find(target.work);
      auto const floor = seconds_.find(target.floor);
      if (work == seconds_.end() || floor == seconds_.end()) continue;
      double const ratio = work->second / floor->second;
      auto const time = [&](double seconds, double items) {
        return Zor::format("%.3g %s", inUnit(seconds / items, target.unit), target.unit);
      };
      std::printf("%-22s %10s %-22s %10s %8.1f %8.0f%s\n", target.work,
                  time(work->second, target.workItems).charPtr(), target.floor,
                  time(floor->second, target.floorItems).charPtr(), ratio, target.mostTimes,
                  ratio > target.mostTimes ? "  MISSED" : "");
    }
    if (counters_.contains("buffered")) {
      std::printf("\nUnder a stall, %.0f bytes were left to send, within a capacity of %zu.\n",
                  counters_["buffered"], Zor::NboAttrLog::Link::minOutputCapacity);
    }
    if (counters_.contains("heapGrowth")) {
      std::printf("The hot swaps grew the heap by %.0f bytes.\n", counters_["heapGrowth"]);
    }
  }

  bool failed() const { return failed_; }

private:
  std::map<std::string, double> seconds_;
  std::map<std::string, double> counters_;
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
