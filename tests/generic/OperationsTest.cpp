/*
 * Requests reads, writes, removals and queue operations on attributes by name and compares the
 * outcome with the typed accessors. Keys, values and the arguments for new members go in wrapped,
 * and results come back wrapped or as null. Listeners show which requests count as a change, and
 * read counts show which count as a read. Reading a listener's list empties it, so expectations
 * build on the order of the steps.
 */
#include "tests/generic/Chassis.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using Operations = Chassis;

unsigned int number(Ptr<GenericIf> const& of, char const* attribute, Op::OpId op) {
  // The index is ignored, whatever it is.
  return Zor::unwrap<unsigned int>(request(of, attribute, op, wrap(Name("ignored"))).get());
}

bool contains(Ptr<GenericIf> const& of, char const* attribute, Ptr<GenericIf> const& key) {
  return Zor::unwrap<bool>(request(of, attribute, Op::opContains, key).get());
}

TEST_F(Operations, ReadKeysAndMarkers) {
  auto const wrapped = wrap(fan);
  auto const reads = fan->readCount();
  EXPECT_EQ(Zor::unwrap<ps::FanId>(get(wrapped, "id").get()), ps::FanId(1));
  EXPECT_EQ(fan->readCount(), reads + 1);
  EXPECT_EQ(shown(get(wrapped, "fwkKey")), "1");
  EXPECT_EQ(shown(get(wrapped, "zorHasAttrLogInterface")), "true");
  EXPECT_EQ(shown(get(wrap(fru->outputCurrentSensor("iout2")), "fwkKey")), "iout2");
}

TEST_F(Operations, WriteValuesThroughTheMutator) {
  auto const wrapped = wrap(fru);
  auto const listener = Zor::make<Listener>(wrapped);
  // Setting a value returns null. The same 750 is set twice, yet the listener hears capacity once,
  // because an unchanged value is not announced.
  EXPECT_FALSE(set(wrapped, "capacity", wrap(Units::Watts(750))));
  set(wrapped, "capacity", wrap(Units::Watts(750)));
  set(wrapped, "serialNum", wrap(String8("SN9")));
  EXPECT_EQ(fru->capacity(), Units::Watts(750));
  EXPECT_EQ(fru->serialNum(), "SN9");
  EXPECT_THAT(listener->heard(), ElementsAre("capacity", "serialNum"));

  auto const before = get(wrapped, "capacity");
  fru->capacityIs(Units::Watts(800));
  // A result is a snapshot: it keeps 750 although the fru has moved on to 800.
  EXPECT_EQ(shown(before), "750");
  EXPECT_EQ(shown(get(wrapped, "capacity")), "800");
}

TEST_F(Operations, SetAndClearReferences) {
  auto const wrapped = wrap(slot);
  auto const line = Zor::make<Inventory::Gpo>("line");
  // A reference can be cleared with a null pointer or with an interface over no Gpo. Each round
  // sets the line again first, so that there is something to clear.
  for (auto const& nothing :
       {Ptr<GenericIf>(), Inventory::Gpo::_fwkType()->genericIf_(nullptr, false)}) {
    EXPECT_FALSE(set(wrapped, "present", wrap(line)));
    EXPECT_EQ(slot->present().get(), line.get());
    EXPECT_EQ(entityOf(get(wrapped, "present")), line.get());
    set(wrapped, "present", nothing);
    EXPECT_FALSE(slot->present());
    EXPECT_FALSE(get(wrapped, "present"));
  }
}

