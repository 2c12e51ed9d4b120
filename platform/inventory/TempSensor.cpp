/*
 * Implements the mutators of a sensor, each as one call that passes the new value and its Attr
 * entry to Zor::assign. The entry names the member, so the pairing of method and entry decides
 * what is changed. The bodies do not compare one attribute with another, so the thresholds can be
 * set in any order. The sensorId has no mutator, since its member is const.
 */
#include "platform/inventory/TempSensor.h"

#include "Zor/attr/Values.h"

namespace Inventory {

// Leaves sensorId_ alone. A sensor built with number 5 and then given local number 2 still answers
// 5 from sensorId().
void TempSensor::localIdIs(Hardware::SensorId localId) {
  Zor::assign<Attr::LocalId>(*this, localId);
}
void TempSensor::descriptionIs(Zor::String8 description) {
  Zor::assign<Attr::Description>(*this, description);
}
void TempSensor::groupNameIs(Zor::String8 groupName) {
  Zor::assign<Attr::GroupName>(*this, groupName);
}
void TempSensor::overheatThresholdIs(Units::Celsius const& overheatThreshold) {
  Zor::assign<Attr::OverheatThreshold>(*this, overheatThreshold);
}
void TempSensor::criticalThresholdIs(Units::Celsius const& criticalThreshold) {
  Zor::assign<Attr::CriticalThreshold>(*this, criticalThreshold);
}
void TempSensor::targetTemperatureIs(Units::Celsius const& targetTemperature) {
  Zor::assign<Attr::TargetTemperature>(*this, targetTemperature);
}
// The gain is kept once per airflow direction, and so is the period. Setting one of the pair does
// not touch the other, so a full tuning takes four calls.
void TempSensor::ultimateGainFrontToBackIs(double const& ultimateGainFrontToBack) {
  Zor::assign<Attr::UltimateGainFrontToBack>(*this, ultimateGainFrontToBack);
}
void TempSensor::ultimateGainBackToFrontIs(double const& ultimateGainBackToFront) {
  Zor::assign<Attr::UltimateGainBackToFront>(*this, ultimateGainBackToFront);
}
void TempSensor::ultimatePeriodFrontToBackIs(double const& ultimatePeriodFrontToBack) {
  Zor::assign<Attr::UltimatePeriodFrontToBack>(*this, ultimatePeriodFrontToBack);
}
void TempSensor::ultimatePeriodBackToFrontIs(double const& ultimatePeriodBackToFront) {
  Zor::assign<Attr::UltimatePeriodBackToFront>(*this, ultimatePeriodBackToFront);
}
void TempSensor::hystTempIs(Units::Celsius const& hystTemp) {
  Zor::assign<Attr::HystTemp>(*this, hystTemp);
}
void TempSensor::positionIs(Hardware::TempSensorPosition position) {
  Zor::assign<Attr::Position>(*this, position);
}
void TempSensor::offsetIs(Units::Celsius const& offset) {
  Zor::assign<Attr::Offset>(*this, offset);
}
void TempSensor::truThermEnableIs(bool truThermEnable) {
  Zor::assign<Attr::TruThermEnable>(*this, truThermEnable);
}
void TempSensor::alertDisabledIs(bool alertDisabled) {
  Zor::assign<Attr::AlertDisabled>(*this, alertDisabled);
}
void TempSensor::ignoreForBoardInitializationIs(bool ignoreForBoardInitialization) {
  Zor::assign<Attr::IgnoreForBoardInitialization>(*this, ignoreForBoardInitialization);
}

} // namespace Inventory
