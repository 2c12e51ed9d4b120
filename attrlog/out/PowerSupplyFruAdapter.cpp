/*
 * Connects a PowerSupplyFru to the shared attribute-log templates. Change callbacks become
 * zorChanged calls, with a key when the attribute is a collection. Child adapters are attached and
 * detached for the sensors and fans, and the collections also get serialization handlers and
 * per-member dirty records in FlowOut. The bodies differ only in tag, key and child type, so a new
 * attribute has to be added consistently in each group that applies to it.
 */
#include "attrlog/out/PowerSupplyFruAdapter.h"

// Emits the adapter template's members in this file; the header's extern declaration relies on it.
template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::PowerSupplyFru>;

namespace Inventory::PowerSupply {

using namespace Zor::NboAttrLog;
using Sa = PowerSupplyFru::ZorNboAttrLogSa;

// The trailing return type lets FlowOut be looked up inside the class, so it needs no
// qualification. The cast itself is unchecked and relies on flowOut_ holding this class's FlowOut.
auto Sa::flowOut() const -> Zor::Ptr<FlowOut> { return static_cast<FlowOut*>(flowOut_.get()); }

void Sa::onCapacity() { zorChanged<Attr::Capacity>(); }
// TempSensor is a collection, so the sensor id goes along to single out the changed member.
void Sa::onTempSensor(Hardware::SensorId sensorId) { zorChanged<Attr::TempSensor>(sensorId); }
// The input side has one voltage and one current sensor, so no key is needed, unlike the output
// sensors below.
void Sa::onInputVoltageSensor() { zorChanged<Attr::InputVoltageSensor>(); }
void Sa::onInputCurrentSensor() { zorChanged<Attr::InputCurrentSensor>(); }
// Both output sensor collections use a Zor::Name key, so the compiler can't catch a mix-up of
// their tags here; the same name may be passed under either tag.
void Sa::onOutputVoltageSensor(Zor::Name name) { zorChanged<Attr::OutputVoltageSensor>(name); }
void Sa::onOutputCurrentSensor(Zor::Name name) { zorChanged<Attr::OutputCurrentSensor>(name); }
// For the fan with id 2 this calls zorChanged with the Fan tag and 2.
void Sa::onFan(FanId id) { zorChanged<Attr::Fan>(id); }
// DeviceBase is only reported as changed here; this adapter has no child-adapter methods for it,
// whereas Slot's adapter does for its own DeviceBase.
void Sa::onDeviceBase() { zorChanged<Attr::DeviceBase>(); }
void Sa::onIdPromAddrOffset() { zorChanged<Attr::IdPromAddrOffset>(); }
void Sa::onDeviceAddrOffset() { zorChanged<Attr::DeviceAddrOffset>(); }

// The Out argument is accepted but not used, while flags, child, number and entry pass to the
// helper unchanged.
Zor::Ptr<TempSensor::ZorNboAttrLogSa>
Sa::tempSensorNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<TempSensor> const& child,
                                  unsigned int number, Zor::Ptr<Zor::NboAttrLog::Out> const&,
                                  Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::TempSensor>(*this, flags, child, number, entry);
}
// Needs only the child, not its sensor id; the tag tells the helper which attribute the child
// belongs to.
Zor::Ptr<TempSensor::ZorNboAttrLogSa>
Sa::tempSensorNboAttrLogAdapterDel(Zor::Ptr<TempSensor> const& child) {
  return childAdapterDel<Attr::TempSensor>(*this, child);
}
// Writes one member under its key; both are supplied by the caller, so no lookup by sensor id
// happens here.
void Sa::zorHandleTempSensorSerializeSing(Hardware::SensorId sensorId,
                                          Zor::Ptr<TempSensor> const& member) {
  writeMember<Attr::TempSensor>(*this, sensorId, member);
}
// Whole-collection counterpart of the Sing handler; callers receive the bool of
// serializeCollection as it is.
bool Sa::zorHandleTempSensorSerializeColl() { return serializeCollection<Attr::TempSensor>(*this); }

