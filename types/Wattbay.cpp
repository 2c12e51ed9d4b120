// The type objects, and what happens when the library is loaded.

#include "Zor/types/EntityType.h"
#include "Zor/types/ValueType.h"
#include "attrlog/out/FixedDirAdapter.h"
#include "attrlog/out/SlotDirAdapter.h"
#include "generic/GenericIfs.h"
#include "types/TypeSection.h"

namespace Inventory::PowerSupply {

// Each _Type is the class of one type object and takes all its behaviour from its base template.
// FanId is a value and also names its generic wrapper; the others are entities. They must be
// complete before the _fwkType functions below create them.
class FanId::_Type final : public Zor::ValueType<FanId, FanId::GenericIf_> {};
class Fan::_Type final : public Zor::EntityType<Fan> {};
class TempSensor::_Type final : public Zor::EntityType<TempSensor> {};
class InputCurrentSensor::_Type final : public Zor::EntityType<InputCurrentSensor> {};
class OutputCurrentSensor::_Type final : public Zor::EntityType<OutputCurrentSensor> {};
class InputVoltageSensor::_Type final : public Zor::EntityType<InputVoltageSensor> {};
class OutputVoltageSensor::_Type final : public Zor::EntityType<OutputVoltageSensor> {};
class PowerSupplyFru::_Type final : public Zor::EntityType<PowerSupplyFru> {};
class Slot::_Type final : public Zor::EntityType<Slot> {};
class SlotDir::_Type final : public Zor::EntityType<SlotDir> {};
class PowerSupplyFixed::_Type final : public Zor::EntityType<PowerSupplyFixed> {};
class FixedDir::_Type final : public Zor::EntityType<FixedDir> {};

namespace {

using Model = Zor::TypeList<FanId, Fan, TempSensor, InputCurrentSensor, OutputCurrentSensor,
                            InputVoltageSensor, OutputVoltageSensor, PowerSupplyFru, Slot, SlotDir,
                            PowerSupplyFixed, FixedDir>;

/// Describes the model at the first call that finds introspection active.
void zorInitWattbay() {
  // With introspection off, the types remain entered but undescribed.
  if (Zor::IntrospectionReactor::global()->active()) Model::describe({"Inventory", "PowerSupply"});
}

// The bytes are computed at compile time, so a tool can read them from the file without running
// anything. Names go in from the last type: FixedDir's 32 characters and NUL fill 0 to 32,
// PowerSupplyFixed moves up from 33 to 64, and SlotDir, 32 bytes with its NUL, from 105 to 128.
// Slot needs only 29 and follows directly at 160.
ZOR_TYPE_SECTION constinit auto typeNames = typeSection(Model());

// The initializer runs as the library is loaded, and the comma operator fixes the order: the types
// are entered first, then described.
[[maybe_unused]] bool const loaded = (Model::enter(), zorInitWattbay(), true);

} // namespace

// Inside each member function _Type means that class's own nested type, so the same text yields a
// different type object each time.
Zor::ZorType* FanId::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* Fan::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* TempSensor::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* InputCurrentSensor::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* OutputCurrentSensor::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* InputVoltageSensor::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* OutputVoltageSensor::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* PowerSupplyFru::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* Slot::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* SlotDir::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* PowerSupplyFixed::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }
Zor::ZorType* FixedDir::_fwkType() { return Zor::typeObject<_Type>(zorInitWattbay); }

} // namespace Inventory::PowerSupply
