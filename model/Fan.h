#pragma once

#include "Zor/collections/HashMap.h"
#include "model/FanId.h"
#include "platform/inventory/FanPhysicalProperties.h"

namespace Inventory::PowerSupply {

/// One fan of a field-replaceable supply.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API Fan : public Zor::EntityOf<Fan>, public Zor::HashMember {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::Fan";
  static Zor::ZorType* _fwkType();

  explicit Fan(FanId id);
  ~Fan() override;

  FanId id() const { return zorRead(id_); }

  Zor::Ptr<FanPhysicalProperties> physicalProperties() const {
    return zorRead(physicalProperties_);
  }
  /// Keeps the properties that are there if all five arguments match, and replaces them otherwise.
  Zor::Ptr<FanPhysicalProperties>
  physicalPropertiesIs(Zor::Name name, unsigned int maxRpm, unsigned int minRpm,
                       unsigned int tachPulsesPerRevolution,
                       Environment::Cooling::AirflowDirection airflowDirection);
  Zor::Ptr<FanPhysicalProperties> physicalPropertiesDel();
  /// Makes a child that the parent does not hold: `physicalProperties()` does not give it, and it
  /// lives as long as the caller keeps it. `physicalPropertiesIs` makes the one that the parent
  /// keeps.
  Zor::Ptr<FanPhysicalProperties>
  newPhysicalProperties(Zor::Name name, unsigned int maxRpm, unsigned int minRpm,
                        unsigned int tachPulsesPerRevolution,
                        Environment::Cooling::AirflowDirection airflowDirection);

  bool managed() const { return zorRead(managed_); }
  void managedIs(bool managed);
  bool offOnPowerLoss() const { return zorRead(offOnPowerLoss_); }
  void offOnPowerLossIs(bool offOnPowerLoss);

  FanId zorKey() const { return id_; }

private:
  FanId const id_;
  Zor::Ptr<FanPhysicalProperties> physicalProperties_;
  bool managed_ = false;
  bool offOnPowerLoss_ = false;
};

class ZOR_API Fan::NotifieeConst : public Zor::ReactorOf<Fan> {
public:
  virtual void onPhysicalProperties() {}
  virtual void onManaged() {}
  virtual void onOffOnPowerLoss() {}
};

class ZOR_API Fan::Notifiee : public Zor::NotifieeOf<Fan> {};

struct Fan::Attr {
  struct Id : Zor::KeyAttr<0x102, "id", &Fan::id_> {};
  struct PhysicalProperties
      : Zor::ChildAttr<0x103, "physicalProperties", &Fan::physicalProperties_,
                       &Fan::physicalPropertiesIs, &Fan::physicalPropertiesDel> {
    static void on(auto& watcher) { watcher.onPhysicalProperties(); }
  };
  struct Managed : Zor::ValueAttr<0x104, "managed", &Fan::managed_, &Fan::managedIs> {
    static void on(auto& watcher) { watcher.onManaged(); }
  };
  struct OffOnPowerLoss
      : Zor::ValueAttr<0x105, "offOnPowerLoss", &Fan::offOnPowerLoss_, &Fan::offOnPowerLossIs> {
    static void on(auto& watcher) { watcher.onOffOnPowerLoss(); }
  };
  using All = Zor::AttrList<Id, PhysicalProperties, Managed, OffOnPowerLoss>;
  using Args = Zor::ArgList<Zor::Arg<"id", &Fan::id>>;
  using FwkKey = FanId;
};

template <class Base>
class ZOR_API Fan::ZorHandlers : public Base {
public:
  using Base::Base;
  void onPhysicalProperties() { this->template zorChanged<Attr::PhysicalProperties>(); }
  void onManaged() { this->template zorChanged<Attr::Managed>(); }
  void onOffOnPowerLoss() { this->template zorChanged<Attr::OffOnPowerLoss>(); }
};

} // namespace Inventory::PowerSupply
