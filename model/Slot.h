#pragma once

#include "model/PowerSupplyFru.h"
#include "platform/inventory/Referents.h"

namespace Inventory::PowerSupply {

/// A bay for a field-replaceable supply. It owns its two devices and the supply, and refers to its
/// signals. A child is kept if all its arguments match, and replaced otherwise.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API Slot : public Zor::EntityOf<Slot>, public Zor::HashMember {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::Slot";
  static Zor::ZorType* _fwkType();

  explicit Slot(Inventory::SlotId slotId);
  ~Slot() override;

  Inventory::SlotId slotId() const { return zorRead(slotId_); }

  Zor::Ptr<Smbus::Device> deviceBase() const { return zorRead(deviceBase_); }
  Zor::Ptr<Smbus::Device> deviceBaseIs(Zor::Name name, Hardware::SmbusDeviceId deviceId);
  Zor::Ptr<Smbus::Device> deviceBaseDel();
  /// Makes a child that the parent does not hold: `deviceBase()` does not give it, and it lives as
  /// long as the caller keeps it. `deviceBaseIs` makes the one that the parent keeps.
  Zor::Ptr<Smbus::Device> newDeviceBase(Zor::Name name, Hardware::SmbusDeviceId deviceId);

  Zor::Ptr<Smbus::Device> alternateDeviceBase() const { return zorRead(alternateDeviceBase_); }
  Zor::Ptr<Smbus::Device> alternateDeviceBaseIs(Zor::Name name, Hardware::SmbusDeviceId deviceId);
  Zor::Ptr<Smbus::Device> alternateDeviceBaseDel();
  /// Makes a child that the parent does not hold: `alternateDeviceBase()` does not give it, and it
  /// lives as long as the caller keeps it. `alternateDeviceBaseIs` makes the one that the parent
  /// keeps.
  Zor::Ptr<Smbus::Device> newAlternateDeviceBase(Zor::Name name, Hardware::SmbusDeviceId deviceId);

  Zor::Ptr<Gpo> present() const { return zorRead(present_); }
  void presentIs(Zor::Ptr<Gpo> const& present);
  Zor::Ptr<IntCtrl> presentInterrupt() const { return zorRead(presentInterrupt_); }
  void presentInterruptIs(Zor::Ptr<IntCtrl> const& presentInterrupt);
  Zor::Ptr<Gpo> powerOk() const { return zorRead(powerOk_); }
  void powerOkIs(Zor::Ptr<Gpo> const& powerOk);
  Units::Watts minPower() const { return zorRead(minPower_); }
  void minPowerIs(Units::Watts const& minPower);

  Zor::Ptr<PowerSupplyFru> fru() const { return zorRead(fru_); }
  Zor::Ptr<PowerSupplyFru> fruIs(Inventory::SlotId slotId);
  Zor::Ptr<PowerSupplyFru> fruDel();
  /// Makes a child that the parent does not hold: `fru()` does not give it, and it lives as
  /// long as the caller keeps it. `fruIs` makes the one that the parent keeps.
  Zor::Ptr<PowerSupplyFru> newFru(Inventory::SlotId slotId);

  bool invertFanDirection() const { return zorRead(invertFanDirection_); }
  void invertFanDirectionIs(bool invertFanDirection);
  bool slotCoolingIndependent() const { return zorRead(slotCoolingIndependent_); }
  void slotCoolingIndependentIs(bool slotCoolingIndependent);
  Inventory::SlotId midplaneSlotId() const { return zorRead(midplaneSlotId_); }
  void midplaneSlotIdIs(Inventory::SlotId midplaneSlotId);

  Inventory::SlotId zorKey() const { return slotId_; }

private:
  Inventory::SlotId const slotId_;
  Zor::Ptr<Smbus::Device> deviceBase_;
  Zor::Ptr<Smbus::Device> alternateDeviceBase_;
  Zor::Ptr<Gpo> present_;
  Zor::Ptr<IntCtrl> presentInterrupt_;
  Zor::Ptr<Gpo> powerOk_;
  Units::Watts minPower_ = Units::Watts::unknown();
  Zor::Ptr<PowerSupplyFru> fru_;
  bool invertFanDirection_ = false;
  bool slotCoolingIndependent_ = false;
  Inventory::SlotId midplaneSlotId_ = slotId_;
};

