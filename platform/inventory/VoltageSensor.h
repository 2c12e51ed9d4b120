/*
 * Keeps the settings of a voltage rail's sensor as attributes, each made of a private field, a
 * getter, a virtual setter, a handler and a descriptor in Attr. A descriptor binds an id and a
 * name to the field and the setter, and its on() picks the handler to call on a watcher.
 * ZorHandlers goes the other way and turns a handler call back into the descriptor's type for its
 * Base. A new attribute therefore needs an entry in each of these places, Attr::All included.
 */
#pragma once

#include "platform/inventory/Referents.h"
#include "platform/inventory/Values.h"

namespace Inventory::Sensor {

/// A sensor of a voltage rail. Its two references mean something only in this process, and are not
/// logged.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API VoltageSensor : public Zor::EntityOf<VoltageSensor> {
public:
  class NotifieeConst;
  class Notifiee;
  // Nested so that its descriptors may name the private fields, and defined below the class, where
  // those fields are declared.
  struct Attr;
  template <class Base>
  class ZorHandlers;

  static constexpr std::string_view zorTypeName = "Inventory::Sensor::VoltageSensor";
  static Zor::ZorType* _fwkType();

  // Only the name is given at construction, as Attr::Args says; the other attributes start at
  // their defaults and are set one by one.
  explicit VoltageSensor(Zor::Name name) : EntityOf(std::move(name)) {}

  Zor::String8 description() const { return zorRead(description_); }
  // A call through the member pointer in Attr::Description still reaches an override. The field is
  // private, so an override has to call this version for the value to be stored.
  virtual void descriptionIs(Zor::String8 description);
  Units::Volts expectedVoltage() const { return zorRead(expectedVoltage_); }
  virtual void expectedVoltageIs(Units::Volts const& expectedVoltage);
  // Returns the pointer by value: a caller's copy keeps naming the old status object after
  // envSensorStatusIs() has put another in its place.
  Zor::Ptr<Environment::Power::VoltageRailStatus> envSensorStatus() const {
    return zorRead(envSensorStatus_);
  }
  virtual void
  envSensorStatusIs(Zor::Ptr<Environment::Power::VoltageRailStatus> const& envSensorStatus);
  Zor::Ptr<Environment::Power::VoltageRailConfig> envSensorConfig() const {
    return zorRead(envSensorConfig_);
  }
  virtual void
  envSensorConfigIs(Zor::Ptr<Environment::Power::VoltageRailConfig> const& envSensorConfig);
  unsigned char maxMarginHighPercent() const { return zorRead(maxMarginHighPercent_); }
  // The parameter holds 0 to 255, and a wider argument is converted before the call: 300 arrives
  // as 44.
  virtual void maxMarginHighPercentIs(unsigned char maxMarginHighPercent);
  unsigned char maxMarginLowPercent() const { return zorRead(maxMarginLowPercent_); }
  virtual void maxMarginLowPercentIs(unsigned char maxMarginLowPercent);
  unsigned char defaultMarginPercent() const { return zorRead(defaultMarginPercent_); }
  virtual void defaultMarginPercentIs(unsigned char defaultMarginPercent);
  Sensor::SensorId sensorId() const { return zorRead(sensorId_); }
  virtual void sensorIdIs(Sensor::SensorId sensorId);

private:
  Zor::String8 description_;
  Units::Volts expectedVoltage_;
  Zor::Ptr<Environment::Power::VoltageRailStatus> envSensorStatus_;
  Zor::Ptr<Environment::Power::VoltageRailConfig> envSensorConfig_;
  // The margins need their initializers, since an unsigned char without one would hold an
  // indeterminate value until its first assignment.
  unsigned char maxMarginHighPercent_ = 0;
  unsigned char maxMarginLowPercent_ = 0;
  unsigned char defaultMarginPercent_ = 0;
  Sensor::SensorId sensorId_;
};

// The handlers have empty bodies, so a watcher overrides just those it needs. They carry no value:
// a watcher reads the new one from the sensor's getter.
class ZOR_API VoltageSensor::NotifieeConst : public Zor::ReactorOf<VoltageSensor> {
public:
  virtual void onDescription() {}
  virtual void onExpectedVoltage() {}
  virtual void onEnvSensorStatus() {}
  virtual void onEnvSensorConfig() {}
  virtual void onMaxMarginHighPercent() {}
  virtual void onMaxMarginLowPercent() {}
  virtual void onDefaultMarginPercent() {}
  virtual void onSensorId() {}
};

