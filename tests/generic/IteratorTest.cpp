/*
 * Walks collections and queues through generic iterators, also while entries come and go
 * underneath. An iterator is started by attribute name, from the first entry or at a given key,
 * and converts to false at the end. The fixture adds entries whose order and gaps the tests rely
 * on.
 */
#include "tests/generic/Chassis.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Iterator = GenericIf::AttributeIteratorConst;

Iterator start(Ptr<GenericIf> const& of, char const* attribute) {
  return of->attributeIteratorConst(of->attributeId(attribute));
}

Iterator start(Ptr<GenericIf> const& of, char const* attribute, Ptr<GenericIf> const& key) {
  return of->attributeIteratorKeyConst(of->attributeId(attribute), key);
}

/// The keys from here to the end, walked on a copy.
std::vector<std::string> keys(Iterator at) {
  std::vector<std::string> seen;
  for (; at; ++at) seen.push_back(shown(at.key()));
  return seen;
}

class Iterators : public Chassis {
protected:
  Iterators() {
    fru->fanIs(ps::FanId(3));
    fru->fanIs(ps::FanId(4));
    // Index 5 follows 1 and 2, so the queue has a gap at 3 and 4 that the tests below need.
    slots->supportedPowerSuppliesIs(5, "PWR-5");
  }

  static constexpr char const* queue = "supportedPowerSupplies";
};

TEST_F(Iterators, WalkInTheCollectionsOwnOrder) {
  // The order 4, 2, 1, 3 is neither numerical nor that of insertion, and later tests depend on it.
  EXPECT_THAT(keys(start(wrap(fru), "fan")), ElementsAre("4", "2", "1", "3"));
  EXPECT_THAT(keys(start(wrap(slots), queue)), ElementsAre("1", "2", "5"));
  EXPECT_THAT(keys(start(wrap(fru), "deviation")), testing::UnorderedElementsAre("D1", "D2"));
  EXPECT_EQ(entityOf(start(wrap(fru), "fan").obj()), fru->fan(ps::FanId(4)).get());
  EXPECT_EQ(shown(start(wrap(slots), queue).obj()), "PWR-1100");
}

TEST_F(Iterators, StartAtAKeyOnlyIfItIsThere) {
  EXPECT_THAT(keys(start(wrap(fru), "fan", wrap(ps::FanId(2)))), ElementsAre("2", "1", "3"));
  EXPECT_THAT(keys(start(wrap(fru), "fan", wrap(ps::FanId(6)))), IsEmpty());
  EXPECT_THAT(keys(start(wrap(slots), queue, wrap(2u))), ElementsAre("2", "5"));
  // Index 0 lies before the queue, 3 in its gap and 6 behind it. None of them slides on to a
  // neighbour.
  for (unsigned int index : {0, 3, 6}) EXPECT_FALSE(start(wrap(slots), queue, wrap(index)));
}

// Placing 1 before the head and appending 2 leaves the queue 1, 0xfffffffe, 0xffffffff, 0, 2.
TEST_F(Iterators, StartAtAnIndexWhereverPlacingHasPutIt) {
  auto const dir = ps::slotDirFactory("unordered");
  // With both numbers at 0xfffffffe, the three elements below take 0xfffffffe, 0xffffffff and,
  // after the unsigned wrap, 0.
  dir->supportedPowerSuppliesMetadataIs({0xfffffffe, 0xfffffffe});
  for (int n = 0; n < 3; ++n) dir->supportedPowerSuppliesEnq("old");
  dir->supportedPowerSuppliesMetadataIs({0xfffffffe, 5});
  dir->supportedPowerSuppliesIs(1, "low");
  dir->supportedPowerSuppliesMetadataIs({1, 2});
  dir->supportedPowerSuppliesEnq("new");
  ASSERT_THAT(keys(start(wrap(dir), queue)),
              ElementsAre("1", "4294967294", "4294967295", "0", "2"));
  // What follows 0 is decided by place in the queue, not by size: 1 is larger but stands ahead, so
  // it is left out.
  EXPECT_THAT(keys(start(wrap(dir), queue, wrap(0u))), ElementsAre("0", "2"));
  EXPECT_THAT(keys(start(wrap(dir), queue, wrap(0xfffffffeu))),
              ElementsAre("4294967294", "4294967295", "0", "2"));
  EXPECT_FALSE(start(wrap(dir), queue, wrap(3u)));
}

