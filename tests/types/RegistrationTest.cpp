// These tests also run in programs whose initialisers come in other orders. Names, ids and flags
// are spelled out, since peers and tools depend on them.

#include "tests/support/Reflection.h"

#include <Wattbay.h>
#include <gmock/gmock.h>

namespace test {
namespace {

namespace ps = Inventory::PowerSupply;
using testing::ElementsAreArray;
using Zor::ZorAttr;
using Zor::ZorType;
using Lines = std::vector<std::string>;

// Returns a copy, so the result outlives a temporary such as the one Zor::format returns.
std::string text(Zor::String8 const& value) { return std::string(value.view()); }

// Pairs the two lists by position, type first: names {name, description} with types {Zor::Name,
// Zor::String} give "(Zor::Name name, Zor::String description)". Two empty lists give "()". With
// too few types the expectation fails and at() then throws.
std::string parameters(std::vector<Zor::Name> const& names, std::vector<Zor::Name> const& types) {
  EXPECT_EQ(names.size(), types.size());
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += (i ? ", " : "") + text(types.at(i) + " " + names[i]);
  }
  return "(" + list + ")";
}

// Turns the two flag words into one short word, so that the expected rows stay readable while each
// bit is still checked.
std::string kindOf(ZorAttr const& attr) {
  struct Kind {
    std::uint64_t flags;
    std::uint32_t introspection;
    char const* name;
  };
  // Both words must match in full, since some kinds lie a single bit apart: value and reference
  // differ in 0x8000000, reference and child in 0x1000000000000000.
  static constexpr Kind kinds[] = {
      {0x4000040000220109, 2, "key"},           {0x4000040000220001, 0, "hash"},
      {0x0000040000022001, 8, "log"},           {0x0000040000200001, 0, "marker"},
      {0x0100040000220143, 2, "value"},         {0x0100040008220143, 2, "reference"},
      {0x0100040005a20143, 2, "queue"},         {0x1100040008220143, 2, "child"},
      {0x1100040009a20143, 0x22, "collection"},
  };
  for (auto const& [flags, introspection, name] : kinds) {
    if (attr.attrFlags() == flags && attr.introspectionFlags() == introspection) return name;
  }
  // An unlisted combination shows up as raw hex in the failing row. Adding 0ull makes the argument
  // an unsigned long long, as %llx requires.
  return text(Zor::format("%llx/%x", 0ull + attr.attrFlags(), attr.introspectionFlags()));
}

// Spells an attribute as "id name: kind type(parameters) by keyType keyName", leaving out the
// parts it lacks. The id is in hex without a prefix, so 20a follows 209. The attribute's type
// appears by its short name and the key's type by its full one. A queue ends in "by U32" because
// it has a key type but no key name.
std::string row(ZorAttr const& attr) {
  auto line = text(Zor::format("%x ", attr.attributeId()) + attr.name()) + ": " + kindOf(attr) +
              " " + text(attr.type()->name());
  if (!attr.ctorArgNameQ().empty()) line += parameters(attr.ctorArgNameQ(), attr.ctorArgTypeQ());
  if (attr.keyType()) line += " by " + text(attr.keyType()->fullName());
  if (!attr.keyName().empty()) line += " " + text(attr.keyName());
  return line;
}

// Keeps the order of attributesOf(), which the tests compare along with the contents.
Lines rows(ZorType const* type) {
  Lines lines;
  for (auto const& attr : attributesOf(type)) lines.push_back(row(*attr));
  return lines;
}

// What one type must look like once registered. The type is kept as a function and not as a
// pointer to the type object, so filling in the table does not call _fwkType(). The rows in own
// leave out what comes from the base, and an empty base stands for none.
struct Registered {
  std::string name;
  ZorType* (*type)();
  std::size_t size;
  std::string base;
  std::string constructor;
  Lines own;
};

// Takes the size from the class itself, so the expectation follows when a member is added, whereas
// names and rows have to be edited by hand.
template <class T>
Registered registered(std::string name, std::string base, std::string constructor, Lines own) {
  return {"Inventory::PowerSupply::" + name, T::_fwkType, sizeof(T), base, constructor, own};
}

// The order of the entries counts: the reactor test expects to hear the types in exactly this
// sequence. Gaps between ids, as from 102 to 104 in SlotDir, are part of the expectation too.
std::vector<Registered> model() {
  // These lists serve twice: as a type's own constructor and, in the row of an attribute that
  // holds such a type, after the type's name. A change to the constructor of Slot therefore alters
  // its entry and the powerSupplySlot row of SlotDir.
  std::string const named = "(Zor::Name name)";
  std::string const described = "(Zor::Name name, Zor::String description)";
  std::string const inSlot = "(Inventory::SlotId slotId)";
  std::string const device = "Device(Zor::Name name, Hardware::SmbusDeviceId deviceId)";
  return {
      registered<ps::FanId>("FanId", "", "(U8 value)", {"2 value: key U8", "3 hash: hash U8"}),
      registered<ps::Fan>(
          "Fan", "Zor::Entity", "(Inventory::PowerSupply::FanId id)",
          {"102 id: key FanId",
           "103 physicalProperties: child FanPhysicalProperties(Zor::Name name, U32 maxRpm, "
           "U32 minRpm, U32 tachPulsesPerRevolution, "
           "Environment::Cooling::AirflowDirection airflowDirection)",
           "104 managed: value bool", "105 offOnPowerLoss: value bool", "0 fwkKey: marker FanId"}),
      registered<ps::TempSensor>("TempSensor", "Inventory::TempSensor",
                                 "(Hardware::SensorId sensorId)",
                                 {"182 offOnPowerLoss: value bool"}),
      registered<ps::InputCurrentSensor>("InputCurrentSensor", "Inventory::Sensor::CurrentSensor",
                                         described, {}),
      registered<ps::OutputCurrentSensor>("OutputCurrentSensor", "Inventory::Sensor::CurrentSensor",
                                          described, {"0 fwkKey: marker Name"}),
      registered<ps::InputVoltageSensor>("InputVoltageSensor", "Inventory::Sensor::VoltageSensor",
                                         described, {}),
      registered<ps::OutputVoltageSensor>("OutputVoltageSensor", "Inventory::Sensor::VoltageSensor",
                                          described, {"0 fwkKey: marker Name"}),
      registered<ps::PowerSupplyFru>(
          "PowerSupplyFru", "Inventory::FruBase", inSlot,
          {"202 slotId: key SlotId", "203 capacity: value Watts",
           "204 tempSensor: collection TempSensor(Hardware::SensorId sensorId) "
           "by Hardware::SensorId sensorId",
           "205 inputVoltageSensor: child InputVoltageSensor" + described,
           "206 inputCurrentSensor: child InputCurrentSensor" + described,
           "207 outputVoltageSensor: collection OutputVoltageSensor" + described +
               " by Zor::Name name",
           "208 outputCurrentSensor: collection OutputCurrentSensor" + described +
               " by Zor::Name name",
           "209 fan: collection Fan(Inventory::PowerSupply::FanId id) "
           "by Inventory::PowerSupply::FanId id",
           "20a deviceBase: reference Device", "20b idPromAddrOffset: value SmbusDeviceId",
           "20c deviceAddrOffset: value SmbusDeviceId"}),
      registered<ps::Slot>(
          "Slot", "Zor::Entity", inSlot,
          {"102 slotId: key SlotId", "103 deviceBase: child " + device,
           "104 alternateDeviceBase: child " + device, "105 present: reference Gpo",
           "106 presentInterrupt: reference IntCtrl", "107 powerOk: reference Gpo",
           "108 minPower: value Watts", "109 fru: child PowerSupplyFru" + inSlot,
           "10a invertFanDirection: value bool", "10b slotCoolingIndependent: value bool",
           "10c midplaneSlotId: value SlotId", "0 fwkKey: marker SlotId"}),
      registered<ps::SlotDir>(
          "SlotDir", "Zor::Entity", named,
          {"102 powerSupplySlot: collection Slot" + inSlot + " by Inventory::SlotId slotId",
           "104 supportedPowerSupplies: queue String by U32",
           "106 outOfDatePowerSupplies: queue String by U32",
           "107 powerSupplyVerificationNeeded: value bool",
           "108 generationIdMarker: value GenerationId"}),
      registered<ps::PowerSupplyFixed>("PowerSupplyFixed", "Inventory::FruBase", inSlot,
                                       {"202 slotId: key SlotId", "203 capacity: value Watts",
                                        "204 powerOk: reference Gpo", "0 fwkKey: marker SlotId"}),
      registered<ps::FixedDir>("FixedDir", "Zor::Entity", named,
                               {"102 powerSupplyFixed: collection PowerSupplyFixed" + inSlot +
                                    " by Inventory::SlotId slotId",
                                "103 generationIdMarker: value GenerationId"}),
  };
}

TEST(Registration, EachTypeIsFoundByNameWithItsBaseFlagsAndConstructor) {
  for (auto const& expected : model()) {
    SCOPED_TRACE(expected.name);
    auto const* type = ZorType::typeNode(expected.name.c_str());
    // An assertion and not an expectation, because the lines below dereference type. A failure
    // ends the test, so the remaining types go unchecked.
    ASSERT_EQ(type, expected.type());
    EXPECT_EQ(text(type->fullName()), expected.name);
    EXPECT_EQ("Inventory::PowerSupply::" + text(type->name()), expected.name);
    EXPECT_EQ(type->size(), expected.size);
    EXPECT_EQ(parameters(type->constructorArgNameQ(), type->constructorArgTypeQ()),
              expected.constructor);
    // FanId is the one entry without a base and has its own flag value; the eleven entities share
    // the other.
    EXPECT_EQ(type->typeFlags(), expected.base.empty() ? 0x2000000000000001u : 0x2800000000000000u);
    ASSERT_EQ(type->baseType(), ZorType::typeNode(expected.base.c_str()));
    if (auto const* base = type->baseType()) {
      // The link must hold in both directions, and a type entered twice with its base would count
      // as 2.
      EXPECT_EQ(std::ranges::count(base->derivedTypeQ(), type), 1);
    }
  }
}

TEST(Registration, ABaseListsTheModelsTypesInTheOrderOfTheirNames) {
  // Other models may derive from the same bases, so only names with this prefix are kept. The
  // prefix has 24 characters, and "Inventory::PowerSupply::Fan" becomes "Fan". Nothing is sorted
  // here: the order found is the one the base holds, which differs from that of model(), where
  // Slot comes before FixedDir.
  auto const derived = [](ZorType const* base) {
    Lines names;
    for (auto const* type : base->derivedTypeQ()) {
      auto const name = text(type->fullName());
      if (name.starts_with("Inventory::PowerSupply::")) names.push_back(name.substr(24));
    }
    return names;
  };
  EXPECT_EQ(derived(Zor::Entity::_fwkType()), (Lines{"Fan", "FixedDir", "Slot", "SlotDir"}));
  EXPECT_EQ(derived(Inventory::FruBase::_fwkType()), (Lines{"PowerSupplyFixed", "PowerSupplyFru"}));
  EXPECT_EQ(derived(Inventory::Sensor::CurrentSensor::_fwkType()),
            (Lines{"InputCurrentSensor", "OutputCurrentSensor"}));
}

// The expected list is put together from the base's actual rows and the type's own rows in
// model().
TEST(Registration, InheritedAttributesComeFirstThenTheTypesOwn) {
  std::string const logInterface = "9a zorHasAttrLogInterface: log bool";
  for (auto const& expected : model()) {
    SCOPED_TRACE(expected.name);
    auto const* type = expected.type();
    Lines all;
    if (auto const* base = type->baseType()) {
      all = rows(base);
      // The log attribute does not keep the place it has in the base: it comes after everything
      // else inherited and before the type's own rows. Erasing it first keeps it from being
      // expected twice. A type without a base, such as FanId, has no such row.
      std::erase(all, logInterface);
      all.push_back(logInterface);
    }
    all.insert(all.end(), expected.own.begin(), expected.own.end());
    EXPECT_THAT(rows(type), ElementsAreArray(all));
    // Looking up a name must give the very descriptor that the enumeration gave, which also means
    // that no two attributes of a type share a name.
    for (auto const& attr : attributesOf(type)) EXPECT_TRUE(type->attr(attr->name()) == attr);
  }
  // The loop takes the inherited rows from the base itself and would not notice a change there, so
  // a few are spelled out here, ids included.
  EXPECT_THAT(rows(ps::PowerSupplyFixed::_fwkType()),
              testing::IsSupersetOf({"82 name: key Name", "107 serialNum: value String"}));
  EXPECT_THAT(rows(ps::TempSensor::_fwkType()),
              testing::Contains("106 overheatThreshold: value Celsius"));
}

TEST(Registration, DescriptorsReferToThoseOfTheSameType) {
  auto const* fanId = ps::FanId::_fwkType();
  EXPECT_EQ(fanId->valAttr(), fanId->attr("value").get());

  auto const* fru = ps::PowerSupplyFru::_fwkType();
  // The collection's key is called "name", and keyAttr() is the attribute of that name in
  // PowerSupplyFru itself. The fan collection is keyed by "id", for which null is expected.
  EXPECT_EQ(fru->attr("outputVoltageSensor")->keyAttr(), fru->attr("name").get());
  EXPECT_EQ(fru->attr("fan")->keyAttr(), nullptr);
  // A derived type has its own descriptor for an inherited attribute, so descriptors of different
  // types must not be compared by address.
  EXPECT_NE(fru->attr("serialNum").get(), fru->baseType()->attr("serialNum").get());
  EXPECT_EQ(fru->attr("tempSensor")->type(), ps::TempSensor::_fwkType());
  EXPECT_FALSE(ps::SlotDir::_fwkType()->attr("supportedPowerSuppliesMetadata"));
}

// Covers each type the reactor has heard of, not just those of this model. Attribute types must
// lead back to the same type object; constructor arguments are known only by name, so for them it
// is enough that something is found.
TEST(Registration, EveryTypeThatIsMentionedCanBeFoundByName) {
  for (auto const& description : Zor::IntrospectionReactor::global()->descriptions()) {
    for (auto const& attr : attributesOf(description.type)) {
      SCOPED_TRACE(description.scopedName + "::" + attr->name());
      EXPECT_EQ(ZorType::typeNode(attr->type()->fullName()), attr->type());
      for (auto const& name : attr->ctorArgTypeQ()) EXPECT_TRUE(ZorType::typeNode(name)) << name;
    }
  }
}

TEST(Registration, TheIntrospectionReactorHearsEachTypeOnceInItsOwnNamespace) {
  Lines heard;
  for (auto const& description : Zor::IntrospectionReactor::global()->descriptions()) {
    EXPECT_EQ(description.scopedName, description.type->fullName());
    std::vector<Zor::Name> attributes;
    for (auto const& attr : attributesOf(description.type)) attributes.push_back(attr->name());
    // Compares the names in order, so the reactor must have been given the full list, inherited
    // attributes included, as attributesOf() returns it.
    EXPECT_EQ(description.attributes, attributes) << description.scopedName;
    auto const name = text(description.scopedName);
    // Types of other namespaces go through the checks above but stay out of the comparison with
    // model().
    if (name.starts_with("Inventory::PowerSupply::")) heard.push_back(name);
  }
  Lines expected;
  for (auto const& type : model()) expected.push_back(type.name);
  // Comparing the whole sequence also catches a type that was announced twice, since it would
  // appear twice in heard.
  EXPECT_EQ(heard, expected);
}

TEST(Registration, ANameStaysWithItsType) {
  auto const* fan = ps::Fan::_fwkType();
  // The refused attempt must leave the entry as it was, which the next line checks. The last one
  // shows that a short name without its namespace finds nothing.
  EXPECT_THROW(ZorType::typeNodeIs(ps::Slot::_fwkType(), fan->fullName()), Zor::NameInUseException);
  EXPECT_EQ(ZorType::typeNode(fan->fullName()), fan);
  EXPECT_EQ(ZorType::typeNode("Fan"), nullptr);
}

} // namespace
} // namespace test
