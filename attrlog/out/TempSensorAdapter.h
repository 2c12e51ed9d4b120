/*
 * Declares the log adapter of a temperature sensor, which has a single logged attribute and no
 * children. A notification goes through the adapter, and FlowOut holds the attribute's dirty bit.
 */
#pragma once

#include "model/TempSensor.h"
#include "platform/inventory/Adapters.h"

namespace Inventory::PowerSupply {

class ZOR_API TempSensor::ZorNboAttrLogSa : public Zor::NboAttrLog::Adapter<TempSensor> {
public:
  class ZorNboAttrLogSaAdapter_;
  class FlowOut;

  using Adapter::Adapter;

  // The result is an unchecked downcast of the base's pointer.
  Zor::Ptr<FlowOut> flowOut() const;

  virtual void onOffOnPowerLoss();
};

class ZOR_API TempSensor::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<TempSensor> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API TempSensor::ZorNboAttrLogSa::FlowOut final
    : public Zor::NboAttrLog::FlowOutOf<TempSensor> {
public:
  struct ZorDirtyBitSet1 : Zor::NboAttrLog::DirtyBitSet {
    using DirtyBitSet::DirtyBitSet;
    // Takes the dirty state itself, so true marks the attribute as still to be written.
    void zorIsOffOnPowerLossDirtyIs(bool dirty) { dirtyIs<Attr::OffOnPowerLoss>(dirty); }
  };

  using FlowOutOf::FlowOutOf;

  ZorDirtyBitSet1 zorDirtyBitSet1() { return ZorDirtyBitSet1(*this); }
};

} // namespace Inventory::PowerSupply

// The .cpp file holds the one instantiation that this refers to.
extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::TempSensor>;
