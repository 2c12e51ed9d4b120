/*
 * Measures a link between an owner's tree and its mirror: writing changes, holding them back under
 * a stall, mounting, resyncing, draining a queue and swapping a supply. Besides the times, the
 * benchmarks check bounds on allocations, buffered output and heap growth, and most compare both
 * trees at the end. The trees must be settled before they are compared, since changes reach the
 * copy only then.
 */
#include "bench/Floor.h"
#include "bench/Heap.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"
#include "tests/support/Trees.h"

#include <optional>

namespace bench {
namespace {

using namespace test;

void writeAtOnce(benchmark::State& state) {
  auto const dir = populatedSlotDir(1);
  auto const fan = firstFan(*dir);
  Link link(options(Link::Role::owner));
  link.mount(dir);
  drain(link);
  // Starts from the fan's current value, so even the first write is a real change. No allocation
  // is allowed.
  loop(state, 0, [&, value = fan->managed()]() mutable {
    for (int count = 0; count < 1000; ++count) fan->managedIs(value = !value);
    // Reports all output as sent, which empties it without a peer.
    link.outputSent(link.output().size());
  });
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(writeAtOnce)->Unit(benchmark::kMicrosecond);

// Nothing settles inside the loop, so the owner's output has to stay bounded while values are
// overwritten again and again.
void changesUnderAStall(benchmark::State& state) {
  auto const dir = populatedSlotDir(64);
  auto const copy = ps::slotDirFactory("psu");
  Connection connection;
  connection.mount(dir, copy);
  connection.settle();
  Zor::String8 const serials[] = {"SN1", "SN2", "SN3"};
  auto const& demuxer = connection.owner.demuxer();

  unsigned int round = 0;
  // A batch is 64 slots times 4 changes, or 256, so 10,000,000 iterations make 39,063 rounds.
  while (state.KeepRunningBatch(64 * 4)) {
    ++round;
    for (auto const& slot : dir->powerSupplySlot()) {
      slot->minPowerIs(Units::Watts(round));
      slot->fru()->serialNumIs(serials[round % 3]);
      slot->fru()->deviationIs("D1", round % 2 == 0);
      slot->fru()->fan(ps::FanId(1))->managedIs(round % 2 == 0);
    }
  }
  // Read before settling, which would send the output.
  auto const buffered = connection.owner.output().size();
  state.counters["buffered"] = buffered;
  state.counters["flowOuts"] = demuxer.flowOutCount();
  require(state, buffered <= Link::minOutputCapacity, "the output is over its capacity");
  // The changes touch a slot, its supply and one fan: 3 entities for each of 64 slots, 192 in all.
  require(state, demuxer.flowOutCount() <= 64 * 3, "there are more flow-outs than entities");
  connection.settle();
  require(state, dump(dir) == dump(copy), "a last value has not arrived");
}
BENCHMARK(changesUnderAStall)->Iterations(10'000'000);

Ptr<ps::SlotDir> withSlots(unsigned int count) { return populatedSlotDir(count); }

// Numbers count down: for 3 the entries are PWR-2, PWR-1, PWR-0.
Ptr<ps::SlotDir> withQueue(unsigned int count) {
  auto dir = ps::slotDirFactory("psu");
  while (count-- > 0) dir->supportedPowerSuppliesEnq(Zor::format("PWR-%u", count));
  return dir;
}

// Selects what is timed: filling an empty copy, connecting to an already filled one, or emptying a
// queue over a live link.
enum class Work { mount, resync, drain };

/// Both ends are timed: the owner's writing and the mirror's applying.
void synchronise(benchmark::State& state, Ptr<ps::SlotDir> (*build)(unsigned int), Work work) {
  Ptr<ps::SlotDir> dir, copy;
  std::optional<Connection> connection;
  auto const connect = [&] {
    connection->mount(dir, copy);
    connection->settle();
  };
  for (auto _ : state) {
    state.PauseTiming();
    // Destroys the previous round's connection while the clock is stopped.
    connection.emplace();
    // Draining empties the queue, so it needs a new tree each round. The other kinds reuse theirs.
    if (!dir || work == Work::drain) dir = build(state.range());
    if (!copy || work != Work::resync) {
      copy = ps::slotDirFactory("psu");
      if (work != Work::mount) connect();
      // Only the first resync round gets here: it fills the copy, then drops that link so the
      // timed one starts anew.
      if (work == Work::resync) connection.emplace();
    }
    tidyHeap();
    state.ResumeTiming();

    if (work != Work::drain) connect();
    // Settles after every 1000 removals. The registered sizes are multiples of 1000, so the last
    // removal is settled too.
    for (std::size_t count = 1; work == Work::drain && count <= std::size_t(state.range());
         ++count) {
      dir->supportedPowerSuppliesDeq();
      if (count % 1000 == 0) connection->settle();
    }
  }
  require(state, dump(dir) == dump(copy), "the mirror differs");
}

// Exists for its initializer, which registers the benchmarks before main runs.
bool const registered = [] {
  auto const add = [](char const* name, auto build, Work work, int few, int many) {
    benchmark::RegisterBenchmark(name, synchronise, build, work)
        ->Arg(few)
        ->Arg(many)
        ->Unit(benchmark::kMillisecond);
  };
  add("mountSlots", withSlots, Work::mount, 64, 1024);
  add("resyncSlots", withSlots, Work::resync, 64, 1024);
  add("mountQueue", withQueue, Work::mount, 10'000, 100'000);
  add("resyncQueue", withQueue, Work::resync, 10'000, 100'000);
  add("drainQueue", withQueue, Work::drain, 10'000, 100'000);
  return true;
}();

// Both ends share this heap, and neither has anything to give back that could hide the other's
// growth.
void hotSwap(benchmark::State& state) {
  auto const dir = populatedSlotDir(1);
  auto const slot = dir->powerSupplySlot(SlotId(1));
  Connection connection;
  connection.mount(dir, ps::slotDirFactory("psu"));
  auto const cycle = [&] {
    populate(*slot->fruIs(SlotId(1)), 1);
    connection.settle();
    slot->fruDel();
    connection.settle();
  };
  // Lets buffers and tables reach their working size before the heap is measured.
  for (int warmUp = 0; warmUp < 3; ++warmUp) cycle();

  auto const before = liveBytes();
  for (auto _ : state) cycle();
  // Subtracts as doubles, because an unsigned difference would wrap if the heap had shrunk.
  auto const growth = double(liveBytes()) - double(before);
  state.counters["heapGrowth"] = growth;
  // The allocator rounds the same blocks differently from one cycle to the next.
  require(state, growth < 1024,
          Zor::format("the heap grew by %.0f bytes, 1024 or more", growth).charPtr());
}
// With 100,000 cycles, a leak of one byte a cycle would already exceed the 1024 allowed.
BENCHMARK(hotSwap)->Iterations(100'000)->Repetitions(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bench
