/*
 * Feeds changes of a slot directory into an attribute log. The on-handlers turn a notification
 * into a zorChanged call tagged with the attribute, the serialize handlers write one entry or a
 * whole collection through shared templates, and the child adapter calls tie a slot's adapter to
 * this one. FlowOut holds a dirty record by slot id for the slot collection, the one attribute
 * here with records for single members.
 */
#include "attrlog/out/SlotDirAdapter.h"

// The header declares this instantiation extern, so the other units that include it rely on this
// one for the template's code.
template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::SlotDir>;

namespace Inventory::PowerSupply {

using namespace Zor::NboAttrLog;
using Sa = SlotDir::ZorNboAttrLogSa;

// The cast is unchecked, so flowOut_ must hold this class's own FlowOut or be null, which stays
// null. It stands here because the class body only forward-declares FlowOut, and the cast needs
// the full type.
auto Sa::flowOut() const -> Zor::Ptr<FlowOut> { return static_cast<FlowOut*>(flowOut_.get()); }

// Passing the key narrows the change to one slot. The metadata and single-value handlers pass
// none.
void Sa::onPowerSupplySlot(Inventory::SlotId slotId) { zorChanged<Attr::PowerSupplySlot>(slotId); }
void Sa::onSupportedPowerSuppliesMetadata() { zorChanged<Attr::SupportedPowerSuppliesMetadata>(); }
// An index names one queue entry. A change of the queue's metadata comes through the handler
// above, under a tag of its own.
void Sa::onSupportedPowerSupplies(unsigned int index) {
  zorChanged<Attr::SupportedPowerSupplies>(index);
}
void Sa::onOutOfDatePowerSuppliesMetadata() { zorChanged<Attr::OutOfDatePowerSuppliesMetadata>(); }
void Sa::onOutOfDatePowerSupplies(unsigned int index) {
  zorChanged<Attr::OutOfDatePowerSupplies>(index);
}
void Sa::onPowerSupplyVerificationNeeded() { zorChanged<Attr::PowerSupplyVerificationNeeded>(); }
void Sa::onGenerationIdMarker() { zorChanged<Attr::GenerationIdMarker>(); }

// The log's out object is accepted but ignored: this adapter, passed as the parent, takes its
// place in the call.
Zor::Ptr<Slot::ZorNboAttrLogSa>
Sa::powerSupplySlotNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<Slot> const& child,
                                       unsigned int number, Zor::Ptr<Zor::NboAttrLog::Out> const&,
                                       Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::PowerSupplySlot>(*this, flags, child, number, entry);
}
Zor::Ptr<Slot::ZorNboAttrLogSa>
Sa::powerSupplySlotNboAttrLogAdapterDel(Zor::Ptr<Slot> const& child) {
  return childAdapterDel<Attr::PowerSupplySlot>(*this, child);
}
void Sa::zorHandlePowerSupplySlotSerializeSing(Inventory::SlotId slotId,
                                               Zor::Ptr<Slot> const& member) {
  writeMember<Attr::PowerSupplySlot>(*this, slotId, member);
}
bool Sa::zorHandlePowerSupplySlotSerializeColl() {
  return serializeCollection<Attr::PowerSupplySlot>(*this);
}

// A removal takes the same path as a write, told apart by the flag alone, so callers must set it
// correctly.
bool Sa::zorHandleSupportedPowerSuppliesSerializeSing(unsigned int index, Zor::String8 text,
                                                      bool removed) {
  return writeElement<Attr::SupportedPowerSupplies>(*this, index, text, removed);
}
bool Sa::zorHandleSupportedPowerSuppliesSerializeColl() {
  return serializeQueue<Attr::SupportedPowerSupplies>(*this);
}

bool Sa::zorHandleOutOfDatePowerSuppliesSerializeSing(unsigned int index, Zor::String8 text,
                                                      bool removed) {
  return writeElement<Attr::OutOfDatePowerSupplies>(*this, index, text, removed);
}
bool Sa::zorHandleOutOfDatePowerSuppliesSerializeColl() {
  return serializeQueue<Attr::OutOfDatePowerSupplies>(*this);
}

// Unlike zorIsPowerSupplySlotDirtyIs, this hands the record back to the caller.
auto Sa::FlowOut::newZorIsPowerSupplySlotDirty(Inventory::SlotId slotId, bool dirty)
    -> Zor::Ptr<ZorZorIsPowerSupplySlotDirty> {
  return dirtyMembers<Attr::PowerSupplySlot>().newRecord(slotId, dirty);
}
void Sa::FlowOut::zorIsPowerSupplySlotDirtyIs(Inventory::SlotId slotId, bool dirty) {
  dirtyMembers<Attr::PowerSupplySlot>().recordIs(slotId, dirty);
}
bool Sa::FlowOut::zorIsPowerSupplySlotDirtyDel(Inventory::SlotId slotId) {
  return dirtyMembers<Attr::PowerSupplySlot>().recordDel(slotId);
}
// The iterator is taken by reference, so recordDel works on the caller's own iterator and not on a
// copy.
bool Sa::FlowOut::zorIsPowerSupplySlotDirtyDel(
    Zor::NboAttrLog::DirtyMembers<Attr::PowerSupplySlot>::Iterator& at) {
  return dirtyMembers<Attr::PowerSupplySlot>().recordDel(at);
}

} // namespace Inventory::PowerSupply