class ZOR_API VoltageSensor::Notifiee : public Zor::NotifieeOf<VoltageSensor> {};

struct VoltageSensor::Attr {
  struct Description : Zor::TextAttr<0x102, "description", &VoltageSensor::description_,
                                     &VoltageSensor::descriptionIs> {
    // The watcher's type is deduced, so this works for whatever class has an onDescription() that
    // can be called here.
    static void on(auto& watcher) { watcher.onDescription(); }
  };
  struct ExpectedVoltage
      : Zor::ValueAttr<0x103, "expectedVoltage", &VoltageSensor::expectedVoltage_,
                       &VoltageSensor::expectedVoltageIs> {
    static void on(auto& watcher) { watcher.onExpectedVoltage(); }
  };
  struct EnvSensorStatus
      : Zor::ReferenceAttr<0x104, "envSensorStatus", &VoltageSensor::envSensorStatus_,
                           &VoltageSensor::envSensorStatusIs> {
    static void on(auto& watcher) { watcher.onEnvSensorStatus(); }
    // Concerns logging alone: on() is declared as for the other attributes.
    static constexpr bool logged = false;
  };
  struct EnvSensorConfig
      : Zor::ReferenceAttr<0x105, "envSensorConfig", &VoltageSensor::envSensorConfig_,
                           &VoltageSensor::envSensorConfigIs> {
    static void on(auto& watcher) { watcher.onEnvSensorConfig(); }
    static constexpr bool logged = false;
  };
  struct MaxMarginHighPercent
      : Zor::ValueAttr<0x106, "maxMarginHighPercent", &VoltageSensor::maxMarginHighPercent_,
                       &VoltageSensor::maxMarginHighPercentIs> {
    static void on(auto& watcher) { watcher.onMaxMarginHighPercent(); }
  };
  struct MaxMarginLowPercent
      : Zor::ValueAttr<0x107, "maxMarginLowPercent", &VoltageSensor::maxMarginLowPercent_,
                       &VoltageSensor::maxMarginLowPercentIs> {
    static void on(auto& watcher) { watcher.onMaxMarginLowPercent(); }
  };
  struct DefaultMarginPercent
      : Zor::ValueAttr<0x108, "defaultMarginPercent", &VoltageSensor::defaultMarginPercent_,
                       &VoltageSensor::defaultMarginPercentIs> {
    static void on(auto& watcher) { watcher.onDefaultMarginPercent(); }
  };
  // Inside Attr the plain name SensorId means this descriptor; the type of the value is
  // Sensor::SensorId.
  struct SensorId
      : Zor::ValueAttr<0x109, "sensorId", &VoltageSensor::sensorId_, &VoltageSensor::sensorIdIs> {
    static void on(auto& watcher) { watcher.onSensorId(); }
  };
  using All =
      Zor::AttrList<Description, ExpectedVoltage, EnvSensorStatus, EnvSensorConfig,
                    MaxMarginHighPercent, MaxMarginLowPercent, DefaultMarginPercent, SensorId>;
  using Args = Zor::ArgList<Zor::NameArg>;
};

template <class Base>
class ZOR_API VoltageSensor::ZorHandlers : public Base {
public:
  using Base::Base;
  // Overrides by name and signature if Base declares the handler virtual. There is no override
  // keyword, so a misspelt name would compile as a new method that on() does not reach. The
  // template keyword is needed because Base is a dependent type.
  void onDescription() { this->template zorChanged<Attr::Description>(); }
  void onExpectedVoltage() { this->template zorChanged<Attr::ExpectedVoltage>(); }
  void onEnvSensorStatus() { this->template zorChanged<Attr::EnvSensorStatus>(); }
  void onEnvSensorConfig() { this->template zorChanged<Attr::EnvSensorConfig>(); }
  void onMaxMarginHighPercent() { this->template zorChanged<Attr::MaxMarginHighPercent>(); }
  void onMaxMarginLowPercent() { this->template zorChanged<Attr::MaxMarginLowPercent>(); }
  void onDefaultMarginPercent() { this->template zorChanged<Attr::DefaultMarginPercent>(); }
  void onSensorId() { this->template zorChanged<Attr::SensorId>(); }
};

} // namespace Inventory::Sensor
