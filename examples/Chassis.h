/*
 * Builds a tree of reactors that follows the tree of entities. The directory's reactor hears of a
 * slot and watches it, the slot's reactor does the same for its supply, and the supply's for its
 * fans, each through watch(). A reactor holds the ones below it, so letting one go lets go of its
 * branch as well. insertSupply() makes changes for them to hear.
 */
#pragma once

// What the examples share: a supply to insert, and reactors that print what they hear.

#include <Wattbay.h>

#include <iostream>
#include <map>

namespace ps = Inventory::PowerSupply;
using Inventory::SlotId;

inline void insertSupply(ps::Slot& slot, char const* serialNum) {
  auto const fru = slot.fruIs(slot.slotId());
  fru->serialNumIs(serialNum);
  fru->capacityIs(Units::Watts(1100));
  fru->deviceBaseIs(slot.deviceBaseIs("pmbus", Hardware::SmbusDeviceId(0x58)));
  fru->fanIs(ps::FanId(1))->managedIs(true);
}

/// A new reactor on the entity; null for null. It listens for as long as it is held.
template <class Reactor, class T>
Zor::Ptr<Reactor> watch(Zor::Ptr<T> const& entity) {
  if (!entity) return nullptr;
  auto reactor = Zor::make<Reactor>();
  reactor->notifierIs(entity);
  reactor->isRegisteredNotifieeIs(true);
  return reactor;
}

inline void report(Zor::Ptr<Zor::Entity> const& entity, auto const&... what) {
  ((std::cout << "  " << entity->fullName() << ": ") << ... << what) << std::endl;
}

struct FanReactor : ps::Fan::Notifiee {
  void onManaged() override { report(notifier(), notifier()->managed() ? "managed" : "unmanaged"); }
};

struct SupplyReactor : ps::PowerSupplyFru::Notifiee {
  void onSerialNum() override { report(notifier(), "serial number ", notifier()->serialNum()); }
  void onCapacity() override { report(notifier(), notifier()->capacity().value(), " W"); }
  void onFan(ps::FanId id) override { fans[id] = watch<FanReactor>(notifier()->fan(id)); }

  std::map<ps::FanId, Zor::Ptr<FanReactor>> fans;
};

struct SlotReactor : ps::Slot::Notifiee {
  void onFru() override {
    // With no supply in the slot, watch() gives null: the old reactor is dropped along with its
    // fans' reactors, and the test below picks "supply removed".
    supply = watch<SupplyReactor>(notifier()->fru());
    report(notifier(), supply ? "supply inserted" : "supply removed");
  }

  Zor::Ptr<SupplyReactor> supply;
};

struct ChassisReactor : ps::SlotDir::Notifiee {
  void onPowerSupplySlot(SlotId id) override {
    slots[id] = watch<SlotReactor>(notifier()->powerSupplySlot(id));
    // A removed slot keeps its key in the map with a null pointer, and that null selects the word
    // printed here.
    report(notifier(), "slot ", id.value(), slots[id] ? " added" : " removed");
  }

  std::map<SlotId, Zor::Ptr<SlotReactor>> slots;
};
