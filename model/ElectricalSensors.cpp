/*
 * Constructs the four electrical sensors. The constructor of the base is given the name alone, so
 * the description follows in the body, through the inherited setter, once the base is complete; a
 * derived class cannot initialize a base's field directly.
 */
#include "model/ElectricalSensors.h"

namespace Inventory::PowerSupply {

InputCurrentSensor::InputCurrentSensor(Zor::Name name, Zor::String8 description)
    : EntityOf(std::move(name)) {
  descriptionIs(std::move(description));
}

OutputCurrentSensor::OutputCurrentSensor(Zor::Name name, Zor::String8 description)
    : EntityOf(std::move(name)) {
  descriptionIs(std::move(description));
}

InputVoltageSensor::InputVoltageSensor(Zor::Name name, Zor::String8 description)
    : EntityOf(std::move(name)) {
  descriptionIs(std::move(description));
}

OutputVoltageSensor::OutputVoltageSensor(Zor::Name name, Zor::String8 description)
    : EntityOf(std::move(name)) {
  descriptionIs(std::move(description));
}

} // namespace Inventory::PowerSupply
