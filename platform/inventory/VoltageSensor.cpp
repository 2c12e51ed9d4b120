/*
 * Each setter passes its value to Zor::assign with the Attr descriptor that binds the field to its
 * setter and handler, so none of them writes its field directly.
 */
#include "platform/inventory/VoltageSensor.h"

#include "Zor/attr/Values.h"

namespace Inventory::Sensor {

void VoltageSensor::descriptionIs(Zor::String8 description) {
  Zor::assign<Attr::Description>(*this, description);
}
void VoltageSensor::expectedVoltageIs(Units::Volts const& expectedVoltage) {
  Zor::assign<Attr::ExpectedVoltage>(*this, expectedVoltage);
}
void VoltageSensor::envSensorStatusIs(
    Zor::Ptr<Environment::Power::VoltageRailStatus> const& envSensorStatus) {
  Zor::assign<Attr::EnvSensorStatus>(*this, envSensorStatus);
}
void VoltageSensor::envSensorConfigIs(
    Zor::Ptr<Environment::Power::VoltageRailConfig> const& envSensorConfig) {
  Zor::assign<Attr::EnvSensorConfig>(*this, envSensorConfig);
}
// The margin setters all take an unsigned char, so the descriptor of another margin would compile
// here just as well: the template argument alone decides which attribute is assigned.
void VoltageSensor::maxMarginHighPercentIs(unsigned char maxMarginHighPercent) {
  Zor::assign<Attr::MaxMarginHighPercent>(*this, maxMarginHighPercent);
}
void VoltageSensor::maxMarginLowPercentIs(unsigned char maxMarginLowPercent) {
  Zor::assign<Attr::MaxMarginLowPercent>(*this, maxMarginLowPercent);
}
void VoltageSensor::defaultMarginPercentIs(unsigned char defaultMarginPercent) {
  Zor::assign<Attr::DefaultMarginPercent>(*this, defaultMarginPercent);
}
void VoltageSensor::sensorIdIs(Sensor::SensorId sensorId) {
  Zor::assign<Attr::SensorId>(*this, sensorId);
}

} // namespace Inventory::Sensor
