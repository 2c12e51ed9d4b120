#pragma once

#include "Zor/collections/HashMap.h"
#include "platform/inventory/TempSensor.h"

namespace Inventory::PowerSupply {

/// A temperature sensor of a field-replaceable supply.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API TempSensor : public Zor::EntityOf<TempSensor, Inventory::TempSensor>,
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

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::TempSensor";
  static Zor::ZorType* _fwkType();

  explicit TempSensor(Hardware::SensorId sensorId);

  bool offOnPowerLoss() const { return zorRead(offOnPowerLoss_); }
  void offOnPowerLossIs(bool offOnPowerLoss);

  /// Unlike the keys of other members, it counts a read.
  Hardware::SensorId zorKey() const { return sensorId(); }

private:
  bool offOnPowerLoss_ = false;
};

class ZOR_API TempSensor::NotifieeConst : public Zor::ReactorOf<TempSensor> {
public:
  virtual void onOffOnPowerLoss() {}
};

class ZOR_API TempSensor::Notifiee : public Zor::NotifieeOf<TempSensor> {};

struct TempSensor::Attr {
  struct OffOnPowerLoss : Zor::ValueAttr<0x182, "offOnPowerLoss", &TempSensor::offOnPowerLoss_,
                                         &TempSensor::offOnPowerLossIs> {
    static void on(auto& watcher) { watcher.onOffOnPowerLoss(); }
  };
  using All = Zor::AttrList<OffOnPowerLoss>;
  using Args = Zor::ArgList<Zor::Arg<"sensorId", &TempSensor::sensorId>>;
};

template <class Base>
class ZOR_API TempSensor::ZorHandlers : public Inventory::TempSensor::ZorHandlers<Base> {
  using Inherited = Inventory::TempSensor::ZorHandlers<Base>;

public:
  using Inherited::Inherited;
  void onOffOnPowerLoss() { this->template zorChanged<Attr::OffOnPowerLoss>(); }
};

} // namespace Inventory::PowerSupply
