/*
 * Completes the GenericIf_ class that each model type declares inside itself. The classes add
 * nothing but inherited constructors, and their behaviour comes from the Zor templates, given the
 * model type as an argument. The extern declarations at the end keep the heavy part of those
 * templates out of the sources that include this header.
 */
#pragma once

// The generic interfaces. They do not leave the library: tools get them from the type objects.

#include "Zor/generic/GenericIfOf.h"
#include "Zor/generic/ValueIf.h"
#include "model/FixedDir.h"
#include "model/SlotDir.h"

namespace Inventory::PowerSupply {

// A fan's number is a value and not an entity, so this derives from ValueIf, and it has no line
// among the extern declarations below.
class FanId::GenericIf_ final : public Zor::ValueIf<FanId, GenericIf_> {
public:
  using ValueIf::ValueIf;
};

// The name is nested in Fan, so Fan must be fully defined before this point; the model headers
// above see to that.
class Fan::GenericIf_ final : public Zor::GenericIfOf<Fan> {
public:
  using GenericIfOf::GenericIfOf;
};

class TempSensor::GenericIf_ final : public Zor::GenericIfOf<TempSensor> {
public:
  using GenericIfOf::GenericIfOf;
};

// The input and output sensors share a base, but each is a type of its own and so needs its own
// interface.
class InputCurrentSensor::GenericIf_ final : public Zor::GenericIfOf<InputCurrentSensor> {
public:
  using GenericIfOf::GenericIfOf;
};

class OutputCurrentSensor::GenericIf_ final : public Zor::GenericIfOf<OutputCurrentSensor> {
public:
  using GenericIfOf::GenericIfOf;
};

class InputVoltageSensor::GenericIf_ final : public Zor::GenericIfOf<InputVoltageSensor> {
public:
  using GenericIfOf::GenericIfOf;
};

class OutputVoltageSensor::GenericIf_ final : public Zor::GenericIfOf<OutputVoltageSensor> {
public:
  using GenericIfOf::GenericIfOf;
};

class PowerSupplyFru::GenericIf_ final : public Zor::GenericIfOf<PowerSupplyFru> {
public:
  using GenericIfOf::GenericIfOf;
};

class Slot::GenericIf_ final : public Zor::GenericIfOf<Slot> {
public:
  using GenericIfOf::GenericIfOf;
};

class SlotDir::GenericIf_ final : public Zor::GenericIfOf<SlotDir> {
public:
  using GenericIfOf::GenericIfOf;
};

class PowerSupplyFixed::GenericIf_ final : public Zor::GenericIfOf<PowerSupplyFixed> {
public:
  using GenericIfOf::GenericIfOf;
};

class FixedDir::GenericIf_ final : public Zor::GenericIfOf<FixedDir> {
public:
  using GenericIfOf::GenericIfOf;
};

} // namespace Inventory::PowerSupply

// This list must match the instantiations in GenericIfs.cpp. A type declared here but not
// instantiated there can leave undefined symbols at link time.
extern template class Zor::GenericIfCore<Inventory::PowerSupply::Fan>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::TempSensor>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::InputCurrentSensor>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::OutputCurrentSensor>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::InputVoltageSensor>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::OutputVoltageSensor>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::PowerSupplyFru>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::Slot>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::SlotDir>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::PowerSupplyFixed>;
extern template class Zor::GenericIfCore<Inventory::PowerSupply::FixedDir>;
