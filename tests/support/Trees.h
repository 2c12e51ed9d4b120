#pragma once

// Trees in which every logged attribute has a value other than its default.

#include <Wattbay.h>

namespace test {

namespace ps = Inventory::PowerSupply;
using Inventory::SlotId;
using Zor::Ptr;

/// Different seeds give different values, under the same keys.
void populate(ps::PowerSupplyFru& fru, unsigned int seed);
/// The supply's deviceBase is the slot's own device.
void populate(ps::Slot& slot, Ptr<Inventory::Gpo> const& powerOk, unsigned int seed);

/// Its slots are numbered from 1, and share one powerOk.
Ptr<ps::SlotDir> populatedSlotDir(unsigned int slots = 2, Zor::Name name = "psu");
Ptr<ps::FixedDir> populatedFixedDir(unsigned int supplies = 2, Zor::Name name = "fixed");

/// A text in which a piece that is lost, repeated or moved shows.
Zor::String8 textOfSize(std::size_t size, unsigned int seed = 0);

} // namespace test
