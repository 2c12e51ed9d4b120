/*
 * Checks that the path written for an entity leads back to that same entity, and pins down which
 * texts give null and which throw. The fixture hangs a small tree of power supply slots under the
 * shared root directory, and the tests look paths up through one helper that starts from text
 * alone. The later tests cover the rules of the directories themselves, on which the paths rest.
 */
#include "tests/support/Trees.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using namespace std::literals;
using testing::HasSubstr;
using testing::StrEq;
using testing::ThrowsMessage;
using Zor::Dir;
using Zor::Entity;
using Zor::make;

template <class T = Entity>
Ptr<T> at(Zor::String8 const& path) {
  return Zor::strepToValue<Ptr<T>>(path);
}

struct Path : testing::Test {
  Path() {
    Dir::root()->entryIs(chassis);
    chassis->entryIs(slots);
  }
  // The root outlives each test, so an entry left behind would make the next fixture's new
  // "chassis" clash with a name in use.
  ~Path() override { Dir::root()->entryDel("chassis"); }

  Ptr<Dir> const chassis = make<Dir>("chassis");
  Ptr<ps::SlotDir> const slots = populatedSlotDir(1);
  // Read from slots, so it has to be declared after it.
  Ptr<ps::PowerSupplyFru> const fru = slots->powerSupplySlot(SlotId(1))->fru();
};

/// Returns how many entities it has checked.
int expectAllReadBack(Entity& entity) {
  auto const path = Zor::valueToStrep(Ptr(&entity));
  EXPECT_EQ(at(path), &entity) << path;
  int count = 1;
  entity.zorForEachTarget([&](Zor::AttributeId, Entity& target, bool owned) {
    // Only owned targets are descended into. A mere reference leads to an entity that is counted
    // at its owner.
    if (owned) count += expectAllReadBack(target);
  });
  return count;
}

TEST_F(Path, EveryEntityUnderTheRootReadsBack) {
  auto const fixed = populatedFixedDir(2);
  chassis->entryIs(fixed);
  EXPECT_EQ(expectAllReadBack(*slots), 18);
  EXPECT_EQ(expectAllReadBack(*fixed), 5);
  EXPECT_EQ(at("/"), Dir::root());
  EXPECT_EQ(fru->fan(ps::FanId(2))->physicalProperties()->fullName(),
            "/chassis/psu/powerSupplySlot/1/fru/fan/2/physicalProperties");
}

TEST_F(Path, AnyNameCanBeAStep) {
  // The name "%25" shows that the percent sign itself is escaped: written bare, it would read back
  // as "%". The sv suffix keeps the bytes after the zero.
  for (Zor::Name const name : {""sv, "%"sv, "%25"sv, "a/b"sv, "/"sv, "12 V"sv, "\0\xff\n"sv}) {
    expectAllReadBack(*fru->outputVoltageSensorIs(name, ""));
    expectAllReadBack(*chassis->entryIs(make<Inventory::Gpo>(name))->entity());
  }
  EXPECT_EQ(chassis->entry("12 V")->entity()->fullName(), "/chassis/12%20V");
}

TEST_F(Path, OneThatNamesNothingGivesNull) {
  // Fan 257 is 1 modulo 256, so a key cut to eight bits would wrongly find fan 1.
  for (auto const* path :
       {"", "chassis", "/nowhere", "/chassis/%", "/chassis/%4", "/chassis/psu/powerSupplySlot",
        "/chassis/psu/powerSupplySlot/2", "/chassis/psu/powerSupplySlot/0",
        "/chassis/psu/powerSupplySlot/1x", "/chassis/psu/powerSupplySlot/1/minPower",
        "/chassis/psu/powerSupplySlot/1/fru/fan/257"}) {
    EXPECT_EQ(at(path), nullptr) << path;
  }
  EXPECT_EQ(Zor::valueToStrep(Ptr<ps::Fan>()), "");
}

TEST_F(Path, ARemovedEntityDoesNotReadAsItsReplacement) {
  auto const removed = fru->fanDel(ps::FanId(1));
  // The new fan takes the same key, so a removed fan that still gave its old path would read back
  // as this one.
  fru->fanIs(ps::FanId(1));
  auto const unstored = slots->powerSupplySlot(SlotId(1))->newFru(SlotId(1));
  EXPECT_EQ(at(removed->fullName()), nullptr);
  EXPECT_EQ(at(unstored->fullName()), nullptr);
}

TEST_F(Path, TheTypeAndTheEndOfTheTextAreChecked) {
  EXPECT_EQ(at<Inventory::FruBase>(fru->fullName()), fru);
  // An entity of the wrong type throws, unlike a path that names nothing.
  EXPECT_THAT([&] { at<ps::Fan>(fru->fullName()); },
              ThrowsMessage<Zor::RangeException>(HasSubstr("Inventory::PowerSupply::Fan")));
  // Columns count from 0: "/chassis" fills 0 to 7, so the space is at 8.
  EXPECT_THAT([] { at("/chassis x"); }, ThrowsMessage<Zor::RangeException>(
                                            StrEq("junk at column 8 deserializing /chassis x")));
}

TEST_F(Path, AnEntityHasOnePlaceAndANameOneEntity) {
  EXPECT_EQ(chassis->entryIs(slots), chassis->entry("psu"));
  EXPECT_THROW(chassis->entryIs(ps::fixedDirFactory("psu")), Zor::NameInUseException);
  EXPECT_THROW(chassis->entryIs(fru), Zor::RangeException);
  EXPECT_THROW(chassis->entryIs(nullptr), Zor::RangeException);
  EXPECT_THROW(make<Dir>("above")->entryIs(Dir::root()), Zor::RangeException);

  auto const outer = make<Dir>("outer");
  auto const inner = make<Dir>("inner");
  outer->entryIs(inner);
  // Accepting this would close a cycle, with each directory inside the other.
  EXPECT_THROW(inner->entryIs(outer), Zor::RangeException);
}

TEST_F(Path, AnEntityThatOutlivesItsDirectoryHasNoParent) {
  EXPECT_EQ(chassis->entryDel("psu"), slots);
  EXPECT_EQ(chassis->entryDel("psu"), nullptr);
  // The temporary directory dies at the end of this statement, while the fixture still holds
  // slots.
  make<Dir>("brief")->entryIs(slots);
  EXPECT_EQ(slots->parent(), nullptr);
  EXPECT_EQ(fru->fullName(), "psu/powerSupplySlot/1/fru");
}

} // namespace
} // namespace test
