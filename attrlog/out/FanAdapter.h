/*
 * Binds the generic attribute-log adapter, reactor and flow-out templates to Fan. Change callbacks
 * enter through the adapter, which also manages the adapter of the physical-properties child.
 * Dirty flags are set by attribute through FlowOut, which flowOut() returns under its concrete
 * type.
 */
#pragma once

#include "model/Fan.h"
#include "platform/inventory/Adapters.h"

namespace Inventory::PowerSupply {

class ZOR_API Fan::ZorNboAttrLogSa : public Zor::NboAttrLog::Adapter<Fan> {
public:
  class ZorNboAttrLogSaAdapter_;
  class FlowOut;

  using Adapter::Adapter;

  Zor::Ptr<FlowOut> flowOut() const;

  virtual void onPhysicalProperties();
  virtual void onManaged();
  virtual void onOffOnPowerLoss();

  Zor::Ptr<FanPhysicalProperties::ZorNboAttrLogSa> physicalPropertiesNboAttrLogAdapterIs(
      Zor::ReactorFlags flags, Zor::Ptr<FanPhysicalProperties> const& child, unsigned int number,
      Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry);
  Zor::Ptr<FanPhysicalProperties::ZorNboAttrLogSa>
  physicalPropertiesNboAttrLogAdapterDel(Zor::Ptr<FanPhysicalProperties> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<FanPhysicalProperties::ZorNboAttrLogSa>
  physicalPropertiesNboAttrLogAdapter(Zor::Ptr<FanPhysicalProperties const> const&) const {
    // Null is no sign that the child lacks an adapter, so it can't serve as an existence test.
    return nullptr;
  }
};

class ZOR_API Fan::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<Fan> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API Fan::ZorNboAttrLogSa::FlowOut final : public Zor::NboAttrLog::FlowOutOf<Fan> {
public:
  struct ZorDirtyBitSet0 : Zor::NboAttrLog::DirtyBitSet {
    using DirtyBitSet::DirtyBitSet;
    void zorIsPhysicalPropertiesDirtyIs(bool dirty) { dirtyIs<Attr::PhysicalProperties>(dirty); }
    void zorIsManagedDirtyIs(bool dirty) { dirtyIs<Attr::Managed>(dirty); }
    void zorIsOffOnPowerLossDirtyIs(bool dirty) { dirtyIs<Attr::OffOnPowerLoss>(dirty); }
  };

  using FlowOutOf::FlowOutOf;

  ZorDirtyBitSet0 zorDirtyBitSet0() { return ZorDirtyBitSet0(*this); }
};

} // namespace Inventory::PowerSupply

// Suppresses implicit instantiation in files that include this header. It pairs with the explicit
// instantiation in FanAdapter.cpp, and dropping that one can leave undefined symbols at link time.
extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::Fan>;
