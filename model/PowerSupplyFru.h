#pragma once

#include "model/ElectricalSensors.h"
#include "model/Fan.h"
#include "model/TempSensor.h"
#include "platform/inventory/FruBase.h"
#include "platform/inventory/SmbusDevice.h"

namespace Inventory::PowerSupply {

/// A field-replaceable supply, with its sensors and fans. The device that it refers to is not its
/// own.
///
/// A voltage or current sensor is found by its name alone. The one that is there receives the
/// description, even an input sensor that is then replaced by one of another name.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API PowerSupplyFru : public Zor::EntityOf<PowerSupplyFru, FruBase> {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  using TempSensorMap = Zor::HashMap<TempSensor, Hardware::SensorId, TempSensor>;
  using OutputVoltageSensorMap = Zor::HashMap<OutputVoltageSensor, Zor::Name, OutputVoltageSensor>;
  using OutputCurrentSensorMap = Zor::HashMap<OutputCurrentSensor, Zor::Name, OutputCurrentSensor>;
  using FanMap = Zor::HashMap<Fan, FanId, Fan>;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::PowerSupplyFru";
  static Zor::ZorType* _fwkType();

  explicit PowerSupplyFru(Inventory::SlotId slotId);
  ~PowerSupplyFru() override;

  Inventory::SlotId slotId() const { return zorRead(slotId_); }
  Units::Watts capacity() const { return zorRead(capacity_); }
  void capacityIs(Units::Watts const& capacity);

  TempSensorMap const& tempSensor() const { return tempSensor_; }
  Zor::Ptr<TempSensor> tempSensor(Hardware::SensorId sensorId) const {
    return zorRead(tempSensor_)[sensorId];
  }
  Zor::Ptr<TempSensor> tempSensorIs(Hardware::SensorId sensorId);
  Zor::Ptr<TempSensor> tempSensorDel(Hardware::SensorId sensorId);
  Zor::Ptr<TempSensor> tempSensorDel(TempSensorMap::Iterator& at);
  void tempSensorDelAll();
  void tempSensorNotify(Hardware::SensorId sensorId);
  /// Enters a new member without counting or notifying. Raises Zor::NameInUseException if the
  /// key is taken.
  Zor::Ptr<TempSensor> newTempSensor(Hardware::SensorId sensorId);

  Zor::Ptr<InputVoltageSensor> inputVoltageSensor() const { return zorRead(inputVoltageSensor_); }
  Zor::Ptr<InputVoltageSensor> inputVoltageSensorIs(Zor::Name name, Zor::String8 description);
  Zor::Ptr<InputVoltageSensor> inputVoltageSensorDel();
  /// Makes a child that the parent does not hold: `inputVoltageSensor()` does not give it, and it
  /// lives as long as the caller keeps it. `inputVoltageSensorIs` makes the one that the parent
  /// keeps.
  Zor::Ptr<InputVoltageSensor> newInputVoltageSensor(Zor::Name name, Zor::String8 description);

  Zor::Ptr<InputCurrentSensor> inputCurrentSensor() const { return zorRead(inputCurrentSensor_); }
  Zor::Ptr<InputCurrentSensor> inputCurrentSensorIs(Zor::Name name, Zor::String8 description);
  Zor::Ptr<InputCurrentSensor> inputCurrentSensorDel();
  /// Makes a child that the parent does not hold: `inputCurrentSensor()` does not give it, and it
  /// lives as long as the caller keeps it. `inputCurrentSensorIs` makes the one that the parent
  /// keeps.
  Zor::Ptr<InputCurrentSensor> newInputCurrentSensor(Zor::Name name, Zor::String8 description);

  OutputVoltageSensorMap const& outputVoltageSensor() const { return outputVoltageSensor_; }
  Zor::Ptr<OutputVoltageSensor> outputVoltageSensor(Zor::Name name) const {
    return zorRead(outputVoltageSensor_)[name];
  }
  Zor::Ptr<OutputVoltageSensor> outputVoltageSensorIs(Zor::Name name, Zor::String8 description);
  Zor::Ptr<OutputVoltageSensor> outputVoltageSensorDel(Zor::Name name);
  Zor::Ptr<OutputVoltageSensor> outputVoltageSensorDel(OutputVoltageSensorMap::Iterator& at);
  void outputVoltageSensorDelAll();
  void outputVoltageSensorNotify(Zor::Name name);
  /// Enters a new member without counting or notifying. Raises Zor::NameInUseException if the
  /// key is taken.
  Zor::Ptr<OutputVoltageSensor> newOutputVoltageSensor(Zor::Name name, Zor::String8 description);

