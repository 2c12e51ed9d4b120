// The type objects of the base models. They are described whether or not introspection is active,
// so that a model library that is loaded later always inherits their attributes.

#include "Zor/types/EntityType.h"
#include "Zor/types/ValueType.h"
#include "platform/inventory/Adapters.h"

namespace {

using Types = Zor::TypeList<
    Inventory::SlotId, Inventory::Sensor::SensorId, Hardware::SensorId, Hardware::SmbusDeviceId,
    Fru::GenerationId, Cell::CellId, Units::Watts, Units::Volts, Units::Celsius,
    Environment::Cooling::AirflowDirection, Hardware::TempSensorPosition, Inventory::Requirement,
    Inventory::ComponentBase, Inventory::Component, Inventory::FruBase, Inventory::TempSensor,
    Inventory::Sensor::CurrentSensor, Inventory::Sensor::VoltageSensor,
    Inventory::FanPhysicalProperties, Inventory::Smbus::Device, Inventory::Gpo, Inventory::IntCtrl,
    Environment::Power::VoltageRailStatus, Environment::Power::VoltageRailConfig>;

// Covers the whole list rather than one type. Each branch of typeObject() passes it to
// Zor::typeObject.
void zorInitInventory() { Types::describe(); }

// Chooses the kind of type object at compile time. TempSensorPosition is an enumeration and takes
// the first branch, Celsius is a scalar and takes the second, and FruBase takes the last through
// its own _Type. The branches have to be if constexpr: an enumeration has no nested _Type, so the
// last one would not compile for it.
template <class T>
Zor::ZorType* typeObject() {
  if constexpr (std::is_enum_v<T>) {
    // An enumeration cannot carry a zorTypeName member, so its name is passed along. T{} serves
    // only to find the right zorEnumInfo through the namespace of its type; the value itself is
    // ignored.
    return Zor::typeObject<Zor::ValueType<T>>(zorInitInventory, zorEnumInfo(T{}).typeName);
  } else if constexpr (Zor::ScalarValue<T>) {
    return Zor::typeObject<Zor::ValueType<T>>(zorInitInventory);
  } else {
    return Zor::typeObject<typename T::_Type>(zorInitInventory);
  }
}

// Calls enter() while the library's static objects are initialised. The comma drops its result and
// leaves true as the value, which nothing needs to read.
[[maybe_unused]] bool const loaded = (Types::enter(), true);

} // namespace

Zor::ZorType* Inventory::SlotId::_fwkType() { return typeObject<SlotId>(); }
// Within a member's body the short name means the class itself, so SensorId is
// Inventory::Sensor::SensorId here and Hardware::SensorId in the next definition.
Zor::ZorType* Inventory::Sensor::SensorId::_fwkType() { return typeObject<SensorId>(); }
Zor::ZorType* Hardware::SensorId::_fwkType() { return typeObject<SensorId>(); }
Zor::ZorType* Hardware::SmbusDeviceId::_fwkType() { return typeObject<SmbusDeviceId>(); }
Zor::ZorType* Fru::GenerationId::_fwkType() { return typeObject<GenerationId>(); }
Zor::ZorType* Cell::CellId::_fwkType() { return typeObject<CellId>(); }
Zor::ZorType* Units::Watts::_fwkType() { return typeObject<Watts>(); }
Zor::ZorType* Units::Volts::_fwkType() { return typeObject<Volts>(); }
Zor::ZorType* Units::Celsius::_fwkType() { return typeObject<Celsius>(); }

// Enumerations have no member functions, so theirs are free functions in the same namespace, and
// zorEnumInfo in Values.h hands out their addresses.
Zor::ZorType* Environment::Cooling::_fwkType_AirflowDirection() {
  return typeObject<AirflowDirection>();
}
Zor::ZorType* Hardware::_fwkType_TempSensorPosition() { return typeObject<TempSensorPosition>(); }
Zor::ZorType* Inventory::_fwkType_Requirement() { return typeObject<Requirement>(); }

// A new model needs a definition here as well as an entry in Types; with the declaration alone, a
// use of _fwkType() fails to link.
Zor::ZorType* Inventory::ComponentBase::_fwkType() { return typeObject<ComponentBase>(); }
Zor::ZorType* Inventory::Component::_fwkType() { return typeObject<Component>(); }
Zor::ZorType* Inventory::FruBase::_fwkType() { return typeObject<FruBase>(); }
Zor::ZorType* Inventory::TempSensor::_fwkType() { return typeObject<TempSensor>(); }
Zor::ZorType* Inventory::Sensor::CurrentSensor::_fwkType() { return typeObject<CurrentSensor>(); }
Zor::ZorType* Inventory::Sensor::VoltageSensor::_fwkType() { return typeObject<VoltageSensor>(); }
Zor::ZorType* Inventory::FanPhysicalProperties::_fwkType() {
  return typeObject<FanPhysicalProperties>();
}
Zor::ZorType* Inventory::Smbus::Device::_fwkType() { return typeObject<Device>(); }
Zor::ZorType* Inventory::Gpo::_fwkType() { return typeObject<Gpo>(); }
Zor::ZorType* Inventory::IntCtrl::_fwkType() { return typeObject<IntCtrl>(); }
Zor::ZorType* Environment::Power::VoltageRailStatus::_fwkType() {
  return typeObject<VoltageRailStatus>();
}
Zor::ZorType* Environment::Power::VoltageRailConfig::_fwkType() {
  return typeObject<VoltageRailConfig>();
}
