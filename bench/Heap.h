#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench {

/// Counts of the whole process, which replaces operator new to keep them.
std::size_t allocations();
std::size_t liveBytes();

/// Merges the freed blocks, so that a run does not inherit the scattered heap of the one before.
void tidyHeap();

/// Fails the benchmark, and with it the program, unless a bound holds that no timing affects.
void require(benchmark::State& state, bool holds, char const* otherwise);

/// Runs the benchmark's loop, which may allocate that often for each step.
void loop(benchmark::State& state, std::size_t allowedAllocations, auto step) {
  auto const before = allocations();
  for (auto _ : state) step();
  auto const made = allocations() - before;
  state.counters["allocations"] = {double(made), benchmark::Counter::kAvgIterations};
  require(state, made <= allowedAllocations * state.iterations(), "it allocates too often");
}

} // namespace bench
