/*
 * Keeps the built-in supplies in a map by slot id, beside a generation marker. Each mutator passes
 * its Attr entry to a Zor helper, and that entry names the field to change and the handler to
 * call. Plain reads stay in the header.
 */
#include "model/FixedDir.h"

#include "Zor/attr/Values.h"

namespace Inventory::PowerSupply {

FixedDir::FixedDir(Zor::Name name) : EntityOf(std::move(name)) {}

// This has to happen in the destructor's body, while the map of members still exists.
FixedDir::~FixedDir() { Zor::abandonChildren(*this); }

Zor::Ptr<PowerSupplyFixed> FixedDir::powerSupplyFixedIs(Inventory::SlotId slotId) {
  return Zor::memberIs<Attr::PowerSupplyFixed>(*this, slotId);
}
Zor::Ptr<PowerSupplyFixed> FixedDir::powerSupplyFixedDel(Inventory::SlotId slotId) {
  return Zor::removeMember<Attr::PowerSupplyFixed>(*this, slotId);
}
// The iterator comes by non-const reference, so the removal can move the caller's own.
Zor::Ptr<PowerSupplyFixed> FixedDir::powerSupplyFixedDel(PowerSupplyFixedMap::Iterator& at) {
  return Zor::removeMember<Attr::PowerSupplyFixed>(*this, at);
}
void FixedDir::powerSupplyFixedDelAll() { Zor::removeMembers<Attr::PowerSupplyFixed>(*this); }
void FixedDir::powerSupplyFixedNotify(Inventory::SlotId slotId) {
  Zor::notify<Attr::PowerSupplyFixed>(*this, slotId);
}
Zor::Ptr<PowerSupplyFixed> FixedDir::newPowerSupplyFixed(Inventory::SlotId slotId) {
  return Zor::newChild<Attr::PowerSupplyFixed>(*this, slotId);
}

void FixedDir::generationIdMarkerIs(Fru::GenerationId generationIdMarker) {
  Zor::assign<Attr::GenerationIdMarker>(*this, generationIdMarker);
}
Fru::GenerationId FixedDir::generationIdMarkerInc(Fru::GenerationId delta) {
  return Zor::increment<Attr::GenerationIdMarker>(*this, delta);
}

Zor::Ptr<FixedDir> fixedDirFactory(Zor::Name name) { return Zor::make<FixedDir>(std::move(name)); }

} // namespace Inventory::PowerSupply
