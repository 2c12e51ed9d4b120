#include "model/PowerSupplyFru.h"

#include "Zor/attr/Values.h"

namespace Inventory::PowerSupply {

PowerSupplyFru::PowerSupplyFru(Inventory::SlotId slotId) : EntityOf(""), slotId_(slotId) {}

PowerSupplyFru::~PowerSupplyFru() { Zor::abandonChildren(*this); }

void PowerSupplyFru::capacityIs(Units::Watts const& capacity) {
  Zor::assign<Attr::Capacity>(*this, capacity);
}

Zor::Ptr<TempSensor> PowerSupplyFru::tempSensorIs(Hardware::SensorId sensorId) {
  return Zor::memberIs<Attr::TempSensor>(*this, sensorId);
}
Zor::Ptr<TempSensor> PowerSupplyFru::tempSensorDel(Hardware::SensorId sensorId) {
  return Zor::removeMember<Attr::TempSensor>(*this, sensorId);
}
Zor::Ptr<TempSensor> PowerSupplyFru::tempSensorDel(TempSensorMap::Iterator& at) {
  return Zor::removeMember<Attr::TempSensor>(*this, at);
}
void PowerSupplyFru::tempSensorDelAll() { Zor::removeMembers<Attr::TempSensor>(*this); }
void PowerSupplyFru::tempSensorNotify(Hardware::SensorId sensorId) {
  Zor::notify<Attr::TempSensor>(*this, sensorId);
}
Zor::Ptr<TempSensor> PowerSupplyFru::newTempSensor(Hardware::SensorId sensorId) {
  return Zor::newChild<Attr::TempSensor>(*this, sensorId);
}

Zor::Ptr<InputVoltageSensor> PowerSupplyFru::inputVoltageSensorIs(Zor::Name name,
                                                                  Zor::String8 description) {
  return Zor::childIs<Attr::InputVoltageSensor>(*this, name, description);
}
Zor::Ptr<InputVoltageSensor> PowerSupplyFru::inputVoltageSensorDel() {
  return Zor::removeChild<Attr::InputVoltageSensor>(*this);
}
Zor::Ptr<InputVoltageSensor> PowerSupplyFru::newInputVoltageSensor(Zor::Name name,
                                                                   Zor::String8 description) {
  return Zor::newChild<Attr::InputVoltageSensor>(*this, name, description);
}

Zor::Ptr<InputCurrentSensor> PowerSupplyFru::inputCurrentSensorIs(Zor::Name name,
                                                                  Zor::String8 description) {
  return Zor::childIs<Attr::InputCurrentSensor>(*this, name, description);
}
Zor::Ptr<InputCurrentSensor> PowerSupplyFru::inputCurrentSensorDel() {
  return Zor::removeChild<Attr::InputCurrentSensor>(*this);
}
Zor::Ptr<InputCurrentSensor> PowerSupplyFru::newInputCurrentSensor(Zor::Name name,
                                                                   Zor::String8 description) {
  return Zor::newChild<Attr::InputCurrentSensor>(*this, name, description);
}

Zor::Ptr<OutputVoltageSensor> PowerSupplyFru::outputVoltageSensorIs(Zor::Name name,
                                                                    Zor::String8 description) {
  return Zor::memberIs<Attr::OutputVoltageSensor>(*this, name, description);
}
Zor::Ptr<OutputVoltageSensor> PowerSupplyFru::outputVoltageSensorDel(Zor::Name name) {
  return Zor::removeMember<Attr::OutputVoltageSensor>(*this, name);
}
Zor::Ptr<OutputVoltageSensor>
PowerSupplyFru::outputVoltageSensorDel(OutputVoltageSensorMap::Iterator& at) {
  return Zor::removeMember<Attr::OutputVoltageSensor>(*this, at);
}
void PowerSupplyFru::outputVoltageSensorDelAll() {
  Zor::removeMembers<Attr::OutputVoltageSensor>(*this);
}
void PowerSupplyFru::outputVoltageSensorNotify(Zor::Name name) {
  Zor::notify<Attr::OutputVoltageSensor>(*this, name);
}
Zor::Ptr<OutputVoltageSensor> PowerSupplyFru::newOutputVoltageSensor(Zor::Name name,
                                                                     Zor::String8 description) {
  return Zor::newChild<Attr::OutputVoltageSensor>(*this, name, description);
}

Zor::Ptr<OutputCurrentSensor> PowerSupplyFru::outputCurrentSensorIs(Zor::Name name,
                                                                    Zor::String8 description) {
  return Zor::memberIs<Attr::OutputCurrentSensor>(*this, name, description);
}
Zor::Ptr<OutputCurrentSensor> PowerSupplyFru::outputCurrentSensorDel(Zor::Name name) {
  return Zor::removeMember<Attr::OutputCurrentSensor>(*this, name);
}
Zor::Ptr<OutputCurrentSensor>
PowerSupplyFru::outputCurrentSensorDel(OutputCurrentSensorMap::Iterator& at) {
  return Zor::removeMember<Attr::OutputCurrentSensor>(*this, at);
}
void PowerSupplyFru::outputCurrentSensorDelAll() {
  Zor::removeMembers<Attr::OutputCurrentSensor>(*this);
}
void PowerSupplyFru::outputCurrentSensorNotify(Zor::Name name) {
  Zor::notify<Attr::OutputCurrentSensor>(*this, name);
}
Zor::Ptr<OutputCurrentSensor> PowerSupplyFru::newOutputCurrentSensor(Zor::Name name,
                                                                     Zor::String8 description) {
  return Zor::newChild<Attr::OutputCurrentSensor>(*this, name, description);
}

Zor::Ptr<Fan> PowerSupplyFru::fanIs(FanId id) { return Zor::memberIs<Attr::Fan>(*this, id); }
Zor::Ptr<Fan> PowerSupplyFru::fanDel(FanId id) { return Zor::removeMember<Attr::Fan>(*this, id); }
Zor::Ptr<Fan> PowerSupplyFru::fanDel(FanMap::Iterator& at) {
  return Zor::removeMember<Attr::Fan>(*this, at);
}
void PowerSupplyFru::fanDelAll() { Zor::removeMembers<Attr::Fan>(*this); }
void PowerSupplyFru::fanNotify(FanId id) { Zor::notify<Attr::Fan>(*this, id); }
Zor::Ptr<Fan> PowerSupplyFru::newFan(FanId id) { return Zor::newChild<Attr::Fan>(*this, id); }

void PowerSupplyFru::deviceBaseIs(Zor::Ptr<Smbus::Device> const& deviceBase) {
  Zor::assign<Attr::DeviceBase>(*this, deviceBase);
}
void PowerSupplyFru::idPromAddrOffsetIs(Hardware::SmbusDeviceId idPromAddrOffset) {
  Zor::assign<Attr::IdPromAddrOffset>(*this, idPromAddrOffset);
}
void PowerSupplyFru::deviceAddrOffsetIs(Hardware::SmbusDeviceId deviceAddrOffset) {
  Zor::assign<Attr::DeviceAddrOffset>(*this, deviceAddrOffset);
}

} // namespace Inventory::PowerSupply