  OutputCurrentSensorMap const& outputCurrentSensor() const { return outputCurrentSensor_; }
  Zor::Ptr<OutputCurrentSensor> outputCurrentSensor(Zor::Name name) const {
    return zorRead(outputCurrentSensor_)[name];
  }
  Zor::Ptr<OutputCurrentSensor> outputCurrentSensorIs(Zor::Name name, Zor::String8 description);
  Zor::Ptr<OutputCurrentSensor> outputCurrentSensorDel(Zor::Name name);
  Zor::Ptr<OutputCurrentSensor> outputCurrentSensorDel(OutputCurrentSensorMap::Iterator& at);
  void outputCurrentSensorDelAll();
  void outputCurrentSensorNotify(Zor::Name name);
  /// Enters a new member without counting or notifying. Raises Zor::NameInUseException if the
  /// key is taken.
  Zor::Ptr<OutputCurrentSensor> newOutputCurrentSensor(Zor::Name name, Zor::String8 description);

  FanMap const& fan() const { return fan_; }
  Zor::Ptr<Fan> fan(FanId id) const { return zorRead(fan_)[id]; }
  Zor::Ptr<Fan> fanIs(FanId id);
  Zor::Ptr<Fan> fanDel(FanId id);
  Zor::Ptr<Fan> fanDel(FanMap::Iterator& at);
  void fanDelAll();
  void fanNotify(FanId id);
  /// Enters a new member without counting or notifying. Raises Zor::NameInUseException if the
  /// key is taken.
  Zor::Ptr<Fan> newFan(FanId id);

  Zor::Ptr<Smbus::Device> deviceBase() const { return zorRead(deviceBase_); }
  void deviceBaseIs(Zor::Ptr<Smbus::Device> const& deviceBase);
  Hardware::SmbusDeviceId idPromAddrOffset() const { return zorRead(idPromAddrOffset_); }
  void idPromAddrOffsetIs(Hardware::SmbusDeviceId idPromAddrOffset);
  Hardware::SmbusDeviceId deviceAddrOffset() const { return zorRead(deviceAddrOffset_); }
  void deviceAddrOffsetIs(Hardware::SmbusDeviceId deviceAddrOffset);

private:
  Inventory::SlotId const slotId_;
  Units::Watts capacity_ = Units::Watts::unknown();
  TempSensorMap tempSensor_;
  Zor::Ptr<InputVoltageSensor> inputVoltageSensor_;
  Zor::Ptr<InputCurrentSensor> inputCurrentSensor_;
  OutputVoltageSensorMap outputVoltageSensor_;
  OutputCurrentSensorMap outputCurrentSensor_;
  FanMap fan_;
  Zor::Ptr<Smbus::Device> deviceBase_;
  Hardware::SmbusDeviceId idPromAddrOffset_;
  Hardware::SmbusDeviceId deviceAddrOffset_;
};

class ZOR_API PowerSupplyFru::NotifieeConst : public Zor::ReactorOf<PowerSupplyFru> {
public:
  virtual void onCapacity() {}
  virtual void onTempSensor(Hardware::SensorId /*sensorId*/) {}
  virtual void onTempSensorzorImmediate() {}
  virtual void onTempSensor() {}
  virtual void onInputVoltageSensor() {}
  virtual void onInputCurrentSensor() {}
  virtual void onOutputVoltageSensor(Zor::Name /*name*/) {}
  virtual void onOutputVoltageSensorzorImmediate() {}
  virtual void onOutputVoltageSensor() {}
  virtual void onOutputCurrentSensor(Zor::Name /*name*/) {}
  virtual void onOutputCurrentSensorzorImmediate() {}
  virtual void onOutputCurrentSensor() {}
  virtual void onFan(FanId /*id*/) {}
  virtual void onFanzorImmediate() {}
  virtual void onFan() {}
  virtual void onDeviceBase() {}
  virtual void onIdPromAddrOffset() {}
  virtual void onDeviceAddrOffset() {}
};

class ZOR_API PowerSupplyFru::Notifiee : public Zor::NotifieeOf<PowerSupplyFru> {};