TEST_F(Iterators, StayAtTheEnd) {
  auto const dir = ps::slotDirFactory("empty");
  // Four ways to be at the end: an empty collection, an empty queue, a step past the last element
  // and an index that is absent.
  Iterator atEnd[] = {start(wrap(dir), "powerSupplySlot"), start(wrap(dir), queue),
                      ++start(wrap(slots), queue, wrap(5u)), start(wrap(slots), queue, wrap(3u))};
  dir->powerSupplySlotIs(SlotId(1));
  dir->supportedPowerSuppliesEnq("late");
  slots->supportedPowerSuppliesEnq("late");
  for (auto& at : atEnd) {
    EXPECT_FALSE(++at);
    EXPECT_FALSE(at.key());
    EXPECT_FALSE(at.obj());
    EXPECT_FALSE(Iterator(at));
  }
}

TEST_F(Iterators, GoOnFromAMemberThatHasBeenRemoved) {
  auto member = start(wrap(fru), "fan", wrap(ps::FanId(2)));
  fru->fanDel(ps::FanId(2));
  // Fan 1 was next after fan 2. With both gone, the step has to find 3 from the removed member's
  // place.
  fru->fanDel(ps::FanId(1));
  EXPECT_EQ(shown(get(member.obj(), "id")), "2");
  EXPECT_THAT(keys(++member), ElementsAre("3"));

  auto element = start(wrap(slots), queue, wrap(2u));
  slots->supportedPowerSuppliesDel(2);
  // Element 4 arrives after the iterator stopped at 2, so reaching it shows that the successor is
  // sought at the step and not stored.
  slots->supportedPowerSuppliesIs(4, "PWR-4");
  EXPECT_EQ(shown(element.obj()), "PWR-3000");
  EXPECT_THAT(keys(++element), ElementsAre("4", "5"));
}

TEST_F(Iterators, EmptyEveryCollectionByRemovingAsTheyGo) {
  forEachAttribute([](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    if (!attr.keyType()) return;
    auto const wrapped = wrap(entity);
    for (auto at = wrapped->attributeIteratorConst(attr.attributeId()); at; ++at) {
      request(wrapped, attr.name(), Op::opDel, at.key());
    }
    EXPECT_EQ(shown(request(wrapped, attr.name(), Op::opCount)), "0");
  });
}

TEST_F(Iterators, CopiesStepAndEndIndependently) {
  auto const wrapped = wrap(fru);
  auto const references = fan->references();
  auto first = start(wrapped, "fan", wrap(ps::FanId(1)));
  auto second = start(wrap(slots), queue);
  second = first;
  EXPECT_EQ(shown((++second).key()), "3");
  EXPECT_EQ(shown(first.key()), "1");

  wrapped->attributeIterator_iterDel(first);
  // The second iterator has moved on to fan 3, so ending the first gives up the last reference
  // that the two held on this fan.
  EXPECT_EQ(fan->references(), references);
  EXPECT_FALSE(++first);
  EXPECT_THAT(keys(second), ElementsAre("3"));
}

TEST_F(Iterators, KeepTheirEntityWhateverBecomesOfTheInterface) {
  auto wrapped = wrap(populatedSlotDir(3));
  auto const at = start(wrapped, "powerSupplySlot");
  // From here on the test holds the directory only through the iterator.
  wrapped->notifierIs(nullptr);
  wrapped = nullptr;
  EXPECT_THAT(keys(at), ElementsAre("2", "1", "3"));
}

} // namespace
} // namespace test
