#include "model/Slot.h"

#include "Zor/attr/Values.h"

namespace Inventory::PowerSupply {

Slot::Slot(Inventory::SlotId slotId) : EntityOf(""), slotId_(slotId) {}

Slot::~Slot() { Zor::abandonChildren(*this); }

Zor::Ptr<Smbus::Device> Slot::deviceBaseIs(Zor::Name name, Hardware::SmbusDeviceId deviceId) {
  return Zor::childIs<Attr::DeviceBase>(*this, name, deviceId);
}
Zor::Ptr<Smbus::Device> Slot::deviceBaseDel() { return Zor::removeChild<Attr::DeviceBase>(*this); }
Zor::Ptr<Smbus::Device> Slot::newDeviceBase(Zor::Name name, Hardware::SmbusDeviceId deviceId) {
  return Zor::newChild<Attr::DeviceBase>(*this, name, deviceId);
}

Zor::Ptr<Smbus::Device> Slot::alternateDeviceBaseIs(Zor::Name name,
                                                    Hardware::SmbusDeviceId deviceId) {
  return Zor::childIs<Attr::AlternateDeviceBase>(*this, name, deviceId);
}
Zor::Ptr<Smbus::Device> Slot::alternateDeviceBaseDel() {
  return Zor::removeChild<Attr::AlternateDeviceBase>(*this);
}
Zor::Ptr<Smbus::Device> Slot::newAlternateDeviceBase(Zor::Name name,
                                                     Hardware::SmbusDeviceId deviceId) {
  return Zor::newChild<Attr::AlternateDeviceBase>(*this, name, deviceId);
}

void Slot::presentIs(Zor::Ptr<Gpo> const& present) { Zor::assign<Attr::Present>(*this, present); }
void Slot::presentInterruptIs(Zor::Ptr<IntCtrl> const& presentInterrupt) {
  Zor::assign<Attr::PresentInterrupt>(*this, presentInterrupt);
}
void Slot::powerOkIs(Zor::Ptr<Gpo> const& powerOk) { Zor::assign<Attr::PowerOk>(*this, powerOk); }
void Slot::minPowerIs(Units::Watts const& minPower) {
  Zor::assign<Attr::MinPower>(*this, minPower);
}

Zor::Ptr<PowerSupplyFru> Slot::fruIs(Inventory::SlotId slotId) {
  return Zor::childIs<Attr::Fru>(*this, slotId);
}
Zor::Ptr<PowerSupplyFru> Slot::fruDel() { return Zor::removeChild<Attr::Fru>(*this); }
Zor::Ptr<PowerSupplyFru> Slot::newFru(Inventory::SlotId slotId) {
  return Zor::newChild<Attr::Fru>(*this, slotId);
}

void Slot::invertFanDirectionIs(bool invertFanDirection) {
  Zor::assign<Attr::InvertFanDirection>(*this, invertFanDirection);
}
void Slot::slotCoolingIndependentIs(bool slotCoolingIndependent) {
  Zor::assign<Attr::SlotCoolingIndependent>(*this, slotCoolingIndependent);
}
void Slot::midplaneSlotIdIs(Inventory::SlotId midplaneSlotId) {
  Zor::assign<Attr::MidplaneSlotId>(*this, midplaneSlotId);
}

} // namespace Inventory::PowerSupply
