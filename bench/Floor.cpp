/*
 * Builds the observers of the bare fan and finds the fan that the benchmarks change.
 */
#include "bench/Floor.h"

namespace bench {
namespace {

struct CountingObserver : Observer {
  void onManaged() override { ++heard; }
};

} // namespace

BareFan::BareFan(std::size_t observerCount) : observers(observerCount) {
  for (auto& observer : observers) observer = std::make_unique<CountingObserver>();
}

// The Is calls name slot, supply and fan by number 1.
Zor::Ptr<ps::Fan> firstFan(ps::SlotDir& dir) {
  Inventory::SlotId const first(1);
  return dir.powerSupplySlotIs(first)->fruIs(first)->fanIs(ps::FanId(1));
}

} // namespace bench
