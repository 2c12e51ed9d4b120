/*
 * Routes FixedDir changes, child adapters, serialization and dirty records to shared templates.
 * PowerSupplyFixed is a collection keyed by slot id, so its calls carry a key, while
 * GenerationIdMarker is reported without one.
 */
#include "attrlog/out/FixedDirAdapter.h"

template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::FixedDir>;

namespace Inventory::PowerSupply {

using namespace Zor::NboAttrLog;
using Sa = FixedDir::ZorNboAttrLogSa;

auto Sa::flowOut() const -> Zor::Ptr<FlowOut> { return static_cast<FlowOut*>(flowOut_.get()); }

// The key tells which member changed; for slot 2 the call is zorChanged with the PowerSupplyFixed
// tag and 2.
void Sa::onPowerSupplyFixed(Inventory::SlotId slotId) {
  zorChanged<Attr::PowerSupplyFixed>(slotId);
}
void Sa::onGenerationIdMarker() { zorChanged<Attr::GenerationIdMarker>(); }

// The Out argument is unnamed and goes no further; the helper gets the other four plus this
// adapter.
Zor::Ptr<PowerSupplyFixed::ZorNboAttrLogSa> Sa::powerSupplyFixedNboAttrLogAdapterIs(
    Zor::ReactorFlags flags, Zor::Ptr<PowerSupplyFixed> const& child, unsigned int number,
    Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::PowerSupplyFixed>(*this, flags, child, number, entry);
}
Zor::Ptr<PowerSupplyFixed::ZorNboAttrLogSa>
Sa::powerSupplyFixedNboAttrLogAdapterDel(Zor::Ptr<PowerSupplyFixed> const& child) {
  return childAdapterDel<Attr::PowerSupplyFixed>(*this, child);
}
void Sa::zorHandlePowerSupplyFixedSerializeSing(Inventory::SlotId slotId,
                                                Zor::Ptr<PowerSupplyFixed> const& member) {
  writeMember<Attr::PowerSupplyFixed>(*this, slotId, member);
}
// Takes no slot id because it covers the collection as a whole; the helper's bool is returned
// unchanged.
bool Sa::zorHandlePowerSupplyFixedSerializeColl() {
  return serializeCollection<Attr::PowerSupplyFixed>(*this);
}

// Unlike zorIsPowerSupplyFixedDirtyIs, this hands the new record back to the caller.
auto Sa::FlowOut::newZorIsPowerSupplyFixedDirty(Inventory::SlotId slotId, bool dirty)
    -> Zor::Ptr<ZorZorIsPowerSupplyFixedDirty> {
  return dirtyMembers<Attr::PowerSupplyFixed>().newRecord(slotId, dirty);
}
void Sa::FlowOut::zorIsPowerSupplyFixedDirtyIs(Inventory::SlotId slotId, bool dirty) {
  dirtyMembers<Attr::PowerSupplyFixed>().recordIs(slotId, dirty);
}
bool Sa::FlowOut::zorIsPowerSupplyFixedDirtyDel(Inventory::SlotId slotId) {
  return dirtyMembers<Attr::PowerSupplyFixed>().recordDel(slotId);
}
// The iterator is a non-const reference, so recordDel works on the caller's own object.
bool Sa::FlowOut::zorIsPowerSupplyFixedDirtyDel(
    Zor::NboAttrLog::DirtyMembers<Attr::PowerSupplyFixed>::Iterator& at) {
  return dirtyMembers<Attr::PowerSupplyFixed>().recordDel(at);
}

} // namespace Inventory::PowerSupply
