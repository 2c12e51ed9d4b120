/*
 * Takes the single-valued attributes of the power supply model through one routine: the name for
 * an id, the default, a silent write of an equal value, and a write that counts and tells once.
 * check() does this for a settable attribute and checkKey() covers one fixed at construction,
 * while checkSupply() and checkMarker() bundle what several types share. A test sends one Probe
 * through many checks, so a check has to collect its effects before the next begins. The closing
 * tests cover how values are compared, how references are held and how unnamed ids are answered.
 */
#include "tests/model/Recorder.h"

#include <cmath>

namespace test {
namespace {

using Fru::GenerationId;
using Hardware::SmbusDeviceId;
using Units::Celsius;
using Units::Watts;
using Zor::make;

// Default of capacity and minPower. Minus infinity differs from 0 W, so zero remains a value of
// its own.
Watts const unknown(-std::numeric_limits<double>::infinity());

/// Takes an attribute from its default to another value, and leaves it there, so that a later
/// attribute that shared its field would show.
template <class T, class Owner, class V>
void check(Probe<T>& probe, Zor::AttributeId id, char const* name, V (Owner::*get)() const,
           auto set, std::type_identity_t<V> initial, std::type_identity_t<V> other) {
  SCOPED_TRACE(name);
  EXPECT_EQ(probe->attributeString(id), name);
  // Owner is deduced apart from T because a pointer to an inherited member has the type of the
  // base that declares it. V comes from the getter alone, which lets callers pass "", 0 or nullptr
  // for the two values.
  EXPECT_EQ((*probe.*get)(), initial);
  EXPECT_EQ(probe.effect(), oneRead);
  (*probe.*set)(initial);
  // Writing an equal value does not even count as a read, unlike the queue setters, which have to
  // look the element up.
  EXPECT_EQ(probe.effect(), nothing);

  (*probe.*set)(other);
  EXPECT_EQ(probe.effect(), change(name));
  (*probe.*set)(other);
  EXPECT_EQ(probe.effect(), nothing);
  EXPECT_EQ((*probe.*get)(), other);
  EXPECT_EQ(probe.effect(), oneRead);
}

template <class T, class Owner, class V>
void checkKey(Probe<T>& probe, Zor::AttributeId id, char const* name, V (Owner::*get)() const,
              V key) {
  // Asks the entity itself, because the constructor of Probe has already called effect() and so
  // dropped whatever had been counted by then. This needs an unused entity, so checkKey() has to
  // come before any check().
  EXPECT_EQ(probe->modificationCount() + probe->readCount(), 0u);
  EXPECT_EQ(probe->name(), "");
  EXPECT_EQ(probe->parent(), nullptr);
  EXPECT_EQ(probe->parentAttrId(), 0x88);
  EXPECT_TRUE(probe->zorHasAttrLogInterface());
  EXPECT_EQ(probe->attributeString(id), name);
  EXPECT_EQ((*probe.*get)(), key);
  EXPECT_EQ(probe.effect(), oneRead);
}

TEST(ValueAttribute, Fan) {
  using T = ps::Fan;
  Probe p(make<T>(ps::FanId(3)));
  checkKey(p, 0x102, "id", &T::id, ps::FanId(3));
  check(p, 0x104, "managed", &T::managed, &T::managedIs, false, true);
  check(p, 0x105, "offOnPowerLoss", &T::offOnPowerLoss, &T::offOnPowerLossIs, false, true);
}

TEST(ValueAttribute, TempSensor) {
  using T = ps::TempSensor;
  using Hardware::SensorId;
  Celsius const zero(0), warm(40);
  Probe p(make<T>(SensorId(7)));
  checkKey(p, 0x102, "sensorId", &T::sensorId, SensorId(7));
  // Starts as a copy of the key, 7, so the other value has to be something else.
  check(p, 0x103, "localId", &T::localId, &T::localIdIs, SensorId(7), SensorId(0));
  check(p, 0x104, "description", &T::description, &T::descriptionIs, "", "x");
  check(p, 0x105, "groupName", &T::groupName, &T::groupNameIs, "", "x");
  check(p, 0x106, "overheatThreshold", &T::overheatThreshold, &T::overheatThresholdIs, zero, warm);
  check(p, 0x107, "criticalThreshold", &T::criticalThreshold, &T::criticalThresholdIs, zero, warm);
  check(p, 0x108, "targetTemperature", &T::targetTemperature, &T::targetTemperatureIs, zero, warm);
  check(p, 0x109, "ultimateGainFrontToBack", &T::ultimateGainFrontToBack,
        &T::ultimateGainFrontToBackIs, 0, 1);
  check(p, 0x10a, "ultimateGainBackToFront", &T::ultimateGainBackToFront,
        &T::ultimateGainBackToFrontIs, 0, 1);
  check(p, 0x10b, "ultimatePeriodFrontToBack", &T::ultimatePeriodFrontToBack,
        &T::ultimatePeriodFrontToBackIs, 0, 1);
  check(p, 0x10c, "ultimatePeriodBackToFront", &T::ultimatePeriodBackToFront,
        &T::ultimatePeriodBackToFrontIs, 0, 1);
  check(p, 0x10d, "hystTemp", &T::hystTemp, &T::hystTempIs, zero, warm);
  check(p, 0x10e, "position", &T::position, &T::positionIs, Hardware::positionOther,
        Hardware::positionInlet);
  check(p, 0x10f, "offset", &T::offset, &T::offsetIs, zero, warm);
  // The flags show the use of leaving values in place: if alertDisabled shared a bit with
  // truThermEnable, its default would read true on the next line.
  check(p, 0x110, "truThermEnable", &T::truThermEnable, &T::truThermEnableIs, false, true);
  check(p, 0x111, "alertDisabled", &T::alertDisabled, &T::alertDisabledIs, false, true);
  check(p, 0x112, "ignoreForBoardInitialization", &T::ignoreForBoardInitialization,
        &T::ignoreForBoardInitializationIs, false, true);
  check(p, 0x182, "offOnPowerLoss", &T::offOnPowerLoss, &T::offOnPowerLossIs, false, true);
}

TEST(ValueAttribute, CurrentSensor) {
  using T = ps::InputCurrentSensor;
  Probe p(make<T>("iin", "mains"));
  // The default is the constructor argument, and the empty text is a value that can replace it.
  check(p, 0x102, "description", &T::description, &T::descriptionIs, "mains", "");
}

TEST(ValueAttribute, VoltageSensor) {
  using T = ps::OutputVoltageSensor;
  using Inventory::Sensor::SensorId;
  Probe p(make<T>("vout", "rail"));
  check(p, 0x102, "description", &T::description, &T::descriptionIs, "rail", "");
  check(p, 0x103, "expectedVoltage", &T::expectedVoltage, &T::expectedVoltageIs, Units::Volts(0),
        Units::Volts(12));
  // check() holds the new object in its parameter and passes the same one twice, so the second
  // write finds an equal pointer and stays silent.
  check(p, 0x104, "envSensorStatus", &T::envSensorStatus, &T::envSensorStatusIs, nullptr,
        make<Environment::Power::VoltageRailStatus>("status"));
  check(p, 0x105, "envSensorConfig", &T::envSensorConfig, &T::envSensorConfigIs, nullptr,
        make<Environment::Power::VoltageRailConfig>("config"));
  check(p, 0x106, "maxMarginHighPercent", &T::maxMarginHighPercent, &T::maxMarginHighPercentIs, 0,
        1);
  check(p, 0x107, "maxMarginLowPercent", &T::maxMarginLowPercent, &T::maxMarginLowPercentIs, 0, 1);
  check(p, 0x108, "defaultMarginPercent", &T::defaultMarginPercent, &T::defaultMarginPercentIs, 0,
        1);
  check(p, 0x109, "sensorId", &T::sensorId, &T::sensorIdIs, SensorId(0), SensorId(1));
}

// Runs for both supply types and so demands the same ids and defaults of them. The probe must be
// unused and its entity built with SlotId(2), as checkKey() comes first.
template <class T>
void checkSupply(Probe<T>& p) {
  checkKey(p, 0x202, "slotId", &T::slotId, SlotId(2));
  check(p, 0x102, "description", &T::description, &T::descriptionIs, "", "x");
  check(p, 0x103, "modelName", &T::modelName, &T::modelNameIs, "", "x");
  check(p, 0x104, "vendorType", &T::vendorType, &T::vendorTypeIs, "", "x");
  check(p, 0x105, "hardwareRev", &T::hardwareRev, &T::hardwareRevIs, "", "x");
  check(p, 0x106, "firmwareRev", &T::firmwareRev, &T::firmwareRevIs, "", "x");
  check(p, 0x107, "serialNum", &T::serialNum, &T::serialNumIs, "", "x");
  check(p, 0x108, "mfgName", &T::mfgName, &T::mfgNameIs, "", "x");
  check(p, 0x109, "mfgDate", &T::mfgDate, &T::mfgDateIs, "", "x");
  check(p, 0x10a, "api", &T::api, &T::apiIs, "", "x");
  check(p, 0x10b, "requirement", &T::requirement, &T::requirementIs, Inventory::requirementUnknown,
        Inventory::requirementOptional);
  check(p, 0x10c, "uNum", &T::uNum, &T::uNumIs, 0, 65535);
  check(p, 0x182, "kvn", &T::kvn, &T::kvnIs, "", "x");
  check(p, 0x185, "managingCellId", &T::managingCellId, &T::managingCellIdIs, Cell::CellId(0),
        Cell::CellId(1));
  check(p, 0x186, "sliceId", &T::sliceId, &T::sliceIdIs, "", "x");
  check(p, 0x187, "valid", &T::valid, &T::validIs, false, true);
  check(p, 0x188, "generationId", &T::generationId, &T::generationIdIs, GenerationId(0),
        GenerationId(1));
  check(p, 0x203, "capacity", &T::capacity, &T::capacityIs, unknown, Watts(1100));
}

TEST(ValueAttribute, PowerSupplyFru) {
  using T = ps::PowerSupplyFru;
  SmbusDeviceId const zero(0), other(0x50);
  Probe p(make<T>(SlotId(2)));
  checkSupply(p);
  check(p, 0x20a, "deviceBase", &T::deviceBase, &T::deviceBaseIs, nullptr,
        make<Inventory::Smbus::Device>("pmbus", other));
  check(p, 0x20b, "idPromAddrOffset", &T::idPromAddrOffset, &T::idPromAddrOffsetIs, zero, other);
  check(p, 0x20c, "deviceAddrOffset", &T::deviceAddrOffset, &T::deviceAddrOffsetIs, zero, other);
}

TEST(ValueAttribute, PowerSupplyFixed) {
  using T = ps::PowerSupplyFixed;
  Probe p(make<T>(SlotId(2)));
  checkSupply(p);
  check(p, 0x204, "powerOk", &T::powerOk, &T::powerOkIs, nullptr, make<Inventory::Gpo>("ok"));
}

TEST(ValueAttribute, Slot) {
  using T = ps::Slot;
  // One object serves two attributes: powerOk must still read null after present has been given
  // the line.
  auto const line = make<Inventory::Gpo>("line");
  Probe p(make<T>(SlotId(9)));
  checkKey(p, 0x102, "slotId", &T::slotId, SlotId(9));
  check(p, 0x105, "present", &T::present, &T::presentIs, nullptr, line);
  check(p, 0x106, "presentInterrupt", &T::presentInterrupt, &T::presentInterruptIs, nullptr,
        make<Inventory::IntCtrl>("interrupt"));
  check(p, 0x107, "powerOk", &T::powerOk, &T::powerOkIs, nullptr, line);
  check(p, 0x108, "minPower", &T::minPower, &T::minPowerIs, unknown, Watts(500));
  check(p, 0x10a, "invertFanDirection", &T::invertFanDirection, &T::invertFanDirectionIs, false,
        true);
  check(p, 0x10b, "slotCoolingIndependent", &T::slotCoolingIndependent,
        &T::slotCoolingIndependentIs, false, true);
  // Defaults to the slot's own id, here 9, until it is set.
  check(p, 0x10c, "midplaneSlotId", &T::midplaneSlotId, &T::midplaneSlotIdIs, SlotId(9), SlotId(1));
}

// Has to be the last check on a probe, because its closing getter leaves a read that is not
// collected and would spoil the next comparison with oneRead.
template <class T>
void checkMarker(Probe<T>& p, Zor::AttributeId id) {
  check(p, id, "generationIdMarker", &T::generationIdMarker, &T::generationIdMarkerIs,
        GenerationId(0), GenerationId(0xffffffff));
  // Adding 0 returns the marker as it stands, counts a read and tells nothing.
  EXPECT_EQ(p->generationIdMarkerInc(GenerationId(0)), GenerationId(0xffffffff));
  EXPECT_EQ(p.effect(), oneRead);
  // The marker still holds 0xffffffff from the check above, so adding 3 wraps past 0 to 2. The
  // step is told, yet it counts as a read and not as a modification.
  EXPECT_EQ(p->generationIdMarkerInc(GenerationId(3)), GenerationId(2));
  EXPECT_EQ(p.effect(), (Effect{0, 1, {"generationIdMarker"}}));
  EXPECT_EQ(p->generationIdMarker(), GenerationId(2));
}

TEST(ValueAttribute, SlotDir) {
  using T = ps::SlotDir;
  Probe p(ps::slotDirFactory("psu"));
  check(p, 0x107, "powerSupplyVerificationNeeded", &T::powerSupplyVerificationNeeded,
        &T::powerSupplyVerificationNeededIs, false, true);
  checkMarker(p, 0x108);
}

TEST(ValueAttribute, FixedDir) {
  Probe p(ps::fixedDirFactory("fixed"));
  checkMarker(p, 0x103);
}

TEST(ValueAttribute, PowerComparesAsADouble) {
  Probe slot(make<ps::Slot>(SlotId(1)));
  // NaN is unequal to itself, so storing it a second time is a change again; going from NaN to 0.0
  // is the third.
  for (double watts : {std::nan(""), std::nan(""), 0.0}) {
    slot->minPowerIs(Watts(watts));
    EXPECT_EQ(slot.effect(), change("minPower"));
  }
  // -0.0 equals 0.0, so the write is dropped and the stored zero keeps its positive sign.
  slot->minPowerIs(Watts(-0.0));
  EXPECT_EQ(slot.effect(), nothing);
  EXPECT_FALSE(std::signbit(slot->minPower().value()));
}

TEST(ValueAttribute, AReferenceHoldsButDoesNotAdoptAndComparesByIdentity) {
  auto const line = make<Inventory::Gpo>("line");
  Probe slot(make<ps::Slot>(SlotId(1)));
  slot->presentIs(line);
  // One reference is the local variable's and one the slot's; the parent stays null because the
  // slot does not adopt the line.
  EXPECT_EQ(line->references(), 2u);
  EXPECT_EQ(line->parent(), nullptr);
  // An equal name does not make it the same object, so this is a change, and it releases the first
  // line. Setting null is the third change.
  slot->presentIs(make<Inventory::Gpo>("line"));
  slot->presentIs(nullptr);
  EXPECT_EQ(line->references(), 1u);
  EXPECT_EQ(slot.effect(), (Effect{3, 0, {"present", "present", "present"}}));
}

TEST(AttributeString, AnIdThatATypeDoesNotNameGetsTheAnswerOfItsBase) {
  auto const plain = make<Zor::Entity>("plain");
  // 0x103 and 0x105 are the ids under which the queue metadata reports exceptions in the queue
  // tests, yet they have no attribute name here. 0x109 lies just past the marker's 0x108. The
  // negative id shows that the sign is kept in front of the hexadecimal digits.
  for (Zor::AttributeId id : {0, 5, 0x103, 0x105, 0x109, -0x102}) {
    EXPECT_EQ(ps::slotDirFactory("psu")->attributeString(id), plain->attributeString(id)) << id;
  }
  EXPECT_EQ(plain->attributeString(-0x102), "attribute -0x102");
}

} // namespace
} // namespace test