// A single child still gets attach and detach methods, but no Sing or Coll handlers, since there
// is no collection to walk.
Zor::Ptr<InputVoltageSensor::ZorNboAttrLogSa> Sa::inputVoltageSensorNboAttrLogAdapterIs(
    Zor::ReactorFlags flags, Zor::Ptr<InputVoltageSensor> const& child, unsigned int number,
    Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::InputVoltageSensor>(*this, flags, child, number, entry);
}
Zor::Ptr<InputVoltageSensor::ZorNboAttrLogSa>
Sa::inputVoltageSensorNboAttrLogAdapterDel(Zor::Ptr<InputVoltageSensor> const& child) {
  return childAdapterDel<Attr::InputVoltageSensor>(*this, child);
}

Zor::Ptr<InputCurrentSensor::ZorNboAttrLogSa> Sa::inputCurrentSensorNboAttrLogAdapterIs(
    Zor::ReactorFlags flags, Zor::Ptr<InputCurrentSensor> const& child, unsigned int number,
    Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::InputCurrentSensor>(*this, flags, child, number, entry);
}
Zor::Ptr<InputCurrentSensor::ZorNboAttrLogSa>
Sa::inputCurrentSensorNboAttrLogAdapterDel(Zor::Ptr<InputCurrentSensor> const& child) {
  return childAdapterDel<Attr::InputCurrentSensor>(*this, child);
}

// The name key isn't a parameter: attaching works from the child pointer, while change reports and
// serialization use the name.
Zor::Ptr<OutputVoltageSensor::ZorNboAttrLogSa> Sa::outputVoltageSensorNboAttrLogAdapterIs(
    Zor::ReactorFlags flags, Zor::Ptr<OutputVoltageSensor> const& child, unsigned int number,
    Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::OutputVoltageSensor>(*this, flags, child, number, entry);
}
Zor::Ptr<OutputVoltageSensor::ZorNboAttrLogSa>
Sa::outputVoltageSensorNboAttrLogAdapterDel(Zor::Ptr<OutputVoltageSensor> const& child) {
  return childAdapterDel<Attr::OutputVoltageSensor>(*this, child);
}
// The caller must pair the name with the matching sensor, as this method doesn't compare them.
void Sa::zorHandleOutputVoltageSensorSerializeSing(Zor::Name name,
                                                   Zor::Ptr<OutputVoltageSensor> const& member) {
  writeMember<Attr::OutputVoltageSensor>(*this, name, member);
}
bool Sa::zorHandleOutputVoltageSensorSerializeColl() {
  return serializeCollection<Attr::OutputVoltageSensor>(*this);
}

Zor::Ptr<OutputCurrentSensor::ZorNboAttrLogSa> Sa::outputCurrentSensorNboAttrLogAdapterIs(
    Zor::ReactorFlags flags, Zor::Ptr<OutputCurrentSensor> const& child, unsigned int number,
    Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::OutputCurrentSensor>(*this, flags, child, number, entry);
}
Zor::Ptr<OutputCurrentSensor::ZorNboAttrLogSa>
Sa::outputCurrentSensorNboAttrLogAdapterDel(Zor::Ptr<OutputCurrentSensor> const& child) {
  return childAdapterDel<Attr::OutputCurrentSensor>(*this, child);
}
void Sa::zorHandleOutputCurrentSensorSerializeSing(Zor::Name name,
                                                   Zor::Ptr<OutputCurrentSensor> const& member) {
  writeMember<Attr::OutputCurrentSensor>(*this, name, member);
}
// Uses its own tag, so voltage and current sensors are serialized by separate calls even where
// their names coincide.
bool Sa::zorHandleOutputCurrentSensorSerializeColl() {
  return serializeCollection<Attr::OutputCurrentSensor>(*this);
}

// Connects this adapter to Fan's, which in turn attaches the physical-properties child of the fan.
Zor::Ptr<Fan::ZorNboAttrLogSa>
Sa::fanNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<Fan> const& child, unsigned int number,
                           Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::Fan>(*this, flags, child, number, entry);
}
Zor::Ptr<Fan::ZorNboAttrLogSa> Sa::fanNboAttrLogAdapterDel(Zor::Ptr<Fan> const& child) {
  return childAdapterDel<Attr::Fan>(*this, child);
}
void Sa::zorHandleFanSerializeSing(FanId id, Zor::Ptr<Fan> const& member) {
  writeMember<Attr::Fan>(*this, id, member);
}
bool Sa::zorHandleFanSerializeColl() { return serializeCollection<Attr::Fan>(*this); }