struct PowerSupplyFru::Attr {
  struct SlotId : Zor::KeyAttr<0x202, "slotId", &PowerSupplyFru::slotId_> {};
  struct Capacity
      : Zor::ValueAttr<0x203, "capacity", &PowerSupplyFru::capacity_, &PowerSupplyFru::capacityIs> {
    static void on(auto& watcher) { watcher.onCapacity(); }
  };
  struct TempSensor : Zor::CollectionAttr<0x204, "tempSensor", &PowerSupplyFru::tempSensor_,
                                          &PowerSupplyFru::tempSensorIs> {
    static void on(auto& watcher, auto const&... key) { watcher.onTempSensor(key...); }
  };
  struct InputVoltageSensor
      : Zor::ChildAttr<0x205, "inputVoltageSensor", &PowerSupplyFru::inputVoltageSensor_,
                       &PowerSupplyFru::inputVoltageSensorIs,
                       &PowerSupplyFru::inputVoltageSensorDel> {
    static void on(auto& watcher) { watcher.onInputVoltageSensor(); }
  };
  struct InputCurrentSensor
      : Zor::ChildAttr<0x206, "inputCurrentSensor", &PowerSupplyFru::inputCurrentSensor_,
                       &PowerSupplyFru::inputCurrentSensorIs,
                       &PowerSupplyFru::inputCurrentSensorDel> {
    static void on(auto& watcher) { watcher.onInputCurrentSensor(); }
  };
  struct OutputVoltageSensor
      : Zor::CollectionAttr<0x207, "outputVoltageSensor", &PowerSupplyFru::outputVoltageSensor_,
                            &PowerSupplyFru::outputVoltageSensorIs> {
    static void on(auto& watcher, auto const&... key) { watcher.onOutputVoltageSensor(key...); }
  };
  struct OutputCurrentSensor
      : Zor::CollectionAttr<0x208, "outputCurrentSensor", &PowerSupplyFru::outputCurrentSensor_,
                            &PowerSupplyFru::outputCurrentSensorIs> {
    static void on(auto& watcher, auto const&... key) { watcher.onOutputCurrentSensor(key...); }
  };
  struct Fan : Zor::CollectionAttr<0x209, "fan", &PowerSupplyFru::fan_, &PowerSupplyFru::fanIs> {
    static void on(auto& watcher, auto const&... key) { watcher.onFan(key...); }
  };
  struct DeviceBase : Zor::ReferenceAttr<0x20a, "deviceBase", &PowerSupplyFru::deviceBase_,
                                         &PowerSupplyFru::deviceBaseIs> {
    static void on(auto& watcher) { watcher.onDeviceBase(); }
  };
  struct IdPromAddrOffset
      : Zor::ValueAttr<0x20b, "idPromAddrOffset", &PowerSupplyFru::idPromAddrOffset_,
                       &PowerSupplyFru::idPromAddrOffsetIs> {
    static void on(auto& watcher) { watcher.onIdPromAddrOffset(); }
  };
  struct DeviceAddrOffset
      : Zor::ValueAttr<0x20c, "deviceAddrOffset", &PowerSupplyFru::deviceAddrOffset_,
                       &PowerSupplyFru::deviceAddrOffsetIs> {
    static void on(auto& watcher) { watcher.onDeviceAddrOffset(); }
  };
  using All = Zor::AttrList<SlotId, Capacity, TempSensor, InputVoltageSensor, InputCurrentSensor,
                            OutputVoltageSensor, OutputCurrentSensor, Fan, DeviceBase,
                            IdPromAddrOffset, DeviceAddrOffset>;
  using Args = Zor::ArgList<Zor::Arg<"slotId", &PowerSupplyFru::slotId>>;
};

template <class Base>
class ZOR_API PowerSupplyFru::ZorHandlers : public FruBase::ZorHandlers<Base> {
  using Inherited = FruBase::ZorHandlers<Base>;

public:
  using Inherited::Inherited;
  void onCapacity() { this->template zorChanged<Attr::Capacity>(); }
  void onTempSensor(Hardware::SensorId sensorId) {
    this->template zorChanged<Attr::TempSensor>(sensorId);
  }
  void onTempSensor() { this->template zorChanged<Attr::TempSensor>(); }
  void onInputVoltageSensor() { this->template zorChanged<Attr::InputVoltageSensor>(); }
  void onInputCurrentSensor() { this->template zorChanged<Attr::InputCurrentSensor>(); }
  void onOutputVoltageSensor(Zor::Name name) {
    this->template zorChanged<Attr::OutputVoltageSensor>(name);
  }
  void onOutputVoltageSensor() { this->template zorChanged<Attr::OutputVoltageSensor>(); }
  void onOutputCurrentSensor(Zor::Name name) {
    this->template zorChanged<Attr::OutputCurrentSensor>(name);
  }
  void onOutputCurrentSensor() { this->template zorChanged<Attr::OutputCurrentSensor>(); }
  void onFan(FanId id) { this->template zorChanged<Attr::Fan>(id); }
  void onFan() { this->template zorChanged<Attr::Fan>(); }
  void onDeviceBase() { this->template zorChanged<Attr::DeviceBase>(); }
  void onIdPromAddrOffset() { this->template zorChanged<Attr::IdPromAddrOffset>(); }
  void onDeviceAddrOffset() { this->template zorChanged<Attr::DeviceAddrOffset>(); }
};

} // namespace Inventory::PowerSupply
