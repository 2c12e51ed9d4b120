/*
 * Binds the attribute-log templates to PowerSupplyFru, which mixes plain attributes, single
 * children and keyed collections. The kind decides which methods an attribute has: a plain one has
 * a change callback and a dirty flag, a single child adds adapter methods, and a collection
 * further adds serialization handlers and per-member dirty records. Change callbacks enter the
 * adapter, while dirty state is set through FlowOut, reached by flowOut(). The sensor and fan
 * adapter headers are included because their adapter types appear in the signatures.
 */
#pragma once

#include "attrlog/out/ElectricalSensorAdapter.h"
#include "attrlog/out/FanAdapter.h"
#include "attrlog/out/TempSensorAdapter.h"
#include "model/PowerSupplyFru.h"

namespace Inventory::PowerSupply {

// Left open for derivation, with virtual change callbacks, while the two nested classes it
// declares are final.
class ZOR_API PowerSupplyFru::ZorNboAttrLogSa : public Zor::NboAttrLog::Adapter<PowerSupplyFru> {
public:
  class ZorNboAttrLogSaAdapter_;
  // Only declared here, which is enough for flowOut() to name it; the full definition follows the
  // adapter, so the cast in flowOut() is written in the .cpp file.
  class FlowOut;

  using Adapter::Adapter;

  Zor::Ptr<FlowOut> flowOut() const;

  virtual void onCapacity();
  // The key type follows the collection: SensorId for temperature sensors, Zor::Name for output
  // sensors, FanId for fans. The same type recurs in the serialization handlers and dirty records
  // and has to change in step.
  virtual void onTempSensor(Hardware::SensorId sensorId);
  virtual void onInputVoltageSensor();
  virtual void onInputCurrentSensor();
  virtual void onOutputVoltageSensor(Zor::Name name);
  virtual void onOutputCurrentSensor(Zor::Name name);
  virtual void onFan(FanId id);
  virtual void onDeviceBase();
  virtual void onIdPromAddrOffset();
  virtual void onDeviceAddrOffset();

