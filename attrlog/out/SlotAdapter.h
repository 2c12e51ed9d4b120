/*
 * Binds the attribute-log templates to Slot, the level above PowerSupplyFru. The adapter takes
 * unkeyed change callbacks and manages three single children: two Smbus devices and the fru.
 * FlowOut therefore needs only one dirty flag per attribute, with no per-member records. Including
 * the fru's adapter header also brings in the sensor and fan adapters.
 */
#pragma once

#include "attrlog/out/PowerSupplyFruAdapter.h"
#include "model/Slot.h"

namespace Inventory::PowerSupply {

// Inherits its constructors from the template and declares no data members, so its state lives in
// the base class.
class ZOR_API Slot::ZorNboAttrLogSa : public Zor::NboAttrLog::Adapter<Slot> {
public:
  class ZorNboAttrLogSaAdapter_;
  class FlowOut;

  using Adapter::Adapter;

  Zor::Ptr<FlowOut> flowOut() const;

  // No change callback here takes a key, which matches the absence of serialization handlers for
  // collections.
  virtual void onDeviceBase();
  virtual void onAlternateDeviceBase();
  virtual void onPresent();
  virtual void onPresentInterrupt();
  virtual void onPowerOk();
  virtual void onMinPower();
  virtual void onFru();
  virtual void onInvertFanDirection();
  virtual void onSlotCoolingIndependent();
  virtual void onMidplaneSlotId();

  Zor::Ptr<Smbus::Device::ZorNboAttrLogSa>
  deviceBaseNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<Smbus::Device> const& child,
                                unsigned int number, Zor::Ptr<Zor::NboAttrLog::Out> const&,
                                Zor::PtrInterface* entry);
  Zor::Ptr<Smbus::Device::ZorNboAttrLogSa>
  deviceBaseNboAttrLogAdapterDel(Zor::Ptr<Smbus::Device> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<Smbus::Device::ZorNboAttrLogSa>
  deviceBaseNboAttrLogAdapter(Zor::Ptr<Smbus::Device const> const&) const {
    // Gives the same answer for a device attached as the base, as the alternate or not at all.
    return nullptr;
  }

  // Has the same signature as the DeviceBase version, so calling the wrong one compiles and files
  // the device under the other attribute.
  Zor::Ptr<Smbus::Device::ZorNboAttrLogSa> alternateDeviceBaseNboAttrLogAdapterIs(
      Zor::ReactorFlags flags, Zor::Ptr<Smbus::Device> const& child, unsigned int number,
      Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry);
  Zor::Ptr<Smbus::Device::ZorNboAttrLogSa>
  alternateDeviceBaseNboAttrLogAdapterDel(Zor::Ptr<Smbus::Device> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<Smbus::Device::ZorNboAttrLogSa>
  alternateDeviceBaseNboAttrLogAdapter(Zor::Ptr<Smbus::Device const> const&) const {
    return nullptr;
  }

  Zor::Ptr<PowerSupplyFru::ZorNboAttrLogSa>
  fruNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<PowerSupplyFru> const& child,
                         unsigned int number, Zor::Ptr<Zor::NboAttrLog::Out> const&,
                         Zor::PtrInterface* entry);
  // Returns a pointer to the adapter type, as the attach method does, instead of a bool like the
  // record deletions in other FlowOut classes.
  Zor::Ptr<PowerSupplyFru::ZorNboAttrLogSa>
  fruNboAttrLogAdapterDel(Zor::Ptr<PowerSupplyFru> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<PowerSupplyFru::ZorNboAttrLogSa>
  fruNboAttrLogAdapter(Zor::Ptr<PowerSupplyFru const> const&) const {
    return nullptr;
  }
};

class ZOR_API Slot::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<Slot> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API Slot::ZorNboAttrLogSa::FlowOut final : public Zor::NboAttrLog::FlowOutOf<Slot> {
public:
  // Every setter here passes dirty through without negation, because Slot has no collection and so
  // no HasSynced form.
  struct ZorDirtyBitSet0 : Zor::NboAttrLog::DirtyBitSet {
    using DirtyBitSet::DirtyBitSet;
    void zorIsDeviceBaseDirtyIs(bool dirty) { dirtyIs<Attr::DeviceBase>(dirty); }
    void zorIsAlternateDeviceBaseDirtyIs(bool dirty) { dirtyIs<Attr::AlternateDeviceBase>(dirty); }
    void zorIsPresentDirtyIs(bool dirty) { dirtyIs<Attr::Present>(dirty); }
    void zorIsPresentInterruptDirtyIs(bool dirty) { dirtyIs<Attr::PresentInterrupt>(dirty); }
    void zorIsPowerOkDirtyIs(bool dirty) { dirtyIs<Attr::PowerOk>(dirty); }
    void zorIsMinPowerDirtyIs(bool dirty) { dirtyIs<Attr::MinPower>(dirty); }
    // Covers the Fru attribute of the slot; the fru's own attributes have separate flags in the
    // FlowOut of PowerSupplyFru.
    void zorIsFruDirtyIs(bool dirty) { dirtyIs<Attr::Fru>(dirty); }
    void zorIsInvertFanDirectionDirtyIs(bool dirty) { dirtyIs<Attr::InvertFanDirection>(dirty); }
    void zorIsSlotCoolingIndependentDirtyIs(bool dirty) {
      dirtyIs<Attr::SlotCoolingIndependent>(dirty);
    }
    void zorIsMidplaneSlotIdDirtyIs(bool dirty) { dirtyIs<Attr::MidplaneSlotId>(dirty); }
  };

  using FlowOutOf::FlowOutOf;

  // The new bit set is constructed from this FlowOut, so a caller needs the FlowOut first, through
  // the adapter's flowOut().
  ZorDirtyBitSet0 zorDirtyBitSet0() { return ZorDirtyBitSet0(*this); }
};

} // namespace Inventory::PowerSupply

// Keeps including files from generating the adapter again; SlotAdapter.cpp holds the one explicit
// instantiation they link against.
extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::Slot>;
