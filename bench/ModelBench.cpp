/*
 * Measures the model without a link: notifying observers of a change, beside the bare loop as its
 * floor, and the operations of a queue. Registration runs before main, and each queue operation is
 * a small function that overQueue applies to index after index.
 */
#include "bench/Floor.h"
#include "bench/Heap.h"

namespace bench {
namespace {

// Works for either kind of fan, as both have managedIs. Flipping makes each write differ from the
// last, since an equal value would notify nobody.
void toggle(benchmark::State& state, auto& fan) {
  loop(state, 0, [&fan, value = false]() mutable { fan.managedIs(value = !value); });
}

void bareLoop(benchmark::State& state) {
  BareFan fan(state.range());
  toggle(state, fan);
}
BENCHMARK(bareLoop)->Arg(1)->Arg(4)->Arg(8);

void managedIs(benchmark::State& state) {
  auto const fan = Zor::make<ps::Fan>(ps::FanId(1));
  std::vector<Zor::Ptr<FanReactor>> reactors(state.range());
  for (auto& reactor : reactors) reactor = Zor::make<FanReactor>(fan);
  toggle(state, *fan);
  // Proves that the reactors were really called: the last one must have heard one change per
  // iteration. The sizes are at least 1, so back() is valid.
  require(state, reactors.back()->heard == std::size_t(state.iterations()), "changes went unheard");
}
BENCHMARK(managedIs)->Arg(1)->Arg(4)->Arg(8);

/// Times `step(dir, index)` for each index of a queue that starts full, or empty.
void overQueue(benchmark::State& state, bool full, void (*step)(ps::SlotDir&, unsigned int)) {
  auto const size = static_cast<unsigned int>(state.range());
  Zor::Ptr<ps::SlotDir> dir;
  for (auto _ : state) {
    state.PauseTiming();
    // Steps may use up the queue, so each iteration gets a new directory. Replacing the old one is
    // untimed.
    dir = ps::slotDirFactory("psu");
    tidyHeap();
    Zor::String8 const text = "PWR-500";
    for (unsigned int count = 0; full && count < size; ++count)
      dir->supportedPowerSuppliesEnq(text);
    state.ResumeTiming();
    // One iteration covers all size steps, so the reported time is that of the whole run.
    for (unsigned int index = 0; index < size; ++index) step(*dir, index);
  }
}

/// The same with thread-safe pointers, which a process with threads sets.
void overQueueThreadSafe(benchmark::State& state, bool full,
                         void (*step)(ps::SlotDir&, unsigned int)) {
  // Set before any directory is made and reset afterwards, so the other benchmarks run without it.
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  overQueue(state, full, step);
  Zor::VFPtrInterface::enableThreadSafePointers = false;
}

// At namespace scope because the steps are plain function pointers, whose lambdas cannot capture.
Zor::String8 const model = "PWR-1100";

bool const registered = [] {
  auto const add = [](char const* name, bool full, void (*step)(ps::SlotDir&, unsigned int)) {
    benchmark::RegisterBenchmark(name, overQueue, full, step)
        ->Arg(10'000)
        ->Arg(100'000)
        ->Unit(benchmark::kMicrosecond);
  };
  add("queueAppend", false, [](auto& dir, auto) { dir.supportedPowerSuppliesEnq(model); });
  add("queueDequeue", true, [](auto& dir, auto) { dir.supportedPowerSuppliesDeq(); });
  // The complement of 0 is the largest unsigned value, so the lookups start there and count down,
  // far from the low indexes that queueRead uses.
  add("queueMiss", true, [](auto& dir, auto index) { dir.supportedPowerSupplies(~index); });
  add("queueRead", true, [](auto& dir, auto index) { dir.supportedPowerSupplies(index); });
  add("queueSet", true, [](auto& dir, auto index) { dir.supportedPowerSuppliesIs(index, model); });
  // Removes odd indexes, leaving gaps. With 10,000 entries, index 4,999 gives 9,999, and from
  // 5,000 on the index lies beyond the range that queueRead covers.
  add("queueRemove", true,
      [](auto& dir, auto index) { dir.supportedPowerSuppliesDel(2 * index + 1); });
  benchmark::RegisterBenchmark(
      "queueReadThreadSafe", overQueueThreadSafe, true,
      [](ps::SlotDir& dir, unsigned int index) { dir.supportedPowerSupplies(index); })
      ->Arg(10'000)
      ->Arg(100'000)
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

} // namespace
} // namespace bench