  // Attaches an adapter for a given child. The unnamed Out parameter is part of the signature but
  // has no effect on the result.
  Zor::Ptr<TempSensor::ZorNboAttrLogSa>
  tempSensorNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<TempSensor> const& child,
                                unsigned int number, Zor::Ptr<Zor::NboAttrLog::Out> const&,
                                Zor::PtrInterface* entry);
  Zor::Ptr<TempSensor::ZorNboAttrLogSa>
  tempSensorNboAttrLogAdapterDel(Zor::Ptr<TempSensor> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<TempSensor::ZorNboAttrLogSa>
  tempSensorNboAttrLogAdapter(Zor::Ptr<TempSensor const> const&) const {
    // Code that needs the adapter has to start from the child; this null doesn't mean that none is
    // attached.
    return nullptr;
  }
  // Sing handles one member given with its key, Coll the entire collection. Attributes without a
  // key have neither.
  void zorHandleTempSensorSerializeSing(Hardware::SensorId sensorId,
                                        Zor::Ptr<TempSensor> const& member);
  bool zorHandleTempSensorSerializeColl();

  Zor::Ptr<InputVoltageSensor::ZorNboAttrLogSa> inputVoltageSensorNboAttrLogAdapterIs(
      Zor::ReactorFlags flags, Zor::Ptr<InputVoltageSensor> const& child, unsigned int number,
      Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry);
  Zor::Ptr<InputVoltageSensor::ZorNboAttrLogSa>
  inputVoltageSensorNboAttrLogAdapterDel(Zor::Ptr<InputVoltageSensor> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<InputVoltageSensor::ZorNboAttrLogSa>
  inputVoltageSensorNboAttrLogAdapter(Zor::Ptr<InputVoltageSensor const> const&) const {
    // As with the temperature sensors, the child argument isn't examined.
    return nullptr;
  }

  Zor::Ptr<InputCurrentSensor::ZorNboAttrLogSa> inputCurrentSensorNboAttrLogAdapterIs(
      Zor::ReactorFlags flags, Zor::Ptr<InputCurrentSensor> const& child, unsigned int number,
      Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry);
  Zor::Ptr<InputCurrentSensor::ZorNboAttrLogSa>
  inputCurrentSensorNboAttrLogAdapterDel(Zor::Ptr<InputCurrentSensor> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<InputCurrentSensor::ZorNboAttrLogSa>
  inputCurrentSensorNboAttrLogAdapter(Zor::Ptr<InputCurrentSensor const> const&) const {
    return nullptr;
  }

  // The attach, detach and lookup methods look the same for a keyed child as for a single one; the
  // key only matters for change callbacks, serialization and dirty records.
  Zor::Ptr<OutputVoltageSensor::ZorNboAttrLogSa> outputVoltageSensorNboAttrLogAdapterIs(
      Zor::ReactorFlags flags, Zor::Ptr<OutputVoltageSensor> const& child, unsigned int number,
      Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry);
  Zor::Ptr<OutputVoltageSensor::ZorNboAttrLogSa>
  outputVoltageSensorNboAttrLogAdapterDel(Zor::Ptr<OutputVoltageSensor> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<OutputVoltageSensor::ZorNboAttrLogSa>
  outputVoltageSensorNboAttrLogAdapter(Zor::Ptr<OutputVoltageSensor const> const&) const {
    return nullptr;
  }
  void zorHandleOutputVoltageSensorSerializeSing(Zor::Name name,
                                                 Zor::Ptr<OutputVoltageSensor> const& member);
  bool zorHandleOutputVoltageSensorSerializeColl();

  Zor::Ptr<OutputCurrentSensor::ZorNboAttrLogSa> outputCurrentSensorNboAttrLogAdapterIs(
      Zor::ReactorFlags flags, Zor::Ptr<OutputCurrentSensor> const& child, unsigned int number,
      Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry);
  Zor::Ptr<OutputCurrentSensor::ZorNboAttrLogSa>
  outputCurrentSensorNboAttrLogAdapterDel(Zor::Ptr<OutputCurrentSensor> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<OutputCurrentSensor::ZorNboAttrLogSa>
  outputCurrentSensorNboAttrLogAdapter(Zor::Ptr<OutputCurrentSensor const> const&) const {
    return nullptr;
  }
  void zorHandleOutputCurrentSensorSerializeSing(Zor::Name name,
                                                 Zor::Ptr<OutputCurrentSensor> const& member);
  // Returns a bool where the Sing form returns nothing, so only the collection form gives its
  // caller a result.
  bool zorHandleOutputCurrentSensorSerializeColl();

  Zor::Ptr<Fan::ZorNboAttrLogSa>
  fanNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<Fan> const& child, unsigned int number,
                         Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry);
  Zor::Ptr<Fan::ZorNboAttrLogSa> fanNboAttrLogAdapterDel(Zor::Ptr<Fan> const& child);
  /// Always null. The child's zorNboAttrLogSa(out) finds its adapter.
  Zor::Ptr<Fan::ZorNboAttrLogSa> fanNboAttrLogAdapter(Zor::Ptr<Fan const> const&) const {
    // Doesn't depend on whether fanNboAttrLogAdapterIs has been called before.
    return nullptr;
  }
  void zorHandleFanSerializeSing(FanId id, Zor::Ptr<Fan> const& member);
  bool zorHandleFanSerializeColl();
};

// Adds only the inherited constructors to the reactor template, giving it a distinct final type
// for PowerSupplyFru.
class ZOR_API PowerSupplyFru::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<PowerSupplyFru> {
public:
  using AdapterReactor::AdapterReactor;
};

// Holds the dirty-state interface in two layers: the bit set has one flag per attribute, and the
// record methods below work on single members of the four collections.
class ZOR_API PowerSupplyFru::ZorNboAttrLogSa::FlowOut final
    : public Zor::NboAttrLog::FlowOutOf<PowerSupplyFru> {
public:
  struct ZorDirtyBitSet2 : Zor::NboAttrLog::DirtyBitSet {
    using DirtyBitSet::DirtyBitSet;
    void zorIsCapacityDirtyIs(bool dirty) { dirtyIs<Attr::Capacity>(dirty); }
    // Collections use HasSynced setters, whose value is negated before it is stored: synced true
    // gives dirtyIs(false). Plain attributes and single children use IsDirty setters, which pass
    // the value through. Mixing up the two forms would invert the flag.
    void zorTempSensorHasSyncedIs(bool synced) { dirtyIs<Attr::TempSensor>(!synced); }
    void zorIsInputVoltageSensorDirtyIs(bool dirty) { dirtyIs<Attr::InputVoltageSensor>(dirty); }
    void zorIsInputCurrentSensorDirtyIs(bool dirty) { dirtyIs<Attr::InputCurrentSensor>(dirty); }
    void zorOutputVoltageSensorHasSyncedIs(bool synced) {
      dirtyIs<Attr::OutputVoltageSensor>(!synced);
    }
    void zorOutputCurrentSensorHasSyncedIs(bool synced) {
      dirtyIs<Attr::OutputCurrentSensor>(!synced);
    }
    // After fans have been sent, a caller passes true, which reaches the Fan flag as dirty false;
    // passing false marks the collection dirty.
    void zorFanHasSyncedIs(bool synced) { dirtyIs<Attr::Fan>(!synced); }
    void zorIsDeviceBaseDirtyIs(bool dirty) { dirtyIs<Attr::DeviceBase>(dirty); }
    void zorIsIdPromAddrOffsetDirtyIs(bool dirty) { dirtyIs<Attr::IdPromAddrOffset>(dirty); }
    void zorIsDeviceAddrOffsetDirtyIs(bool dirty) { dirtyIs<Attr::DeviceAddrOffset>(dirty); }
  };

  using FlowOutOf::FlowOutOf;

  // Returned by value and built from this FlowOut, so each call gives a separate object.
  ZorDirtyBitSet2 zorDirtyBitSet2() { return ZorDirtyBitSet2(*this); }

  using ZorZorIsTempSensorDirty = Zor::NboAttrLog::DirtyMember<Hardware::SensorId>;
  // The alias above fixes the record's key type; it must match the id type taken by the methods
  // that set and delete records.
  Zor::Ptr<ZorZorIsTempSensorDirty> newZorIsTempSensorDirty(Hardware::SensorId sensorId,
                                                            bool dirty);
  void zorIsTempSensorDirtyIs(Hardware::SensorId sensorId, bool dirty);
  bool zorIsTempSensorDirtyDel(Hardware::SensorId sensorId);
  // This overload suits a caller already iterating over the dirty members, as it needs no key.
  bool zorIsTempSensorDirtyDel(Zor::NboAttrLog::DirtyMembers<Attr::TempSensor>::Iterator& at);

  using ZorZorIsOutputVoltageSensorDirty = Zor::NboAttrLog::DirtyMember<Zor::Name>;
  // This alias and the one for current sensors are the same type, so a record pointer doesn't
  // reveal which collection it came from.
  Zor::Ptr<ZorZorIsOutputVoltageSensorDirty> newZorIsOutputVoltageSensorDirty(Zor::Name name,
                                                                              bool dirty);
  // Sets one named sensor's record; the flag of the whole collection has its own setter,
  // zorOutputVoltageSensorHasSyncedIs.
  void zorIsOutputVoltageSensorDirtyIs(Zor::Name name, bool dirty);
  bool zorIsOutputVoltageSensorDirtyDel(Zor::Name name);
  bool zorIsOutputVoltageSensorDirtyDel(
      Zor::NboAttrLog::DirtyMembers<Attr::OutputVoltageSensor>::Iterator& at);

  using ZorZorIsOutputCurrentSensorDirty = Zor::NboAttrLog::DirtyMember<Zor::Name>;
  Zor::Ptr<ZorZorIsOutputCurrentSensorDirty> newZorIsOutputCurrentSensorDirty(Zor::Name name,
                                                                              bool dirty);
  void zorIsOutputCurrentSensorDirtyIs(Zor::Name name, bool dirty);
  bool zorIsOutputCurrentSensorDirtyDel(Zor::Name name);
  bool zorIsOutputCurrentSensorDirtyDel(
      Zor::NboAttrLog::DirtyMembers<Attr::OutputCurrentSensor>::Iterator& at);

  using ZorZorIsFanDirty = Zor::NboAttrLog::DirtyMember<FanId>;
  Zor::Ptr<ZorZorIsFanDirty> newZorIsFanDirty(FanId id, bool dirty);
  // Takes dirty as it is, unlike zorFanHasSyncedIs: true means dirty here, but true means not
  // dirty there.
  void zorIsFanDirtyIs(FanId id, bool dirty);
  bool zorIsFanDirtyDel(FanId id);
  bool zorIsFanDirtyDel(Zor::NboAttrLog::DirtyMembers<Attr::Fan>::Iterator& at);
};

} // namespace Inventory::PowerSupply

// Must stay paired with the explicit instantiation in PowerSupplyFruAdapter.cpp, which supplies
// the code that including files are told not to generate.
extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::PowerSupplyFru>;
