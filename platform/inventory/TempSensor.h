/*
 * Keeps the identity, limits, cooling parameters and flags of one temperature sensor. The sensor
 * number is fixed at construction; the other attributes start from defaults and change through
 * virtual mutators, which are implemented in TempSensor.cpp with Zor::assign. Attr ties each
 * member to its number, name and, where it can change, its mutator and hook. A watcher receives
 * changes through the hooks of NotifieeConst, while ZorHandlers turns the same hooks into
 * zorChanged calls.
 */
#pragma once

#include "Zor/entity/EntityOf.h"
#include "platform/inventory/Values.h"

namespace Inventory {

/// A temperature sensor, with its limits and the tuning of the cooling that follows it.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API TempSensor : public Zor::EntityOf<TempSensor> {
public:
  class NotifieeConst;
  class Notifiee;
  // Defined after the class, whose private members its entries name by address; a nested type has
  // access to them.
  struct Attr;
  template <class Base>
  class ZorHandlers;

  static constexpr std::string_view zorTypeName = "Inventory::TempSensor";
  static Zor::ZorType* _fwkType();

  // Takes no name, unlike the other entities here: the base gets an empty one and the number
  // identifies the sensor. Args therefore holds sensorId and no NameArg.
  explicit TempSensor(Hardware::SensorId sensorId) : EntityOf(""), sensorId_(sensorId) {}

  // This is Hardware::SensorId, which wraps an unsigned char, so numbers run from 0 to 255.
  // Inventory::Sensor::SensorId is a separate type for voltage sensors, and the two do not mix.
  Hardware::SensorId sensorId() const { return zorRead(sensorId_); }
  Hardware::SensorId localId() const { return zorRead(localId_); }
  // The mutators are virtual, and Attr names them by pointer to member, so a call through such a
  // pointer also reaches an override.
  virtual void localIdIs(Hardware::SensorId localId);
  Zor::String8 description() const { return zorRead(description_); }
  virtual void descriptionIs(Zor::String8 description);
  Zor::String8 groupName() const { return zorRead(groupName_); }
  virtual void groupNameIs(Zor::String8 groupName);
  Units::Celsius overheatThreshold() const { return zorRead(overheatThreshold_); }
  virtual void overheatThresholdIs(Units::Celsius const& overheatThreshold);
  Units::Celsius criticalThreshold() const { return zorRead(criticalThreshold_); }
  virtual void criticalThresholdIs(Units::Celsius const& criticalThreshold);
  Units::Celsius targetTemperature() const { return zorRead(targetTemperature_); }
  virtual void targetTemperatureIs(Units::Celsius const& targetTemperature);
  // Gains and periods are bare doubles, with no unit type to keep them apart. Passing a period
  // where a gain is meant compiles.
  double ultimateGainFrontToBack() const { return zorRead(ultimateGainFrontToBack_); }
  virtual void ultimateGainFrontToBackIs(double const& ultimateGainFrontToBack);
  double ultimateGainBackToFront() const { return zorRead(ultimateGainBackToFront_); }
  virtual void ultimateGainBackToFrontIs(double const& ultimateGainBackToFront);
  double ultimatePeriodFrontToBack() const { return zorRead(ultimatePeriodFrontToBack_); }
  virtual void ultimatePeriodFrontToBackIs(double const& ultimatePeriodFrontToBack);
  double ultimatePeriodBackToFront() const { return zorRead(ultimatePeriodBackToFront_); }
  virtual void ultimatePeriodBackToFrontIs(double const& ultimatePeriodBackToFront);
  Units::Celsius hystTemp() const { return zorRead(hystTemp_); }
  virtual void hystTempIs(Units::Celsius const& hystTemp);
  Hardware::TempSensorPosition position() const { return zorRead(position_); }
  // To get a position from a raw number, use Hardware::TempSensorPositionInstance: 0 to 2 are
  // enumerators, and 3 raises Zor::RangeException. A plain cast makes no such check.
  virtual void positionIs(Hardware::TempSensorPosition position);
  Units::Celsius offset() const { return zorRead(offset_); }
  virtual void offsetIs(Units::Celsius const& offset);
  bool truThermEnable() const { return zorRead(truThermEnable_); }
  virtual void truThermEnableIs(bool truThermEnable);
  bool alertDisabled() const { return zorRead(alertDisabled_); }
  virtual void alertDisabledIs(bool alertDisabled);
  bool ignoreForBoardInitialization() const { return zorRead(ignoreForBoardInitialization_); }
  virtual void ignoreForBoardInitializationIs(bool ignoreForBoardInitialization);

private:
  // Must stay declared before localId_, whose initializer reads it; members are initialised in the
  // order of their declaration.
  Hardware::SensorId const sensorId_;
  // Starts equal to the sensor number: a sensor built with SensorId(7) answers 7 from localId()
  // until localIdIs() changes it. It does not follow sensorId_ afterwards, though that one never
  // changes.
  Hardware::SensorId localId_ = sensorId_;
  Zor::String8 description_;
  Zor::String8 groupName_;
  // Begins as a default-built Celsius. Unlike Watts, Celsius defines no unknown() value that would
  // mark a threshold as not yet set.
  Units::Celsius overheatThreshold_;
  Units::Celsius criticalThreshold_;
  Units::Celsius targetTemperature_;
  // Zero until set. The four doubles need their initializers, since the constructor does not
  // mention them and they would otherwise be indeterminate.
  double ultimateGainFrontToBack_ = 0;
  double ultimateGainBackToFront_ = 0;
  double ultimatePeriodFrontToBack_ = 0;
  double ultimatePeriodBackToFront_ = 0;
  Units::Celsius hystTemp_;
  // The first enumerator, 0, stands until a position is given.
  Hardware::TempSensorPosition position_ = Hardware::positionOther;
  Units::Celsius offset_;
  // The three flags start out false, so the thermal option, the disabling of alerts and the
  // skipping at board initialization each have to be asked for.
  bool truThermEnable_ = false;
  bool alertDisabled_ = false;
  bool ignoreForBoardInitialization_ = false;
};

