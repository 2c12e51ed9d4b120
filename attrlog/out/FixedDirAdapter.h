/*
 * Binds the attribute-log templates to FixedDir, whose PowerSupplyFixed children form a collection
 * keyed by slot id. The adapter takes change callbacks, manages child adapters and serializes
 * members singly or as a whole. FlowOut tracks dirtiness on two levels: one flag per attribute,
 * and for the collection also one record per slot.
 */
#pragma once

#include "attrlog/out/PowerSupplyFixedAdapter.h"
#include "model/FixedDir.h"

namespace Inventory::PowerSupply {

class ZOR_API FixedDir::ZorNboAttrLogSa : public Zor::NboAttrLog::Adapter<FixedDir> {
public:
  class ZorNboAttrLogSaAdapter_;
  class FlowOut;

  using Adapter::Adapter;

  Zor::Ptr<FlowOut> flowOut() const;

  virtual void onPowerSupplyFixed(Inventory::SlotId slotId);
  virtual void onGenerationIdMarker();

  Zor::Ptr<PowerSupplyFixed::ZorNboAttrLogSa> powerSupplyFixedNboAttrLogAdapterIs(
      Zor::ReactorFlags flags, Zor::Ptr<PowerSupplyFixed> const& child, unsigned int number,
      Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry);
  Zor::Ptr<PowerSupplyFixed::ZorNboAttrLogSa>
  powerSupplyFixedNboAttrLogAdapterDel(Zor::Ptr<PowerSupplyFixed> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<PowerSupplyFixed::ZorNboAttrLogSa>
  powerSupplyFixedNboAttrLogAdapter(Zor::Ptr<PowerSupplyFixed const> const&) const {
    // Don't read null as "not attached"; no lookup is made here.
    return nullptr;
  }
  void zorHandlePowerSupplyFixedSerializeSing(Inventory::SlotId slotId,
                                              Zor::Ptr<PowerSupplyFixed> const& member);
  bool zorHandlePowerSupplyFixedSerializeColl();
};

class ZOR_API FixedDir::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<FixedDir> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API FixedDir::ZorNboAttrLogSa::FlowOut final
    : public Zor::NboAttrLog::FlowOutOf<FixedDir> {
public:
  struct ZorDirtyBitSet0 : Zor::NboAttrLog::DirtyBitSet {
    using DirtyBitSet::DirtyBitSet;
    // The argument has the opposite sense to the stored flag: synced true becomes dirtyIs(false),
    // and synced false marks the collection dirty. GenerationIdMarker below passes its value
    // straight through.
    void zorPowerSupplyFixedHasSyncedIs(bool synced) { dirtyIs<Attr::PowerSupplyFixed>(!synced); }
    void zorIsGenerationIdMarkerDirtyIs(bool dirty) { dirtyIs<Attr::GenerationIdMarker>(dirty); }
  };

  using FlowOutOf::FlowOutOf;

  // Builds a new bit-set object from this FlowOut on each call and returns it by value.
  ZorDirtyBitSet0 zorDirtyBitSet0() { return ZorDirtyBitSet0(*this); }

  using ZorZorIsPowerSupplyFixedDirty = Zor::NboAttrLog::DirtyMember<Inventory::SlotId>;
  Zor::Ptr<ZorZorIsPowerSupplyFixedDirty> newZorIsPowerSupplyFixedDirty(Inventory::SlotId slotId,
                                                                        bool dirty);
  // Addresses one slot's record, whereas zorPowerSupplyFixedHasSyncedIs addresses the flag of the
  // whole collection; setting both takes two calls.
  void zorIsPowerSupplyFixedDirtyIs(Inventory::SlotId slotId, bool dirty);
  bool zorIsPowerSupplyFixedDirtyDel(Inventory::SlotId slotId);
  bool zorIsPowerSupplyFixedDirtyDel(
      Zor::NboAttrLog::DirtyMembers<Attr::PowerSupplyFixed>::Iterator& at);
};

} // namespace Inventory::PowerSupply

extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::FixedDir>;
