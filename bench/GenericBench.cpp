/*
 * Measures the generic, attribute-by-id access to the model: setting and getting one value, and
 * walking a collection.
 */
#include "bench/Floor.h"
#include "bench/Heap.h"
#include "tests/support/Trees.h"

namespace bench {
namespace {

using Op = Zor::GenericIf::AttributeOp;

void opSetAndGet(benchmark::State& state) {
  auto const fan = Zor::wrap(Zor::make<ps::Fan>(ps::FanId(1)));
  auto const id = fan->attributeId("managed");
  // Both values are wrapped before the loop, so their allocation is not counted against the step.
  Zor::Ptr<Zor::GenericIf> const values[] = {Zor::wrap(false), Zor::wrap(true)};
  loop(state, 1, [&, value = false]() mutable {
    // The flipped bool is the array index, so successive sets alternate true, false, true.
    fan->attributeOp({id, Op::opSet}, nullptr, values[value = !value]);
    benchmark::DoNotOptimize(fan->attributeOp({id, Op::opGet}, nullptr, nullptr).get());
  });
}
BENCHMARK(opSetAndGet);

// Making the iterator is the one allocation of a walk.
void iterateSlots(benchmark::State& state) {
  auto const dir = Zor::wrap(test::populatedSlotDir(state.range()));
  auto const id = dir->attributeId("powerSupplySlot");
  loop(state, 1, [&] {
    for (auto at = dir->attributeIteratorConst(id); at; ++at) continue;
  });
}
BENCHMARK(iterateSlots)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bench
