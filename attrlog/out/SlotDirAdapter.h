/*
 * Declares how a slot directory is written to an attribute log. The adapter receives the model's
 * notifications and serialize requests, a reactor class reuses its base unchanged, and FlowOut
 * tracks what is still dirty: bits for whole attributes, and records by slot id for single slots.
 * The slot collection appears in both, so its bit and its records have to be read together.
 */
#pragma once

#include "attrlog/out/SlotAdapter.h"
#include "model/SlotDir.h"

namespace Inventory::PowerSupply {

// The handlers are virtual, so a subclass can step in before a change is logged. One that does not
// call the base handler keeps that change from reaching zorChanged.
class ZOR_API SlotDir::ZorNboAttrLogSa : public Zor::NboAttrLog::Adapter<SlotDir> {
public:
  // Both nested classes are only declared here and defined below, since their bases are separate
  // templates over SlotDir.
  class ZorNboAttrLogSaAdapter_;
  class FlowOut;

  using Adapter::Adapter;

  Zor::Ptr<FlowOut> flowOut() const;

  virtual void onPowerSupplySlot(Inventory::SlotId slotId);
  virtual void onSupportedPowerSuppliesMetadata();
  virtual void onSupportedPowerSupplies(unsigned int index);
  virtual void onOutOfDatePowerSuppliesMetadata();
  virtual void onOutOfDatePowerSupplies(unsigned int index);
  virtual void onPowerSupplyVerificationNeeded();
  virtual void onGenerationIdMarker();

  Zor::Ptr<Slot::ZorNboAttrLogSa>
  powerSupplySlotNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<Slot> const& child,
                                     unsigned int number, Zor::Ptr<Zor::NboAttrLog::Out> const&,
                                     Zor::PtrInterface* entry);
  // Takes the child alone, without the slot number that the matching Is call needs.
  Zor::Ptr<Slot::ZorNboAttrLogSa> powerSupplySlotNboAttrLogAdapterDel(Zor::Ptr<Slot> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<Slot::ZorNboAttrLogSa>
  powerSupplySlotNboAttrLogAdapter(Zor::Ptr<Slot const> const&) const {
    // Null here does not mean that the child has no adapter, so callers must not use it as a test
    // for one.
    return nullptr;
  }
  // Returns nothing, while the queue counterparts below pass on the bool of writeElement.
  void zorHandlePowerSupplySlotSerializeSing(Inventory::SlotId slotId,
                                             Zor::Ptr<Slot> const& member);
  bool zorHandlePowerSupplySlotSerializeColl();

  bool zorHandleSupportedPowerSuppliesSerializeSing(unsigned int index, Zor::String8 text,
                                                    bool removed);
  bool zorHandleSupportedPowerSuppliesSerializeColl();

  bool zorHandleOutOfDatePowerSuppliesSerializeSing(unsigned int index, Zor::String8 text,
                                                    bool removed);
  bool zorHandleOutOfDatePowerSuppliesSerializeColl();
};

class ZOR_API SlotDir::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<SlotDir> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API SlotDir::ZorNboAttrLogSa::FlowOut final : public Zor::NboAttrLog::FlowOutOf<SlotDir> {
public:
  // Gives the dirty bits one named setter for each attribute, so callers need not spell out the
  // attribute tags.
  struct ZorDirtyBitSet0 : Zor::NboAttrLog::DirtyBitSet {
    using DirtyBitSet::DirtyBitSet;
    // The sense is inverted, unlike the other setters: synced true clears the dirty bit, and
    // synced false sets it.
    void zorPowerSupplySlotHasSyncedIs(bool synced) { dirtyIs<Attr::PowerSupplySlot>(!synced); }
    void zorIsSupportedPowerSuppliesMetadataDirtyIs(bool dirty) {
      dirtyIs<Attr::SupportedPowerSuppliesMetadata>(dirty);
    }
    void zorIsSupportedPowerSuppliesDirtyIs(bool dirty) {
      dirtyIs<Attr::SupportedPowerSupplies>(dirty);
    }
    void zorIsOutOfDatePowerSuppliesMetadataDirtyIs(bool dirty) {
      dirtyIs<Attr::OutOfDatePowerSuppliesMetadata>(dirty);
    }
    void zorIsOutOfDatePowerSuppliesDirtyIs(bool dirty) {
      dirtyIs<Attr::OutOfDatePowerSupplies>(dirty);
    }
    void zorIsPowerSupplyVerificationNeededDirtyIs(bool dirty) {
      dirtyIs<Attr::PowerSupplyVerificationNeeded>(dirty);
    }
    void zorIsGenerationIdMarkerDirtyIs(bool dirty) { dirtyIs<Attr::GenerationIdMarker>(dirty); }
  };

  using FlowOutOf::FlowOutOf;

  // Returned by value: each call builds a new object from this flow-out.
  ZorDirtyBitSet0 zorDirtyBitSet0() { return ZorDirtyBitSet0(*this); }

  using ZorZorIsPowerSupplySlotDirty = Zor::NboAttrLog::DirtyMember<Inventory::SlotId>;
  Zor::Ptr<ZorZorIsPowerSupplySlotDirty> newZorIsPowerSupplySlotDirty(Inventory::SlotId slotId,
                                                                      bool dirty);
  void zorIsPowerSupplySlotDirtyIs(Inventory::SlotId slotId, bool dirty);
  // Deletes by key. The overload below deletes at an iterator, for a caller that is already
  // walking the records.
  bool zorIsPowerSupplySlotDirtyDel(Inventory::SlotId slotId);
  bool
  zorIsPowerSupplySlotDirtyDel(Zor::NboAttrLog::DirtyMembers<Attr::PowerSupplySlot>::Iterator& at);
};

} // namespace Inventory::PowerSupply

// Keeps units that include this header from instantiating the adapter themselves. The matching
// definition is in the .cpp file, and leaving it out would break the link.
extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::SlotDir>;