TEST_F(Operations, KeepReplaceAndRemoveAChild) {
  auto const wrapped = wrap(slot);
  auto const listener = Zor::make<Listener>(wrapped);
  auto const old = slot->deviceBase();
  auto const device = [&](unsigned char address) {
    return set(wrapped, "deviceBase", arguments(Name("pmbus"), Hardware::SmbusDeviceId(address)));
  };
  // Address 0x10 is the one that the child already has, so the same object is kept and returned
  // and nothing is announced.
  EXPECT_EQ(entityOf(device(0x10)), old.get());
  EXPECT_THAT(listener->heard(), IsEmpty());

  auto const replacement = device(0x11);
  EXPECT_EQ(entityOf(replacement), slot->deviceBase().get());
  EXPECT_EQ(slot->deviceBase()->deviceId().value(), 0x11);
  EXPECT_FALSE(old->parent());

  EXPECT_EQ(entityOf(request(wrapped, "deviceBase", Op::opDel)), entityOf(replacement));
  EXPECT_FALSE(request(wrapped, "deviceBase", Op::opDel));
  EXPECT_FALSE(get(wrapped, "deviceBase"));
  // The two events are the replacement and the first removal; removing a child that has already
  // gone announces nothing.
  EXPECT_THAT(listener->heard(), ElementsAre("deviceBase", "deviceBase"));
}

TEST_F(Operations, FindCreateAndRemoveMembers) {
  auto const wrapped = wrap(fru);
  auto const listener = Zor::make<Listener>(wrapped);
  auto const* sensors = "outputCurrentSensor";
  auto const version = number(wrapped, sensors, Op::opVersion);
  auto const absent = wrap(Name("iout3"));

  // Member iout1 exists, so the arguments do not make a second one: the existing sensor is
  // returned with its description changed.
  auto const found = set(wrapped, sensors, arguments(Name("iout1"), String8("renamed")));
  EXPECT_EQ(entityOf(found), fru->outputCurrentSensor("iout1").get());
  EXPECT_EQ(shown(get(found, "description")), "renamed");
  EXPECT_FALSE(get(wrapped, sensors, absent));
  EXPECT_FALSE(request(wrapped, sensors, Op::opDel, absent));
  EXPECT_FALSE(contains(wrapped, sensors, absent));
  // Neither the renamed sensor nor the requests for an absent key alter the collection, so its
  // version stays and nothing is heard.
  EXPECT_EQ(number(wrapped, sensors, Op::opVersion), version);
  EXPECT_THAT(listener->heard(), IsEmpty());

  auto const made = set(wrapped, sensors, arguments(Name("iout3"), String8("new")));
  EXPECT_EQ(entityOf(get(wrapped, sensors, absent)), entityOf(made));
  EXPECT_TRUE(contains(wrapped, sensors, absent));
  EXPECT_EQ(number(wrapped, sensors, Op::opCount), 3u);
  EXPECT_NE(number(wrapped, sensors, Op::opVersion), version);

  EXPECT_EQ(entityOf(request(wrapped, sensors, Op::opDel, absent)), entityOf(made));
  EXPECT_FALSE(fru->outputCurrentSensor("iout3"));
  EXPECT_THAT(listener->heard(),
              ElementsAre("outputCurrentSensor[iout3]", "outputCurrentSensor[iout3]"));
}

TEST_F(Operations, ReturnWhatTheyMadeEvenIfAHandlerRemovesIt) {
  auto const wrapped = wrap(fru);
  auto const listener = Zor::make<Listener>(wrapped);
  // Runs inside the set below, so the fan is out of the collection before the request returns; the
  // result must still hold it.
  listener->next = [&] { fru->fanDel(ps::FanId(9)); };
  EXPECT_EQ(shown(get(set(wrapped, "fan", arguments(ps::FanId(9))), "id")), "9");
  EXPECT_FALSE(fru->fan(ps::FanId(9)));
}

TEST_F(Operations, CountAReadOfACollectionOnlyForGet) {
  auto const wrapped = wrap(slots);
  for (auto const& [name, key] : {std::pair{"powerSupplySlot", wrap(SlotId(99))},
                                  std::pair{"supportedPowerSupplies", wrap(99u)}}) {
    auto const reads = slots->readCount();
    number(wrapped, name, Op::opCount);
    number(wrapped, name, Op::opVersion);
    contains(wrapped, name, key);
    // Count, version and contains leave the read count alone; the get after them raises it by one.
    EXPECT_EQ(slots->readCount(), reads) << name;
    get(wrapped, name, key);
    EXPECT_EQ(slots->readCount(), reads + 1) << name;
  }
}

