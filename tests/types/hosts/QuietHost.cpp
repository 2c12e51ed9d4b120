// A host that switches introspection off before it loads the model.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/Link.h"
#include "Zor/types/IntrospectionReactor.h"
#include "tests/support/Reflection.h"
#include "tests/support/Refusals.h"

#include <dlfcn.h>

namespace test {
namespace {

using Zor::ZorType;
using Zor::NboAttrLog::Link;

// The fixture builds a small tree through the generic interface alone: a directory named "psu",
// slot 3 in it and the slot's fru. With introspection off, the model's own attributes can't be
// found by name, so the tests reach them by number.
class QuietHost : public testing::Test {
protected:
  void SetUp() override {
    // This has to come before dlopen, because the library's static initializer reads the flag
    // while it loads and describes the model if it is set.
    Zor::IntrospectionReactor::global()->activeIs(false);
    ASSERT_TRUE(dlopen(WATTBAY_FILE, RTLD_NOW | RTLD_LOCAL)) << dlerror();
    auto const* type = ZorType::typeNode("Inventory::PowerSupply::SlotDir");
    ASSERT_TRUE(type);
    dir = Zor::wrap(type->newEntity("psu", nullptr));
    slotId = ZorType::typeNode("Inventory::SlotId")->genericIf("3", false);
    // The constructor arguments travel as a list, here with the slot id as its one element. Both
    // the slot and its fru are created from it.
    inSlot = Zor::make<GenericIf::List_>(GenericIf::List{slotId});
    slot = dir->attributeOp({powerSupplySlotId, Op::opSet}, nullptr, inSlot);
    fru = slot->attributeOp({fruId, Op::opSet}, nullptr, inSlot);
  }

  static constexpr Zor::AttributeId powerSupplySlotId = 0x102;
  static constexpr Zor::AttributeId fruId = 0x109;
  Ptr<GenericIf> dir, slotId, inSlot, slot, fru;
};

TEST_F(QuietHost, FindsEveryTypeUndescribed) {
  for (auto const* name : {"FanId", "Fan", "TempSensor", "InputCurrentSensor",
                           "OutputCurrentSensor", "InputVoltageSensor", "OutputVoltageSensor",
                           "PowerSupplyFru", "Slot", "SlotDir", "PowerSupplyFixed", "FixedDir"}) {
    auto const* type = ZorType::typeNode(Zor::String8("Inventory::PowerSupply::") + name);
    ASSERT_TRUE(type) << name;
    // A type that was entered but not described can be found by name, yet has no attributes and no
    // flags.
    EXPECT_TRUE(type->attributeQ().empty()) << name;
    EXPECT_EQ(type->typeFlags(), 0u) << name;
    for (auto const& heard : Zor::IntrospectionReactor::global()->descriptions()) {
      EXPECT_NE(heard.type, type) << name;
    }
  }
}

TEST_F(QuietHost, MakesEachTypeObjectAsItEntersTheTypeTree) {
  std::vector<std::string> derived;
  for (auto const* type : ZorType::typeNode("Zor::Entity")->derivedTypeQ()) {
    auto const name = std::string(type->fullName().view());
    // The prefix "Inventory::PowerSupply::" is 24 characters long, so substr(24) leaves the bare
    // name, such as "Fan".
    if (name.starts_with("Inventory::PowerSupply::")) derived.push_back(name.substr(24));
  }
  // The order is that of the library's type list, in which Fan comes before Slot, SlotDir and
  // FixedDir. The sensors, PowerSupplyFru and PowerSupplyFixed are not expected here, as only
  // types directly under Zor::Entity are listed.
  EXPECT_EQ(derived, (std::vector<std::string>{"Fan", "Slot", "SlotDir", "FixedDir"}));
}

TEST_F(QuietHost, KnowsOnlyInheritedAttributesByName) {
  EXPECT_THAT([&] { fru->attributeId("capacity"); }, Refused(testing::HasSubstr("capacity")));
  // An inherited attribute still resolves, since its name comes from a base type outside this
  // model. The Replicates test uses the same number, 0x107, for the serial number.
  EXPECT_EQ(fru->attributeId("serialNum"), 0x107);
  EXPECT_EQ(shown(get(dir, "name")), "psu");
}

TEST_F(QuietHost, Replicates) {
  fru->attributeOp({0x107, Op::opSet}, nullptr, Zor::wrap(Zor::String8("SN3")));
  Link owner({.role = Link::Role::owner});
  Link mirror({.role = Link::Role::mirror});
  owner.mount(entityOf(dir));
  auto const deviceId = ZorType::typeNode("Hardware::SmbusDeviceId")->genericIf("16", false);
  auto const device = slot->attributeOp(
      {0x103, Op::opSet}, nullptr,
      Zor::make<GenericIf::List_>(GenericIf::List{Zor::wrap(Zor::Name("pmbus")), deviceId}));
  // Attribute 0x20a of the fru refers to the device that was just created under the slot, so the
  // mirror has to resolve a reference across the tree.
  fru->attributeOp({0x20a, Op::opSet}, nullptr, device);
  // Ahead of its turn, an entity is announced through the parent's attribute that holds it.
  entityOf(device)->entityId(owner.demuxer().out(), false, true, true);
  while (!owner.idle()) {
    auto const bytes = owner.output();
    mirror.receive(bytes);
    // The owner is told how many bytes were taken, so that the loop can move on and end once it is
    // idle.
    owner.outputSent(bytes.size());
  }

  auto const read = [](Ptr<GenericIf> const& of, Zor::AttributeId id, Ptr<GenericIf> const& key) {
    return of->attributeOp({id, Op::opGet}, key, nullptr);
  };
  auto const slotCopy = read(Zor::wrap(mirror.roots().at(0)), powerSupplySlotId, slotId);
  ASSERT_TRUE(slotCopy);
  auto const fruCopy = read(slotCopy, fruId, nullptr);
  ASSERT_TRUE(fruCopy);
  EXPECT_EQ(shown(read(fruCopy, 0x107, nullptr)), "SN3");
  // The reference reads as a path from the root: directory "psu", attribute powerSupplySlot, key
  // 3, then the attribute that holds the device.
  EXPECT_EQ(shown(read(fruCopy, 0x20a, nullptr)), "psu/powerSupplySlot/3/deviceBase");
}

} // namespace
} // namespace test
