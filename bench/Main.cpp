// Runs the benchmarks, and ends with the figures of the README's table: each time in the table's
// unit, beside its floor, and their ratio. A ratio depends on the machine and its load, so a miss
// is shown but does not fail the program. A broken bound on memory does, and so does a ratio of a
// bounded figure beyond twice its limit.

#include "bench/Floor.h"
#include "tests/support/Links.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// A figure of the README's table. Each time is given for one of `items`, in `unit`.
struct Target {
  char const* work;
  char const* floor;
  double mostTimes;
  char const* unit = "ns";
  double workItems = 1;
  double floorItems = 1;
  /// Whether a ratio beyond twice the limit fails the program. That is for a cost that must not
  /// grow with the size at all: if it walks what it should not, its ratio is that of the sizes,
  /// far beyond what the load of a machine makes of a ratio near 1.
  bool bounded = false;
};

constexpr Target bounded(char const* work, char const* floor) {
  return {work, floor, 2, "us", 1, 1, true};
}

constexpr Target targets[] = {
    {"managedIs/1", "bareLoop/1", 3},
    {"managedIs/4", "bareLoop/4", 3},
    {"queueAppend/100000", "queueAppend/10000", 15, "ns", 100'000, 10'000},
    {"queueDequeue/100000", "queueDequeue/10000", 15, "ns", 100'000, 10'000},
    {"queueMiss/100000", "queueMiss/10000", 15, "ns", 100'000, 10'000},
    {"queueRead/100000", "queueRead/10000", 15, "ns", 100'000, 10'000},
    {"queueSet/100000", "queueSet/10000", 15, "ns", 100'000, 10'000},
    {"queueRemove/100000", "queueRemove/10000", 15, "ns", 100'000, 10'000},
    {"queueReadThreadSafe/100000", "queueReadThreadSafe/10000", 15, "ns", 100'000, 10'000, true},
    {"opSetAndGet", "bareLoop/1", 10},
    {"linkSocket/real_time", "bareSocket/real_time", 6, "ns", bench::changesInABatch,
     bench::changesInABatch},
    {"mountSlots/1024", "mountSlots/64", 20, "ms"},
    {"resyncSlots/1024", "resyncSlots/64", 20, "ms"},
    {"mountQueue/100000", "mountQueue/10000", 15, "ms"},
    {"resyncQueue/100000", "resyncQueue/10000", 15, "ms"},
    {"drainQueue/100000", "drainQueue/10000", 15, "ms"},
    bounded("putBackAdapter/1024", "putBackAdapter/64"),
    bounded("moveAdapter/1024", "moveAdapter/64"),
    bounded("unmountRoot/1024", "unmountRoot/64"),
    bounded("hotSwapBesideOff/1024", "hotSwapBesideOff/64"),
    bounded("putBackBesideLent/1024", "putBackBesideLent/64"),
    bounded("unmountBesideLent/1024", "unmountBesideLent/64"),
    bounded("putBackAfter/8192", "putBackAfter/0"),
    bounded("mountRecord/100000", "mountRecord/2000"),
    bounded("tinyRoot/100000", "tinyRoot/2000"),
    bounded("unknownReferent/100000", "unknownReferent/2000"),
    bounded("catchUp/1024", "catchUp/128"),
    bounded("deathBesideDead/32000", "deathBesideDead/2000"),
    bounded("collidingRoots/16000", "collidingRoots/1000"),
    bounded("collidingRoots/16000", "peersRoots/16000"),
    bounded("collidingNames/8000", "collidingNames/250"),
    bounded("collidingNames/8000", "peersNames/8000"),
    bounded("putBackBesideSharedReferent/1024", "putBackBesideSharedReferent/32"),
    bounded("putBackBesideRoots/1024", "putBackBesideRoots/1"),
    bounded("mountBesideRoots/1024", "mountBesideRoots/1"),
    bounded("fanBesideLinks/1024", "fanBesideLinks/1"),
    bounded("waitingRootBesideRoots/16", "waitingRootBesideRoots/1"),
    bounded("orphanRoot/16000", "orphanRoot/1000"),
    bounded("unknownRelease/16000", "unknownRelease/1000"),
};

/// Seconds in the unit of a figure.
double inUnit(double seconds, char const* unit) {
  std::string_view const name = unit;
  return seconds * (name == "ms" ? 1e3 : name == "us" ? 1e6 : 1e9);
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
    auto const seconds = fastest.real_accumulated_time / fastest.iterations;
    seconds_[fastest.benchmark_name()] = seconds;
    // A benchmark of fixed iterations and manual time is also known by its name and arguments.
    if (fastest.run_name.time_type == "manual_time") {
      auto const& name = fastest.run_name;
      seconds_[name.function_name + (name.args.empty() ? "" : "/" + name.args)] = seconds;
    }
    for (auto const& [name, counter] : fastest.counters) counters_[name] = counter.value;
    ConsoleReporter::ReportRuns({fastest});
  }

  // The times are those of the README's table: for one change across the socket, and for one
  // element of a queue operation. The ratio is of whole runs, so a cost that grows with the size
  // shows.
  void Finalize() override {
    std::printf("\n%-34s %10s %-34s %10s %8s %8s\n", "Work", "Time", "Floor", "Time", "Ratio",
                "At most");
    for (auto const& target : targets) {
      auto const work = seconds_.find(target.work);
      auto const floor = seconds_.find(target.floor);
      if (work == seconds_.end() || floor == seconds_.end()) continue;
      double const ratio = work->second / floor->second;
      auto const time = [&](double seconds, double items) {
        auto const value = inUnit(seconds / items, target.unit);
        return Zor::format(value < 1000 ? "%.3g %s" : "%.0f %s", value, target.unit);
      };
      bool const failed = target.bounded && ratio > 2 * target.mostTimes;
      std::printf("%-34s %10s %-34s %10s %8.1f %8.0f%s\n", target.work,
                  time(work->second, target.workItems).charPtr(), target.floor,
                  time(floor->second, target.floorItems).charPtr(), ratio, target.mostTimes,
                  failed                     ? "  FAILED"
                  : ratio > target.mostTimes ? "  MISSED"
                                             : "");
      if (failed) overBound_.push_back(target.work);
    }
    for (auto const* work : overBound_) {
      std::printf("%s is over twice its limit, which fails the run.\n", work);
    }
    if (counters_.contains("buffered")) {
      std::printf("\nUnder a stall, %.0f bytes were left to send, within a capacity of %zu.\n",
                  counters_["buffered"], Zor::NboAttrLog::Link::minOutputCapacity);
    }
    if (counters_.contains("heapGrowth")) {
      std::printf("The hot swaps grew the heap by %.0f bytes.\n", counters_["heapGrowth"]);
    }
    if (counters_.contains("heapLeftAfterPeak")) {
      std::printf("A link that carried 8 roots of 1,024 slots and unmounted them holds %.0f bytes "
                  "more than a fresh one.\n",
                  counters_["heapLeftAfterPeak"]);
    }
  }

  bool failed() const { return failed_ || !overBound_.empty(); }

private:
  std::map<std::string, double> seconds_;
  std::map<std::string, double> counters_;
  std::vector<char const*> overBound_;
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

  // The benchmarks check both ends of a connection once, when they are done, not at every step.
  test::Connection::checksEndsAtFirst = false;
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed();
}