TEST_F(Operations, ServeAValueCollection) {
  auto const wrapped = wrap(fru);
  auto const key = wrap(String8("D3"));
  EXPECT_FALSE(contains(wrapped, "deviation", key));
  EXPECT_FALSE(request(wrapped, "deviation", Op::opSet, key, wrap(true)));
  EXPECT_TRUE(fru->deviation("D3"));
  EXPECT_EQ(number(wrapped, "deviation", Op::opCount), 3u);
  EXPECT_EQ(shown(get(wrapped, "deviation", key)), "true");
  EXPECT_EQ(shown(request(wrapped, "deviation", Op::opDel, key)), "true");
  // A missing entry reads as false, not as null, so contains is needed to tell absent from false.
  EXPECT_EQ(shown(get(wrapped, "deviation", key)), "false");
  EXPECT_EQ(fru->deviation().size(), 2u);
}

TEST_F(Operations, ServeAQueue) {
  for (auto const* queue : {"supportedPowerSupplies", "outOfDatePowerSupplies"}) {
    SCOPED_TRACE(queue);
    auto const dir = wrap(ps::slotDirFactory("psu"));
    auto const listener = Zor::make<Listener>(dir);
    // On an empty queue, removing and reading give empty text and announce nothing, instead of
    // throwing.
    EXPECT_EQ(shown(request(dir, queue, Op::opDeq)), "");
    EXPECT_EQ(shown(request(dir, queue, Op::opDel, wrap(7u))), "");
    EXPECT_EQ(shown(get(dir, queue, wrap(7u))), "");
    EXPECT_THAT(listener->heard(), IsEmpty());

    // Placing an element at 7 in the empty queue makes the next two enqueues take 8 and 9.
    EXPECT_FALSE(request(dir, queue, Op::opSet, wrap(7u), wrap(String8("A"))));
    EXPECT_FALSE(request(dir, queue, Op::opEnq, wrap(Name("ignored")), wrap(String8("B"))));
    request(dir, queue, Op::opEnq, nullptr, wrap(String8()));
    EXPECT_EQ(shown(get(dir, queue, wrap(8u))), "B");
    EXPECT_TRUE(contains(dir, queue, wrap(9u)));
    EXPECT_FALSE(contains(dir, queue, wrap(0u)));

    auto const version = number(dir, queue, Op::opVersion);
    EXPECT_EQ(shown(request(dir, queue, Op::opDel, wrap(8u))), "B");
    EXPECT_EQ(shown(request(dir, queue, Op::opDeq)), "A");
    EXPECT_EQ(number(dir, queue, Op::opCount), 1u);
    EXPECT_NE(number(dir, queue, Op::opVersion), version);
    auto const at = [&](char const* index) { return std::string(queue) + index; };
    // Additions at 7, 8 and 9 come first, then the removal of 8 by index and of 7 by dequeue. An
    // event does not say which of the two it was.
    EXPECT_THAT(listener->heard(),
                ElementsAre(at("[7]"), at("[8]"), at("[9]"), at("[8]"), at("[7]")));
  }
}

TEST_F(Operations, HandOutTheRegisteredTypeWithTheInterfacesConstness) {
  for (bool isConst : {false, true}) {
    forEachAttribute([&](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
      auto const wrapped = wrap(entity, isConst);
      Ptr<GenericIf const> key;
      if (attr.keyType()) {
        // A collection is read by key, so its first entry supplies one. Each collection that is
        // visited must therefore have an entry.
        auto const first = wrapped->attributeIteratorConst(attr.attributeId());
        key = first.key();
        // ASSERT_TRUE returns from the lambda alone, not from the test.
        ASSERT_TRUE(key);
        EXPECT_EQ(key->type(), attr.keyType());
        // Keys are const even from a mutable interface, while objects and results follow the
        // interface.
        EXPECT_TRUE(key->isConst());
        EXPECT_EQ(first.obj()->isConst(), isConst);
        for (auto op : {Op::opCount, Op::opVersion, Op::opContains}) {
          EXPECT_EQ(request(wrapped, attr.name(), op, key)->isConst(), isConst);
        }
      }
      auto const result = get(wrapped, attr.name(), key);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->type(), attr.type());
      EXPECT_EQ(result->isConst(), isConst);
    });
  }
}

} // namespace
} // namespace test
