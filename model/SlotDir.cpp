#include "model/SlotDir.h"

#include "Zor/attrlog/Out.h"

namespace Inventory::PowerSupply {

SlotDir::SlotDir(Zor::Name name) : EntityOf(std::move(name)) {}

SlotDir::~SlotDir() { Zor::abandonChildren(*this); }

Zor::Ptr<Slot> SlotDir::powerSupplySlotIs(Inventory::SlotId slotId) {
  return Zor::memberIs<Attr::PowerSupplySlot>(*this, slotId);
}
Zor::Ptr<Slot> SlotDir::powerSupplySlotDel(Inventory::SlotId slotId) {
  return Zor::removeMember<Attr::PowerSupplySlot>(*this, slotId);
}
Zor::Ptr<Slot> SlotDir::powerSupplySlotDel(PowerSupplySlotMap::Iterator& at) {
  return Zor::removeMember<Attr::PowerSupplySlot>(*this, at);
}
void SlotDir::powerSupplySlotDelAll() { Zor::removeMembers<Attr::PowerSupplySlot>(*this); }
void SlotDir::powerSupplySlotNotify(Inventory::SlotId slotId) {
  Zor::notify<Attr::PowerSupplySlot>(*this, slotId);
}
Zor::Ptr<Slot> SlotDir::newPowerSupplySlot(Inventory::SlotId slotId) {
  return Zor::newChild<Attr::PowerSupplySlot>(*this, slotId);
}

SlotDir::SupportedPowerSuppliesMetadata SlotDir::supportedPowerSuppliesMetadata() const {
  return Attr::SupportedPowerSuppliesMetadata::get(*this);
}
void SlotDir::supportedPowerSuppliesMetadataIs(SupportedPowerSuppliesMetadata const& metadata) {
  Zor::assignMetadata<Attr::SupportedPowerSuppliesMetadata>(*this, metadata);
}
Zor::String8 SlotDir::supportedPowerSupplies(unsigned int index) const {
  return Zor::valueAt<Attr::SupportedPowerSupplies>(*this, index);
}
void SlotDir::supportedPowerSuppliesIs(unsigned int index, Zor::String8 value) {
  Zor::assignElement<Attr::SupportedPowerSupplies>(*this, index, value);
}
void SlotDir::supportedPowerSuppliesEnq(Zor::String8 value) {
  Zor::enqueue<Attr::SupportedPowerSupplies>(*this, value);
}
Zor::String8 SlotDir::supportedPowerSuppliesDeq() {
  return Zor::dequeue<Attr::SupportedPowerSupplies>(*this);
}
Zor::String8 SlotDir::supportedPowerSuppliesDel(unsigned int index) {
  return Zor::removeElement<Attr::SupportedPowerSupplies>(*this, index);
}
Zor::String8 SlotDir::supportedPowerSuppliesDel(SupportedPowerSuppliesQueue::Iterator& at) {
  return Zor::removeElement<Attr::SupportedPowerSupplies>(*this, at);
}
void SlotDir::supportedPowerSuppliesDelAll() {
  Zor::removeElements<Attr::SupportedPowerSupplies>(*this);
}
void SlotDir::supportedPowerSuppliesNotify(unsigned int index) {
  Zor::notify<Attr::SupportedPowerSupplies>(*this, index);
}
Zor::Ptr<SlotDir::ZorSupportedPowerSupplies>
SlotDir::newSupportedPowerSupplies(unsigned int index, Zor::String8 value) {
  return Zor::newElement<Attr::SupportedPowerSupplies>(*this, index, value);
}

SlotDir::OutOfDatePowerSuppliesMetadata SlotDir::outOfDatePowerSuppliesMetadata() const {
  return Attr::OutOfDatePowerSuppliesMetadata::get(*this);
}
void SlotDir::outOfDatePowerSuppliesMetadataIs(OutOfDatePowerSuppliesMetadata const& metadata) {
  Zor::assignMetadata<Attr::OutOfDatePowerSuppliesMetadata>(*this, metadata);
}
Zor::String8 SlotDir::outOfDatePowerSupplies(unsigned int index) const {
  return Zor::valueAt<Attr::OutOfDatePowerSupplies>(*this, index);
}
void SlotDir::outOfDatePowerSuppliesIs(unsigned int index, Zor::String8 value) {
  Zor::assignElement<Attr::OutOfDatePowerSupplies>(*this, index, value);
}
void SlotDir::outOfDatePowerSuppliesEnq(Zor::String8 value) {
  Zor::enqueue<Attr::OutOfDatePowerSupplies>(*this, value);
}
Zor::String8 SlotDir::outOfDatePowerSuppliesDeq() {
  return Zor::dequeue<Attr::OutOfDatePowerSupplies>(*this);
}
Zor::String8 SlotDir::outOfDatePowerSuppliesDel(unsigned int index) {
  return Zor::removeElement<Attr::OutOfDatePowerSupplies>(*this, index);
}
Zor::String8 SlotDir::outOfDatePowerSuppliesDel(OutOfDatePowerSuppliesQueue::Iterator& at) {
  return Zor::removeElement<Attr::OutOfDatePowerSupplies>(*this, at);
}
void SlotDir::outOfDatePowerSuppliesDelAll() {
  Zor::removeElements<Attr::OutOfDatePowerSupplies>(*this);
}
void SlotDir::outOfDatePowerSuppliesNotify(unsigned int index) {
  Zor::notify<Attr::OutOfDatePowerSupplies>(*this, index);
}
Zor::Ptr<SlotDir::ZorOutOfDatePowerSupplies>
SlotDir::newOutOfDatePowerSupplies(unsigned int index, Zor::String8 value) {
  return Zor::newElement<Attr::OutOfDatePowerSupplies>(*this, index, value);
}

void SlotDir::powerSupplyVerificationNeededIs(bool powerSupplyVerificationNeeded) {
  Zor::assign<Attr::PowerSupplyVerificationNeeded>(*this, powerSupplyVerificationNeeded);
}
void SlotDir::generationIdMarkerIs(Fru::GenerationId generationIdMarker) {
  Zor::assign<Attr::GenerationIdMarker>(*this, generationIdMarker);
}
Fru::GenerationId SlotDir::generationIdMarkerInc(Fru::GenerationId delta) {
  return Zor::increment<Attr::GenerationIdMarker>(*this, delta);
}

Zor::Ptr<SlotDir> slotDirFactory(Zor::Name name) { return Zor::make<SlotDir>(std::move(name)); }

Zor::Ptr<Zor::NboAttrLog::Out> const&
operator<<(Zor::Ptr<Zor::NboAttrLog::Out> const& out,
           SlotDir::SupportedPowerSuppliesMetadata const& metadata) {
  return out << metadata.firstIndex() << metadata.nextIndex();
}
Zor::Ptr<Zor::NboAttrLog::Out> const&
operator<<(Zor::Ptr<Zor::NboAttrLog::Out> const& out,
           SlotDir::OutOfDatePowerSuppliesMetadata const& metadata) {
  return out << metadata.firstIndex() << metadata.nextIndex();
}

} // namespace Inventory::PowerSupply