// Creates a record and returns it, for callers that want to keep hold of it;
// zorIsTempSensorDirtyIs takes the same arguments but returns nothing.
auto Sa::FlowOut::newZorIsTempSensorDirty(Hardware::SensorId sensorId, bool dirty)
    -> Zor::Ptr<ZorZorIsTempSensorDirty> {
  return dirtyMembers<Attr::TempSensor>().newRecord(sensorId, dirty);
}
void Sa::FlowOut::zorIsTempSensorDirtyIs(Hardware::SensorId sensorId, bool dirty) {
  dirtyMembers<Attr::TempSensor>().recordIs(sensorId, dirty);
}
// Deletes by key; the bool is recordDel's own result.
bool Sa::FlowOut::zorIsTempSensorDirtyDel(Hardware::SensorId sensorId) {
  return dirtyMembers<Attr::TempSensor>().recordDel(sensorId);
}
// Deletes at a position instead of by key. The non-const reference exposes the caller's iterator
// to changes by recordDel and rules out passing a temporary.
bool Sa::FlowOut::zorIsTempSensorDirtyDel(
    Zor::NboAttrLog::DirtyMembers<Attr::TempSensor>::Iterator& at) {
  return dirtyMembers<Attr::TempSensor>().recordDel(at);
}

// The voltage and current record aliases name the same type, DirtyMember of Zor::Name, so only the
// tag given to dirtyMembers keeps the two sets apart.
auto Sa::FlowOut::newZorIsOutputVoltageSensorDirty(Zor::Name name, bool dirty)
    -> Zor::Ptr<ZorZorIsOutputVoltageSensorDirty> {
  return dirtyMembers<Attr::OutputVoltageSensor>().newRecord(name, dirty);
}
void Sa::FlowOut::zorIsOutputVoltageSensorDirtyIs(Zor::Name name, bool dirty) {
  dirtyMembers<Attr::OutputVoltageSensor>().recordIs(name, dirty);
}
bool Sa::FlowOut::zorIsOutputVoltageSensorDirtyDel(Zor::Name name) {
  return dirtyMembers<Attr::OutputVoltageSensor>().recordDel(name);
}
bool Sa::FlowOut::zorIsOutputVoltageSensorDirtyDel(
    Zor::NboAttrLog::DirtyMembers<Attr::OutputVoltageSensor>::Iterator& at) {
  return dirtyMembers<Attr::OutputVoltageSensor>().recordDel(at);
}

auto Sa::FlowOut::newZorIsOutputCurrentSensorDirty(Zor::Name name, bool dirty)
    -> Zor::Ptr<ZorZorIsOutputCurrentSensorDirty> {
  return dirtyMembers<Attr::OutputCurrentSensor>().newRecord(name, dirty);
}
// A wrong tag here would compile and set the record among the voltage sensors, because the key
// types are equal.
void Sa::FlowOut::zorIsOutputCurrentSensorDirtyIs(Zor::Name name, bool dirty) {
  dirtyMembers<Attr::OutputCurrentSensor>().recordIs(name, dirty);
}
bool Sa::FlowOut::zorIsOutputCurrentSensorDirtyDel(Zor::Name name) {
  return dirtyMembers<Attr::OutputCurrentSensor>().recordDel(name);
}
bool Sa::FlowOut::zorIsOutputCurrentSensorDirtyDel(
    Zor::NboAttrLog::DirtyMembers<Attr::OutputCurrentSensor>::Iterator& at) {
  return dirtyMembers<Attr::OutputCurrentSensor>().recordDel(at);
}

auto Sa::FlowOut::newZorIsFanDirty(FanId id, bool dirty) -> Zor::Ptr<ZorZorIsFanDirty> {
  return dirtyMembers<Attr::Fan>().newRecord(id, dirty);
}
// Passing false still goes through recordIs; taking the record out is the job of zorIsFanDirtyDel.
void Sa::FlowOut::zorIsFanDirtyIs(FanId id, bool dirty) {
  dirtyMembers<Attr::Fan>().recordIs(id, dirty);
}
bool Sa::FlowOut::zorIsFanDirtyDel(FanId id) { return dirtyMembers<Attr::Fan>().recordDel(id); }
bool Sa::FlowOut::zorIsFanDirtyDel(Zor::NboAttrLog::DirtyMembers<Attr::Fan>::Iterator& at) {
  return dirtyMembers<Attr::Fan>().recordDel(at);
}

} // namespace Inventory::PowerSupply
