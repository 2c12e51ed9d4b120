#pragma once

#include "platform/inventory/FruBase.h"
#include "platform/inventory/Referents.h"

namespace Inventory::PowerSupply {

/// A supply that is built into the chassis.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API PowerSupplyFixed : public Zor::EntityOf<PowerSupplyFixed, FruBase>,
                                 public Zor::HashMember {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::PowerSupplyFixed";
  static Zor::ZorType* _fwkType();

  explicit PowerSupplyFixed(Inventory::SlotId slotId);

  Inventory::SlotId slotId() const { return zorRead(slotId_); }
  Units::Watts capacity() const { return zorRead(capacity_); }
  void capacityIs(Units::Watts const& capacity);
  Zor::Ptr<Gpo> powerOk() const { return zorRead(powerOk_); }
  void powerOkIs(Zor::Ptr<Gpo> const& powerOk);

  Inventory::SlotId zorKey() const { return slotId_; }

private:
  Inventory::SlotId const slotId_;
  Units::Watts capacity_ = Units::Watts::unknown();
  Zor::Ptr<Gpo> powerOk_;
};

class ZOR_API PowerSupplyFixed::NotifieeConst : public Zor::ReactorOf<PowerSupplyFixed> {
public:
  virtual void onCapacity() {}
  virtual void onPowerOk() {}
};

class ZOR_API PowerSupplyFixed::Notifiee : public Zor::NotifieeOf<PowerSupplyFixed> {};

struct PowerSupplyFixed::Attr {
  struct SlotId : Zor::KeyAttr<0x202, "slotId", &PowerSupplyFixed::slotId_> {};
  struct Capacity : Zor::ValueAttr<0x203, "capacity", &PowerSupplyFixed::capacity_,
                                   &PowerSupplyFixed::capacityIs> {
    static void on(auto& watcher) { watcher.onCapacity(); }
  };
  struct PowerOk : Zor::ReferenceAttr<0x204, "powerOk", &PowerSupplyFixed::powerOk_,
                                      &PowerSupplyFixed::powerOkIs> {
    static void on(auto& watcher) { watcher.onPowerOk(); }
  };
  using All = Zor::AttrList<SlotId, Capacity, PowerOk>;
  using Args = Zor::ArgList<Zor::Arg<"slotId", &PowerSupplyFixed::slotId>>;
  using FwkKey = Inventory::SlotId;
};

template <class Base>
class ZOR_API PowerSupplyFixed::ZorHandlers : public FruBase::ZorHandlers<Base> {
  using Inherited = FruBase::ZorHandlers<Base>;

public:
  using Inherited::Inherited;
  void onCapacity() { this->template zorChanged<Attr::Capacity>(); }
  void onPowerOk() { this->template zorChanged<Attr::PowerOk>(); }
};

} // namespace Inventory::PowerSupply
