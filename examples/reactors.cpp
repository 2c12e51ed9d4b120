// Builds a chassis, and prints what its reactors hear.

#include "Chassis.h"

int main() {
  auto const slots = ps::slotDirFactory("psu");
  // Held until main ends, because the reactors of slots, supplies and fans hang from this one and
  // would go with it.
  auto const reactor = watch<ChassisReactor>(slots);

  std::cout << "Building the chassis\n";
  insertSupply(*slots->powerSupplySlotIs(SlotId(1)), "SN-1");
  auto const slot = slots->powerSupplySlotIs(SlotId(2));
  insertSupply(*slot, "SN-2");

  std::cout << "Setting a fan twice, which is one change\n";
  slot->fru()->fan(ps::FanId(1))->managedIs(false);
  slot->fru()->fan(ps::FanId(1))->managedIs(false);

  std::cout << "Pulling a supply\n";
  // The slot's reactor drops its supply reactor here.
  slot->fruDel();
}
