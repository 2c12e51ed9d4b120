#pragma once

#include "Zor/entity/EntityOf.h"
#include "platform/inventory/Values.h"

namespace Inventory {

/// What identifies a part of a chassis.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API ComponentBase : public Zor::EntityOf<ComponentBase> {
public:
  class NotifieeConst;
  class Notifiee;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  static constexpr std::string_view zorTypeName = "Inventory::ComponentBase";
  static Zor::ZorType* _fwkType();

  explicit ComponentBase(Zor::Name name) : EntityOf(std::move(name)) {}

  Zor::String8 description() const { return zorRead(description_); }
  virtual void descriptionIs(Zor::String8 description);
  Zor::String8 modelName() const { return zorRead(modelName_); }
  virtual void modelNameIs(Zor::String8 modelName);
  Zor::String8 vendorType() const { return zorRead(vendorType_); }
  virtual void vendorTypeIs(Zor::String8 vendorType);
  Zor::String8 hardwareRev() const { return zorRead(hardwareRev_); }
  virtual void hardwareRevIs(Zor::String8 hardwareRev);
  Zor::String8 firmwareRev() const { return zorRead(firmwareRev_); }
  virtual void firmwareRevIs(Zor::String8 firmwareRev);
  Zor::String8 serialNum() const { return zorRead(serialNum_); }
  virtual void serialNumIs(Zor::String8 serialNum);
  Zor::String8 mfgName() const { return zorRead(mfgName_); }
  virtual void mfgNameIs(Zor::String8 mfgName);
  Zor::String8 mfgDate() const { return zorRead(mfgDate_); }
  virtual void mfgDateIs(Zor::String8 mfgDate);
  Zor::String8 api() const { return zorRead(api_); }
  virtual void apiIs(Zor::String8 api);
  Inventory::Requirement requirement() const { return zorRead(requirement_); }
  virtual void requirementIs(Inventory::Requirement requirement);
  unsigned short uNum() const { return zorRead(uNum_); }
  virtual void uNumIs(unsigned short uNum);

private:
  Zor::String8 description_;
  Zor::String8 modelName_;
  Zor::String8 vendorType_;
  Zor::String8 hardwareRev_;
  Zor::String8 firmwareRev_;
  Zor::String8 serialNum_;
  Zor::String8 mfgName_;
  Zor::String8 mfgDate_;
  Zor::String8 api_;
  Inventory::Requirement requirement_ = requirementUnknown;
  unsigned short uNum_ = 0;
};

class ZOR_API ComponentBase::NotifieeConst : public Zor::ReactorOf<ComponentBase> {
public:
  virtual void onDescription() {}
  virtual void onModelName() {}
  virtual void onVendorType() {}
  virtual void onHardwareRev() {}
  virtual void onFirmwareRev() {}
  virtual void onSerialNum() {}
  virtual void onMfgName() {}
  virtual void onMfgDate() {}
  virtual void onApi() {}
  virtual void onRequirement() {}
  virtual void onUNum() {}
};

class ZOR_API ComponentBase::Notifiee : public Zor::NotifieeOf<ComponentBase> {};

struct ComponentBase::Attr {
  struct Description : Zor::TextAttr<0x102, "description", &ComponentBase::description_,
                                     &ComponentBase::descriptionIs> {
    static void on(auto& watcher) { watcher.onDescription(); }
  };
  struct ModelName
      : Zor::TextAttr<0x103, "modelName", &ComponentBase::modelName_, &ComponentBase::modelNameIs> {
    static void on(auto& watcher) { watcher.onModelName(); }
  };
  struct VendorType : Zor::TextAttr<0x104, "vendorType", &ComponentBase::vendorType_,
                                    &ComponentBase::vendorTypeIs> {
    static void on(auto& watcher) { watcher.onVendorType(); }
  };
  struct HardwareRev : Zor::TextAttr<0x105, "hardwareRev", &ComponentBase::hardwareRev_,
                                     &ComponentBase::hardwareRevIs> {
    static void on(auto& watcher) { watcher.onHardwareRev(); }
  };
  struct FirmwareRev : Zor::TextAttr<0x106, "firmwareRev", &ComponentBase::firmwareRev_,
                                     &ComponentBase::firmwareRevIs> {
    static void on(auto& watcher) { watcher.onFirmwareRev(); }
  };
  struct SerialNum
      : Zor::TextAttr<0x107, "serialNum", &ComponentBase::serialNum_, &ComponentBase::serialNumIs> {
    static void on(auto& watcher) { watcher.onSerialNum(); }
  };
  struct MfgName
      : Zor::TextAttr<0x108, "mfgName", &ComponentBase::mfgName_, &ComponentBase::mfgNameIs> {
    static void on(auto& watcher) { watcher.onMfgName(); }
  };
  struct MfgDate
      : Zor::TextAttr<0x109, "mfgDate", &ComponentBase::mfgDate_, &ComponentBase::mfgDateIs> {
    static void on(auto& watcher) { watcher.onMfgDate(); }
  };
  struct Api : Zor::TextAttr<0x10a, "api", &ComponentBase::api_, &ComponentBase::apiIs> {
    static void on(auto& watcher) { watcher.onApi(); }
  };
  struct Requirement : Zor::ValueAttr<0x10b, "requirement", &ComponentBase::requirement_,
                                      &ComponentBase::requirementIs> {
    static void on(auto& watcher) { watcher.onRequirement(); }
  };
  struct UNum : Zor::ValueAttr<0x10c, "uNum", &ComponentBase::uNum_, &ComponentBase::uNumIs> {
    static void on(auto& watcher) { watcher.onUNum(); }
  };
  using All = Zor::AttrList<Description, ModelName, VendorType, HardwareRev, FirmwareRev, SerialNum,
                            MfgName, MfgDate, Api, Requirement, UNum>;
  using Args = Zor::ArgList<Zor::NameArg>;
};

template <class Base>
class ZOR_API ComponentBase::ZorHandlers : public Base {
public:
  using Base::Base;
  void onDescription() { this->template zorChanged<Attr::Description>(); }
  void onModelName() { this->template zorChanged<Attr::ModelName>(); }
  void onVendorType() { this->template zorChanged<Attr::VendorType>(); }
  void onHardwareRev() { this->template zorChanged<Attr::HardwareRev>(); }
  void onFirmwareRev() { this->template zorChanged<Attr::FirmwareRev>(); }
  void onSerialNum() { this->template zorChanged<Attr::SerialNum>(); }
  void onMfgName() { this->template zorChanged<Attr::MfgName>(); }
  void onMfgDate() { this->template zorChanged<Attr::MfgDate>(); }
  void onApi() { this->template zorChanged<Attr::Api>(); }
  void onRequirement() { this->template zorChanged<Attr::Requirement>(); }
  void onUNum() { this->template zorChanged<Attr::UNum>(); }
};

} // namespace Inventory