// Has one empty hook for each attribute that can change, sixteen in all. There is none for
// sensorId, which is const. The hooks carry no value, so a watcher reads the new one from the
// sensor's getter.
class ZOR_API TempSensor::NotifieeConst : public Zor::ReactorOf<TempSensor> {
public:
  virtual void onLocalId() {}
  virtual void onDescription() {}
  virtual void onGroupName() {}
  virtual void onOverheatThreshold() {}
  virtual void onCriticalThreshold() {}
  virtual void onTargetTemperature() {}
  virtual void onUltimateGainFrontToBack() {}
  virtual void onUltimateGainBackToFront() {}
  virtual void onUltimatePeriodFrontToBack() {}
  virtual void onUltimatePeriodBackToFront() {}
  virtual void onHystTemp() {}
  virtual void onPosition() {}
  virtual void onOffset() {}
  virtual void onTruThermEnable() {}
  virtual void onAlertDisabled() {}
  virtual void onIgnoreForBoardInitialization() {}
};

class ZOR_API TempSensor::Notifiee : public Zor::NotifieeOf<TempSensor> {};

// An attribute that can change appears in several places that must agree: member, getter and
// mutator in the class, a hook in NotifieeConst, an entry here and in All, and a forwarder in
// ZorHandlers. The numbers are hexadecimal, so 0x109 is followed by 0x10a and 0x10f by 0x110;
// 0x102 to 0x112 makes seventeen entries.
struct TempSensor::Attr {
  // A key entry has neither mutator nor on(), because the value is fixed by the constructor.
  struct SensorId : Zor::KeyAttr<0x102, "sensorId", &TempSensor::sensorId_> {};
  struct LocalId : Zor::ValueAttr<0x103, "localId", &TempSensor::localId_, &TempSensor::localIdIs> {
    // The watcher's type is left open, so any class with a hook of this name will do.
    static void on(auto& watcher) { watcher.onLocalId(); }
  };
  // The two strings use TextAttr, whereas numbers, enumerations and flags use ValueAttr.
  struct Description
      : Zor::TextAttr<0x104, "description", &TempSensor::description_, &TempSensor::descriptionIs> {
    static void on(auto& watcher) { watcher.onDescription(); }
  };
  struct GroupName
      : Zor::TextAttr<0x105, "groupName", &TempSensor::groupName_, &TempSensor::groupNameIs> {
    static void on(auto& watcher) { watcher.onGroupName(); }
  };
  struct OverheatThreshold
      : Zor::ValueAttr<0x106, "overheatThreshold", &TempSensor::overheatThreshold_,
                       &TempSensor::overheatThresholdIs> {
    static void on(auto& watcher) { watcher.onOverheatThreshold(); }
  };
  struct CriticalThreshold
      : Zor::ValueAttr<0x107, "criticalThreshold", &TempSensor::criticalThreshold_,
                       &TempSensor::criticalThresholdIs> {
    static void on(auto& watcher) { watcher.onCriticalThreshold(); }
  };
  struct TargetTemperature
      : Zor::ValueAttr<0x108, "targetTemperature", &TempSensor::targetTemperature_,
                       &TempSensor::targetTemperatureIs> {
    static void on(auto& watcher) { watcher.onTargetTemperature(); }
  };
  // Names, members and mutators of the four tuning entries differ by a word or two and share the
  // type double, so a mix-up between them would still compile.
  struct UltimateGainFrontToBack
      : Zor::ValueAttr<0x109, "ultimateGainFrontToBack", &TempSensor::ultimateGainFrontToBack_,
                       &TempSensor::ultimateGainFrontToBackIs> {
    static void on(auto& watcher) { watcher.onUltimateGainFrontToBack(); }
  };
  struct UltimateGainBackToFront
      : Zor::ValueAttr<0x10a, "ultimateGainBackToFront", &TempSensor::ultimateGainBackToFront_,
                       &TempSensor::ultimateGainBackToFrontIs> {
    static void on(auto& watcher) { watcher.onUltimateGainBackToFront(); }
  };
  struct UltimatePeriodFrontToBack
      : Zor::ValueAttr<0x10b, "ultimatePeriodFrontToBack", &TempSensor::ultimatePeriodFrontToBack_,
                       &TempSensor::ultimatePeriodFrontToBackIs> {
    static void on(auto& watcher) { watcher.onUltimatePeriodFrontToBack(); }
  };
  struct UltimatePeriodBackToFront
      : Zor::ValueAttr<0x10c, "ultimatePeriodBackToFront", &TempSensor::ultimatePeriodBackToFront_,
                       &TempSensor::ultimatePeriodBackToFrontIs> {
    static void on(auto& watcher) { watcher.onUltimatePeriodBackToFront(); }
  };
  struct HystTemp
      : Zor::ValueAttr<0x10d, "hystTemp", &TempSensor::hystTemp_, &TempSensor::hystTempIs> {
    static void on(auto& watcher) { watcher.onHystTemp(); }
  };
  struct Position
      : Zor::ValueAttr<0x10e, "position", &TempSensor::position_, &TempSensor::positionIs> {
    static void on(auto& watcher) { watcher.onPosition(); }
  };
  struct Offset : Zor::ValueAttr<0x10f, "offset", &TempSensor::offset_, &TempSensor::offsetIs> {
    static void on(auto& watcher) { watcher.onOffset(); }
  };
  struct TruThermEnable : Zor::ValueAttr<0x110, "truThermEnable", &TempSensor::truThermEnable_,
                                         &TempSensor::truThermEnableIs> {
    static void on(auto& watcher) { watcher.onTruThermEnable(); }
  };
  struct AlertDisabled : Zor::ValueAttr<0x111, "alertDisabled", &TempSensor::alertDisabled_,
                                        &TempSensor::alertDisabledIs> {
    static void on(auto& watcher) { watcher.onAlertDisabled(); }
  };
  struct IgnoreForBoardInitialization
      : Zor::ValueAttr<0x112, "ignoreForBoardInitialization",
                       &TempSensor::ignoreForBoardInitialization_,
                       &TempSensor::ignoreForBoardInitializationIs> {
    static void on(auto& watcher) { watcher.onIgnoreForBoardInitialization(); }
  };
  using All =
      Zor::AttrList<SensorId, LocalId, Description, GroupName, OverheatThreshold, CriticalThreshold,
                    TargetTemperature, UltimateGainFrontToBack, UltimateGainBackToFront,
                    UltimatePeriodFrontToBack, UltimatePeriodBackToFront, HystTemp, Position,
                    Offset, TruThermEnable, AlertDisabled, IgnoreForBoardInitialization>;
  using Args = Zor::ArgList<Zor::Arg<"sensorId", &TempSensor::sensorId>>;
};

