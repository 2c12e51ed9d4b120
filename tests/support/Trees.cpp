/*
 * Fills power supply trees with values that follow from a seed, so that equal arguments give equal
 * values. Each directory function uses a slot's or supply's number as the seed. Slots pass it down
 * to their supply, and from there it reaches the sensors and fans, while fixed supplies get only
 * the base attributes, a capacity and a powerOk.
 */
#include "tests/support/Trees.h"

#include <string>

namespace test {
namespace {

using Zor::format;

void populateBase(Inventory::FruBase& fru, unsigned int seed) {
  fru.descriptionIs(format("supply %u", seed));
  fru.modelNameIs(format("PWR-%u", seed));
  fru.vendorTypeIs(format("vendor type %u", seed));
  fru.hardwareRevIs(format("hardware %u", seed));
  fru.firmwareRevIs(format("firmware %u", seed));
  fru.serialNumIs(format("SN%06u", seed));
  fru.mfgNameIs(format("maker %u", seed));
  fru.mfgDateIs(format("day %u", seed));
  fru.apiIs(format("api %u", seed));
  fru.requirementIs(Inventory::requirementMandatory);
  // The cast wraps once 300 + seed passes 65535, so seeds are meant to be small: seed 1 gives 301.
  fru.uNumIs(static_cast<unsigned short>(300 + seed));
  fru.kvnIs(format("kvn %u", seed));
  fru.deviationIs("D1", true);
  fru.deviationIs("D2", false);
  fru.componentIs("insides", Zor::make<Zor::Dir>("parts").get());
  fru.managingCellIdIs(Cell::CellId(static_cast<unsigned short>(400 + seed)));
  fru.sliceIdIs(format("slice %u", seed));
  fru.validIs(true);
  fru.generationIdIs(Fru::GenerationId(70000 + seed));
}

void populateSensor(ps::TempSensor& sensor, unsigned int seed) {
  // Follows the sensor's key, not the seed: sensors 1 and 2 get 101 and 102, so the two ids of one
  // sensor differ.
  sensor.localIdIs(Hardware::SensorId(sensor.sensorId().value() + 100));
  sensor.descriptionIs(format("hot spot %u", seed));
  sensor.groupNameIs(format("group %u", seed));
  sensor.overheatThresholdIs(Units::Celsius(seed + 80.5));
  sensor.criticalThresholdIs(Units::Celsius(seed + 95.5));
  sensor.targetTemperatureIs(Units::Celsius(seed + 60.5));
  // These four differ in their fraction, so values that change places show: seed 1 gives 1.125,
  // 1.25, 1.375 and 1.625. A double holds all of them exactly.
  sensor.ultimateGainFrontToBackIs(seed + 0.125);
  sensor.ultimateGainBackToFrontIs(seed + 0.25);
  sensor.ultimatePeriodFrontToBackIs(seed + 0.375);
  sensor.ultimatePeriodBackToFrontIs(seed + 0.625);
  sensor.hystTempIs(Units::Celsius(seed + 2.5));
  sensor.positionIs(Hardware::positionOutlet);
  // The subtraction is done in double, so it does not wrap as an unsigned one would: seed 1 gives
  // -0.5 and seed 2 gives 0.5. No whole seed gives 0.
  sensor.offsetIs(Units::Celsius(seed - 1.5));
  sensor.truThermEnableIs(true);
  sensor.alertDisabledIs(true);
  sensor.ignoreForBoardInitializationIs(true);
  sensor.offOnPowerLossIs(true);
}

void populateSensor(Inventory::Sensor::VoltageSensor& sensor, unsigned int seed) {
  // Only this value follows the seed; the margins and the id are the same for every voltage
  // sensor.
  sensor.expectedVoltageIs(Units::Volts(seed + 12.25));
  sensor.maxMarginHighPercentIs(5);
  sensor.maxMarginLowPercentIs(4);
  sensor.defaultMarginPercentIs(3);
  sensor.sensorIdIs(Inventory::Sensor::SensorId(9));
}

} // namespace

void populate(ps::PowerSupplyFru& fru, unsigned int seed) {
  populateBase(fru, seed);
  fru.capacityIs(Units::Watts(1100 + seed));
  populateSensor(*fru.inputVoltageSensorIs("vin", format("mains voltage %u", seed)), seed);
  fru.inputCurrentSensorIs("iin", format("mains current %u", seed));
  // The number makes the keys and the seed makes the values, so vout1 and vout2 of one supply
  // expect the same voltage, 13.25 for seed 1.
  for (unsigned char number : {1, 2}) {
    populateSensor(*fru.tempSensorIs(Hardware::SensorId(number)), seed);
    populateSensor(*fru.outputVoltageSensorIs(format("vout%u", number), "rail voltage"), seed);
    fru.outputCurrentSensorIs(format("iout%u", number), "rail current");
    auto const fan = fru.fanIs(ps::FanId(number));
    fan->physicalPropertiesIs("rotor", 20000 + seed, 3000, 2,
                              Environment::Cooling::airflowBackToFront);
    fan->managedIs(true);
    fan->offOnPowerLossIs(true);
  }
  fru.idPromAddrOffsetIs(Hardware::SmbusDeviceId(0x50));
  fru.deviceAddrOffsetIs(Hardware::SmbusDeviceId(0x58));
}

void populate(ps::Slot& slot, Ptr<Inventory::Gpo> const& powerOk, unsigned int seed) {
  slot.deviceBaseIs("pmbus", Hardware::SmbusDeviceId(0x10));
  slot.alternateDeviceBaseIs("spare", Hardware::SmbusDeviceId(0x20));
  slot.presentIs(Zor::make<Inventory::Gpo>(format("present%u", seed)));
  slot.presentInterruptIs(Zor::make<Inventory::IntCtrl>(format("interrupt%u", seed)));
  slot.powerOkIs(powerOk);
  slot.minPowerIs(Units::Watts(500 + seed));
  slot.invertFanDirectionIs(true);
  slot.slotCoolingIndependentIs(true);
  // Counts from the other end, so slot 1 gets SlotId::max and slot 2 gets one less. Ids from 1 to
  // max stay within that range; the two ids are equal only for a slot in the exact middle.
  slot.midplaneSlotIdIs(SlotId(SlotId::max + 1 - slot.slotId().value()));
  auto const fru = slot.fruIs(slot.slotId());
  populate(*fru, seed);
  // Has to follow the deviceBaseIs call above, as it hands on what the slot holds by then.
  fru->deviceBaseIs(slot.deviceBase());
}

Ptr<ps::SlotDir> populatedSlotDir(unsigned int slots, Zor::Name name) {
  auto dir = ps::slotDirFactory(name);
  auto const powerOk = Zor::make<Inventory::Gpo>("powerOk");
  for (unsigned int id = 1; id <= slots; ++id) {
    // The id is the seed too: slot 1 gets a minimum power of 501 watts, and its supply a capacity
    // of 1101.
    populate(*dir->powerSupplySlotIs(SlotId(id)), powerOk, id);
  }
  for (auto const* model : {"PWR-500", "PWR-1100", "PWR-3000"}) {
    dir->supportedPowerSuppliesEnq(model);
  }
  // Three models went in and one comes out, so the queue has seen a removal as well as additions
  // and still holds two.
  dir->supportedPowerSuppliesDeq();
  dir->outOfDatePowerSuppliesIs(7, "PWR-250");
  dir->outOfDatePowerSuppliesIs(9, "");
  dir->powerSupplyVerificationNeededIs(true);
  dir->generationIdMarkerIs(Fru::GenerationId(41));
  return dir;
}

Ptr<ps::FixedDir> populatedFixedDir(unsigned int supplies, Zor::Name name) {
  auto dir = ps::fixedDirFactory(name);
  for (unsigned int id = 1; id <= supplies; ++id) {
    auto const supply = dir->powerSupplyFixedIs(SlotId(id));
    populateBase(*supply, id);
    supply->capacityIs(Units::Watts(250 + id));
    // Each fixed supply has a Gpo of its own, fixedOk1 and so on, where the slots of the other
    // directory share one.
    supply->powerOkIs(Zor::make<Inventory::Gpo>(format("fixedOk%u", id)));
  }
  dir->generationIdMarkerIs(Fru::GenerationId(42));
  return dir;
}

Zor::String8 textOfSize(std::size_t size, unsigned int seed) {
  std::string text(size, '\0');
  for (char& byte : text) {
    // A linear congruential step, which relies on unsigned arithmetic wrapping. The byte is taken
    // from bits 24 to 31 because the low bits of such a generator repeat after few steps. Seed 0
    // gives 0x3c6ef35f first, so the text starts with 0x3c. With one seed, a shorter text is the
    // start of a longer one, and any byte value can occur, zero included.
    seed = seed * 1664525 + 1013904223;
    byte = static_cast<char>(seed >> 24);
  }
  return Zor::String8(text);
}

} // namespace test