class ZOR_API Slot::NotifieeConst : public Zor::ReactorOf<Slot> {
public:
  virtual void onDeviceBase() {}
  virtual void onAlternateDeviceBase() {}
  virtual void onPresent() {}
  virtual void onPresentInterrupt() {}
  virtual void onPowerOk() {}
  virtual void onMinPower() {}
  virtual void onFru() {}
  virtual void onInvertFanDirection() {}
  virtual void onSlotCoolingIndependent() {}
  virtual void onMidplaneSlotId() {}
};

class ZOR_API Slot::Notifiee : public Zor::NotifieeOf<Slot> {};

struct Slot::Attr {
  struct SlotId : Zor::KeyAttr<0x102, "slotId", &Slot::slotId_> {};
  struct DeviceBase : Zor::ChildAttr<0x103, "deviceBase", &Slot::deviceBase_, &Slot::deviceBaseIs,
                                     &Slot::deviceBaseDel> {
    static void on(auto& watcher) { watcher.onDeviceBase(); }
  };
  struct AlternateDeviceBase
      : Zor::ChildAttr<0x104, "alternateDeviceBase", &Slot::alternateDeviceBase_,
                       &Slot::alternateDeviceBaseIs, &Slot::alternateDeviceBaseDel> {
    static void on(auto& watcher) { watcher.onAlternateDeviceBase(); }
  };
  struct Present : Zor::ReferenceAttr<0x105, "present", &Slot::present_, &Slot::presentIs> {
    static void on(auto& watcher) { watcher.onPresent(); }
  };
  struct PresentInterrupt : Zor::ReferenceAttr<0x106, "presentInterrupt", &Slot::presentInterrupt_,
                                               &Slot::presentInterruptIs> {
    static void on(auto& watcher) { watcher.onPresentInterrupt(); }
  };
  struct PowerOk : Zor::ReferenceAttr<0x107, "powerOk", &Slot::powerOk_, &Slot::powerOkIs> {
    static void on(auto& watcher) { watcher.onPowerOk(); }
  };
  struct MinPower : Zor::ValueAttr<0x108, "minPower", &Slot::minPower_, &Slot::minPowerIs> {
    static void on(auto& watcher) { watcher.onMinPower(); }
  };
  struct Fru : Zor::ChildAttr<0x109, "fru", &Slot::fru_, &Slot::fruIs, &Slot::fruDel> {
    static void on(auto& watcher) { watcher.onFru(); }
  };
  struct InvertFanDirection
      : Zor::ValueAttr<0x10a, "invertFanDirection", &Slot::invertFanDirection_,
                       &Slot::invertFanDirectionIs> {
    static void on(auto& watcher) { watcher.onInvertFanDirection(); }
  };
  struct SlotCoolingIndependent
      : Zor::ValueAttr<0x10b, "slotCoolingIndependent", &Slot::slotCoolingIndependent_,
                       &Slot::slotCoolingIndependentIs> {
    static void on(auto& watcher) { watcher.onSlotCoolingIndependent(); }
  };
  struct MidplaneSlotId
      : Zor::ValueAttr<0x10c, "midplaneSlotId", &Slot::midplaneSlotId_, &Slot::midplaneSlotIdIs> {
    static void on(auto& watcher) { watcher.onMidplaneSlotId(); }
  };
  using All =
      Zor::AttrList<SlotId, DeviceBase, AlternateDeviceBase, Present, PresentInterrupt, PowerOk,
                    MinPower, Fru, InvertFanDirection, SlotCoolingIndependent, MidplaneSlotId>;
  using Args = Zor::ArgList<Zor::Arg<"slotId", &Slot::slotId>>;
  using FwkKey = Inventory::SlotId;
};

template <class Base>
class ZOR_API Slot::ZorHandlers : public Base {
public:
  using Base::Base;
  void onDeviceBase() { this->template zorChanged<Attr::DeviceBase>(); }
  void onAlternateDeviceBase() { this->template zorChanged<Attr::AlternateDeviceBase>(); }
  void onPresent() { this->template zorChanged<Attr::Present>(); }
  void onPresentInterrupt() { this->template zorChanged<Attr::PresentInterrupt>(); }
  void onPowerOk() { this->template zorChanged<Attr::PowerOk>(); }
  void onMinPower() { this->template zorChanged<Attr::MinPower>(); }
  void onFru() { this->template zorChanged<Attr::Fru>(); }
  void onInvertFanDirection() { this->template zorChanged<Attr::InvertFanDirection>(); }
  void onSlotCoolingIndependent() { this->template zorChanged<Attr::SlotCoolingIndependent>(); }
  void onMidplaneSlotId() { this->template zorChanged<Attr::MidplaneSlotId>(); }
};

} // namespace Inventory::PowerSupply