// Derives straight from Base, because TempSensor derives straight from EntityOf and has no
// handlers of a parent model to include. FruBase chains through ComponentBase instead.
template <class Base>
class ZOR_API TempSensor::ZorHandlers : public Base {
public:
  using Base::Base;
  // zorChanged comes from a base that depends on the template parameter. It is found only through
  // this->, and the word template is needed for the < to be read as the start of its arguments.
  void onLocalId() { this->template zorChanged<Attr::LocalId>(); }
  void onDescription() { this->template zorChanged<Attr::Description>(); }
  void onGroupName() { this->template zorChanged<Attr::GroupName>(); }
  void onOverheatThreshold() { this->template zorChanged<Attr::OverheatThreshold>(); }
  void onCriticalThreshold() { this->template zorChanged<Attr::CriticalThreshold>(); }
  void onTargetTemperature() { this->template zorChanged<Attr::TargetTemperature>(); }
  // Hook and attribute are paired by hand. Naming the other direction here would compile, and
  // would report a change of the wrong attribute.
  void onUltimateGainFrontToBack() { this->template zorChanged<Attr::UltimateGainFrontToBack>(); }
  void onUltimateGainBackToFront() { this->template zorChanged<Attr::UltimateGainBackToFront>(); }
  void onUltimatePeriodFrontToBack() {
    this->template zorChanged<Attr::UltimatePeriodFrontToBack>();
  }
  void onUltimatePeriodBackToFront() {
    this->template zorChanged<Attr::UltimatePeriodBackToFront>();
  }
  void onHystTemp() { this->template zorChanged<Attr::HystTemp>(); }
  void onPosition() { this->template zorChanged<Attr::Position>(); }
  void onOffset() { this->template zorChanged<Attr::Offset>(); }
  void onTruThermEnable() { this->template zorChanged<Attr::TruThermEnable>(); }
  void onAlertDisabled() { this->template zorChanged<Attr::AlertDisabled>(); }
  // The last of the forwarders; with it, each hook of NotifieeConst has its counterpart.
  void onIgnoreForBoardInitialization() {
    this->template zorChanged<Attr::IgnoreForBoardInitialization>();
  }
};

} // namespace Inventory
