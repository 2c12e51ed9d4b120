/*
 * Binds the attribute-log templates to PowerSupplyFixed, the simplest case here: two plain
 * attributes, with neither child adapters nor per-member dirty records. Changes arrive at the
 * adapter, and FlowOut exposes one dirty flag for each of the two.
 */
#pragma once

#include "model/PowerSupplyFixed.h"
#include "platform/inventory/Adapters.h"

namespace Inventory::PowerSupply {

class ZOR_API PowerSupplyFixed::ZorNboAttrLogSa
    : public Zor::NboAttrLog::Adapter<PowerSupplyFixed> {
public:
  class ZorNboAttrLogSaAdapter_;
  class FlowOut;

  using Adapter::Adapter;

  Zor::Ptr<FlowOut> flowOut() const;

  virtual void onCapacity();
  virtual void onPowerOk();
};

class ZOR_API PowerSupplyFixed::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<PowerSupplyFixed> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API PowerSupplyFixed::ZorNboAttrLogSa::FlowOut final
    : public Zor::NboAttrLog::FlowOutOf<PowerSupplyFixed> {
public:
  struct ZorDirtyBitSet2 : Zor::NboAttrLog::DirtyBitSet {
    using DirtyBitSet::DirtyBitSet;
    void zorIsCapacityDirtyIs(bool dirty) { dirtyIs<Attr::Capacity>(dirty); }
    void zorIsPowerOkDirtyIs(bool dirty) { dirtyIs<Attr::PowerOk>(dirty); }
  };

  using FlowOutOf::FlowOutOf;

  // The accessor's name ends in 2, while FixedDir's and Fan's end in 0, so code written for one
  // can't call the other unchanged.
  ZorDirtyBitSet2 zorDirtyBitSet2() { return ZorDirtyBitSet2(*this); }
};

} // namespace Inventory::PowerSupply

extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::PowerSupplyFixed>;
