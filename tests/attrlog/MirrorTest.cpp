// An owner's link and a mirror's, face to face.

#include "tests/attrlog/Mirrored.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

using Mirror = Mirrored;

TEST_F(Mirror, ReceivesEveryAttributeAndSaysNothing) {
  EXPECT_EQ(converge().fromMirror, 0u);
  rework(slots);
  EXPECT_EQ(converge().fromMirror, 0u);
}

TEST_F(Mirror, HearsEachChangeInOrder) {
  converge();
  listener.watchTree(slotsCopy);
  fan(slots, 1)->managedIs(false);
  slot(slots, 2)->fruDel();
  slots->supportedPowerSuppliesEnq("PWR-4000");
  fan(slots, 1)->managedIs(true);
  converge();
  // The supply that has gone is dismantled afterwards.
  auto heard = listener.take();
  heard.resize(4);
  EXPECT_THAT(heard, ElementsAre("managed", "fru", "supportedPowerSupplies 3", "managed"));
}

TEST_F(Mirror, RefersToItsOwnCopyWhicheverIsSentFirst) {
  fru(slots, 1)->deviceBaseIs(slot(slots, 2)->deviceBase());
  fru(slots, 2)->deviceBaseIs(slot(slots, 1)->alternateDeviceBase());
  fixed->powerSupplyFixed(SlotId(1))->powerOkIs(slot(slots, 1)->powerOk());
  converge();
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), slot(slotsCopy, 2)->deviceBase());
  EXPECT_EQ(fru(slotsCopy, 2)->deviceBase(), slot(slotsCopy, 1)->alternateDeviceBase());
  EXPECT_EQ(slot(slotsCopy, 1)->powerOk(), slot(slotsCopy, 2)->powerOk());
  EXPECT_EQ(slot(slotsCopy, 1)->powerOk(), fixedCopy->powerSupplyFixed(SlotId(1))->powerOk());

  // The reference is written at once, while the new slot's state is still owed.
  fru(slots, 1)->deviceBaseIs(
      slots->powerSupplySlotIs(SlotId(9))->deviceBaseIs("late", Hardware::SmbusDeviceId(1)));
  converge();
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), slot(slotsCopy, 9)->deviceBase());
}

TEST_F(Mirror, FollowsAReferentOutOfTheTreeAndIntoIt) {
  converge();
  auto const copy = slot(slotsCopy, 1)->deviceBase();
  fru(slots, 2)->deviceBaseIs(slot(slots, 1)->deviceBaseDel());
  converge();
  EXPECT_EQ(fru(slotsCopy, 2)->deviceBase(), copy);

  auto const more = populatedSlotDir(1, "more");
  auto const moreCopy = ps::slotDirFactory("more");
  fru(slots, 1)->deviceBaseIs(slot(more, 1)->deviceBase());
  converge();
  links->mount(more, moreCopy);
  converge();
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), slot(moreCopy, 1)->deviceBase());
}

TEST_F(Mirror, SeesASuccessorWithTheSameKeyAsAnotherEntity) {
  converge();
  for (bool const stalled : {false, true}) {
    auto const oldFru = fru(slotsCopy, 1);
    auto const oldSlot = slot(slotsCopy, 2);
    auto const oldLine = slot(slotsCopy, 3)->present();
    if (stalled) fru(slots, 3)->descriptionIs(textOfSize(2 * Link::minOutputCapacity));
    slot(slots, 1)->fruDel();
    slot(slots, 1)->fruIs(SlotId(1));
    slots->powerSupplySlotDel(SlotId(2));
    slots->powerSupplySlotIs(SlotId(2));
    slot(slots, 3)->presentIs(Zor::make<Inventory::Gpo>("present3"));
    converge();
    EXPECT_NE(fru(slotsCopy, 1), oldFru);
    EXPECT_NE(slot(slotsCopy, 2), oldSlot);
    EXPECT_NE(slot(slotsCopy, 3)->present(), oldLine);
  }
}

TEST_F(Mirror, LetsGoOfWhatHasGone) {
  converge();
  auto const adapters = links->mirror.demuxer().reactor().size();
  populate(*slots->powerSupplySlotIs(SlotId(9)), Zor::make<Inventory::Gpo>("line"), 9);
  converge();
  auto const line = slot(slotsCopy, 9)->powerOk();
  slots->powerSupplySlotDel(SlotId(9));
  converge();
  EXPECT_EQ(links->mirror.demuxer().reactor().size(), adapters);
  EXPECT_EQ(line->references(), 1u);
}

TEST_F(Mirror, IsMadeARootThatItHasNotMounted) {
  converge();
  auto const more = populatedSlotDir(1, "more");
  links->owner.mount(more);
  converge();
  auto const roots = links->mirror.roots();
  ASSERT_THAT(roots, ElementsAre(slotsCopy, fixedCopy, testing::_));
  EXPECT_EQ(difference(dump(more), dump(Zor::dynamicCast<ps::SlotDir>(roots[2]))), "");
  EXPECT_THROW(links->mirror.mount(ps::slotDirFactory("more")), Zor::NameInUseException);

  links->owner.unmount(more);
  converge();
  EXPECT_THAT(links->mirror.roots(), ElementsAre(slotsCopy, fixedCopy));
}

// The root has arrived, and the owner does not send it again: the mount says so, and the link goes
// on.
TEST_F(Mirror, ThatMountsARootHalfwayThroughItsArrivalIsTold) {
  converge();
  links->owner.mount(ps::slotDirFactory("more"));
  auto const records = decode(drain(links->owner));
  links->mirror.receive(records.at(0).bytes());
  EXPECT_THAT(
      [&] { links->mirror.mount(ps::slotDirFactory("more")); },
      ThrowsMessage<Zor::NameInUseException>(HasSubstr("has arrived on this link already")));
  EXPECT_NO_THROW(links->mirror.receive(records.at(1).bytes()));
  EXPECT_EQ(links->mirror.roots().size(), 3u);
}

TEST_F(Mirror, KeepsARootAsItIsOnceEitherEndUnmountsIt) {
  converge();
  auto const before = dump(slotsCopy, fixedCopy);
  links->mirror.unmount(slotsCopy);
  links->owner.unmount(fixed);
  rework(slots);
  fixed->powerSupplyFixedDelAll();
  links->settle();
  EXPECT_EQ(difference(before, dump(slotsCopy, fixedCopy)), "");
  EXPECT_THAT(links->mirror.roots(), IsEmpty());

  fan(slotsCopy, 1)->managedIs(false);
  EXPECT_TRUE(links->mirror.idle());
}

TEST_F(Mirror, ThatUnmountsARootLetsGoOfItsReferentsButStillKnowsThem) {
  converge();
  auto const gpo = slot(slotsCopy, 1)->present();
  links->mirror.unmount(slotsCopy);
  EXPECT_EQ(gpo->zorReactors().count(), 0u);
  EXPECT_EQ(fan(slotsCopy, 1)->zorReactors().count(), 0u);

  fixed->powerSupplyFixed(SlotId(1))->powerOkIs(slot(slots, 1)->present());
  links->settle();
  EXPECT_EQ(fixedCopy->powerSupplyFixed(SlotId(1))->powerOk(), gpo);
}

// The owner does not know that the mirror has let go of the root, and goes on announcing children
// there, to which it may refer from a root that the mirror follows.
TEST_F(Mirror, ThatUnmountsARootTakesAReferenceToWhatTheOwnerAddsThereLater) {
  auto const more = populatedSlotDir(2, "more");
  auto const moreCopy = ps::slotDirFactory("more");
  links->mount(more, moreCopy);
  converge();
  links->mirror.unmount(slotsCopy);
  auto const before = dump(slotsCopy);

  for (unsigned int id : {8, 9}) {
    populate(*slots->powerSupplySlotIs(SlotId(id)), Zor::make<Inventory::Gpo>("line"), id);
  }
  links->settle();
  fru(more, 1)->deviceBaseIs(slot(slots, 8)->deviceBase());
  fixed->powerSupplyFixed(SlotId(1))->powerOkIs(slot(slots, 9)->powerOk());
  // Also one that the owner announces only for the sake of the reference.
  auto const late = slots->powerSupplySlotIs(SlotId(10));
  late->deviceBaseIs("late", Hardware::SmbusDeviceId(3));
  fru(more, 2)->deviceBaseIs(late->deviceBase());
  links->settle();
  EXPECT_EQ(difference(dump(more, fixed), dump(moreCopy, fixedCopy)), "");
  EXPECT_EQ(difference(before, dump(slotsCopy)), "");
  EXPECT_TRUE(links->owner.idle() && links->mirror.idle());

  fru(more, 1)->deviceBaseIs(nullptr);
  slots->powerSupplySlotDelAll();
  links->settle();
  EXPECT_EQ(difference(dump(more, fixed), dump(moreCopy, fixedCopy)), "");
}

TEST_F(Mirror, ThatIsChangedClosesItsLinkAndIsPutRightByTheNext) {
  converge();
  fan(slotsCopy, 1)->managedIs(false);
  EXPECT_THAT([&] { links->mirror.output(); },
              ThrowsMessage<Zor::ReadOnlyException>(HasSubstr("fru/fan/1, managed")));
  reconnect();
  converge();
}

// The same for a change that a reactor of the mirror's host makes while a record from the owner is
// being applied: its own attribute, another of the same entity, and a new member.
TEST_F(Mirror, ThatIsChangedByAReactorDuringARecordClosesItsLink) {
  struct Case {
    char const* what;
    std::function<void()> react;
  };
  Case const cases[] = {
      {"the same attribute", [&] { fan(slotsCopy, 1)->managedIs(true); }},
      {"another attribute", [&] { fan(slotsCopy, 1)->offOnPowerLossIs(true); }},
      {"a new member", [&] { fru(slotsCopy, 1)->fanIs(ps::FanId(77)); }},
  };
  for (auto const& test : cases) {
    SCOPED_TRACE(test.what);
    reconnect();
    converge();
    fan(slots, 1)->managedIs(true);
    fan(slots, 1)->offOnPowerLossIs(false);
    converge();
    listener.watchTree(slotsCopy);
    listener.once("managed", test.react);
    fan(slots, 1)->managedIs(false);
    EXPECT_THROW(links->settle(), Zor::ReadOnlyException);
  }
}

/// Every entity that a root holds, itself included.
std::vector<Ptr<Zor::Entity>> tree(Ptr<Zor::Entity> const& root) {
  std::vector<Ptr<Zor::Entity>> found{root};
  Zor::Entity::TargetVisitor const visit = [&](Zor::AttributeId, Zor::Entity& entity, bool owned) {
    if (!owned) return;
    found.emplace_back(&entity);
    entity.zorForEachTarget(visit);
  };
  root->zorForEachTarget(visit);
  return found;
}

// Whatever entity a host takes off the link and puts back, and whether or not it keeps the adapter,
// the peer hears of it again before any record under its new id, and keeps its copies.
TEST_F(Mirror, HearsOfAnEntityWhoseAdapterItsHostTookOffAndPutBack) {
  struct Case {
    char const* what;
    std::function<Ptr<Zor::Entity>(Ptr<ps::SlotDir> const&, Ptr<ps::FixedDir> const&)> pick;
    bool keepsTheAdapter;
  };
  Case const cases[] = {
      {"a root", [](auto const& dir, auto const&) -> Ptr<Zor::Entity> { return dir; }, true},
      {"the other root", [](auto const&, auto const& other) -> Ptr<Zor::Entity> { return other; },
       false},
      {"a slot", [](auto const& dir, auto const&) -> Ptr<Zor::Entity> { return slot(dir, 1); },
       false},
      {"a supply", [](auto const& dir, auto const&) -> Ptr<Zor::Entity> { return fru(dir, 1); },
       true},
      {"a fan", [](auto const& dir, auto const&) -> Ptr<Zor::Entity> { return fan(dir, 3); },
       false},
  };
  // Changes to each of those entities and to their descendants.
  auto const touch = [&](int round) {
    slots->generationIdMarkerInc(Fru::GenerationId(1));
    fixed->generationIdMarkerInc(Fru::GenerationId(1));
    fru(slots, 1)->serialNumIs(Zor::format("SN%d", round));
    fru(slots, 2)->fanIs(ps::FanId(20 + round))->managedIs(true);
    fan(slots, 3)->managedIs(round % 2 == 0);
  };
  auto const& out = links->owner.demuxer().out();
  int round = 0;
  for (auto const& test : cases) {
    converge();
    auto const entity = test.pick(slots, fixed);
    auto const copies = tree(test.pick(slotsCopy, fixedCopy));
    auto kept = entity->zorNboAttrLogSaDel(out);
    if (!test.keepsTheAdapter) kept = nullptr;
    auto const back =
        entity->zorNboAttrLogSaIs(links->owner.demuxer().adapterFlags(), 1, out, nullptr);
    if (test.keepsTheAdapter) {
      EXPECT_EQ(back.get(), kept.get()) << test.what;
    }

    touch(++round);
    converge();
    EXPECT_EQ(idOn(links->owner, entity), back->entityId().value()) << test.what;
    auto const now = tree(test.pick(slotsCopy, fixedCopy));
    for (auto const& copy : copies) {
      EXPECT_THAT(now, testing::Contains(copy)) << test.what << ": " << copy->fullName();
    }
  }
}

// The host leaves the adapter off while the links settle and the owner changes things, and only
// then puts it back: the copy catches up, and a referent's copy is still shared by its holders.
TEST_F(Mirror, CatchesUpWithAnEntityWhoseAdapterWasOffWhileItChanged) {
  struct Case {
    char const* what;
    std::function<Ptr<Zor::Entity>(Ptr<ps::SlotDir> const&)> pick;
  };
  Case const cases[] = {
      {"a supply", [](auto const& dir) -> Ptr<Zor::Entity> { return fru(dir, 1); }},
      {"a fan", [](auto const& dir) -> Ptr<Zor::Entity> { return fan(dir, 3); }},
      {"a shared referent",
       [](auto const& dir) -> Ptr<Zor::Entity> { return slot(dir, 1)->powerOk(); }},
  };
  auto const& out = links->owner.demuxer().out();
  int round = 0;
  for (auto const& test : cases) {
    SCOPED_TRACE(test.what);
    converge();
    auto const entity = test.pick(slots);
    entity->zorNboAttrLogSaDel(out);
    converge();
    ++round;
    fru(slots, 1)->serialNumIs(Zor::format("SN%d", round));
    fan(slots, 3)->managedIs(round % 2 == 0);
    slot(slots, 2)->powerOkIs(slot(slots, 1)->powerOk());
    entity->zorNboAttrLogSaIs(links->owner.demuxer().adapterFlags(), 1, out, nullptr);
    converge();
    EXPECT_EQ(fru(slotsCopy, 1)->serialNum(), Zor::format("SN%d", round));
    EXPECT_EQ(fan(slotsCopy, 3)->managed(), round % 2 == 0);
    EXPECT_EQ(slot(slotsCopy, 1)->powerOk(), slot(slotsCopy, 2)->powerOk());
  }
}

TEST_F(Mirror, OnAnotherLinkHearsOfAnEntityWhoseAdapterIsMovedThere) {
  converge();
  Connection beside;
  auto const moved = fan(slots, 1);
  auto const adapter = moved->zorNboAttrLogSa(links->owner.demuxer().out());
  adapter->doRemountSelf(beside.owner.demuxer().out());
  moved->managedIs(!moved->managed());
  beside.settle();

  EXPECT_TRUE(beside.owner.idle() && beside.mirror.idle());
  auto const copy = Zor::dynamicCast<ps::Fan>(
      Ptr<Zor::Entity>(beside.mirror.demuxer().referent(adapter->entityId())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->managed(), moved->managed());
}

TEST_F(Mirror, OfOneOwnerRefusesTheRootOfAnother) {
  converge();
  Connection second;
  second.owner.mount(populatedSlotDir(1));
  second.mirror.mount(slotsCopy);
  EXPECT_THAT([&] { second.settle(); }, ThrowsMessage<Zor::NameInUseException>(
                                            HasSubstr("psu mirrors another link's owner")));
  EXPECT_EQ(difference(dump(slots), dump(slotsCopy)), "") << "nothing of it was applied";
  rework(slots);
  converge();
}

// The root still mirrors the first owner while its host has the adapter off that link, since it
// takes back the owner's id when the adapter is back.
TEST_F(Mirror, OfOneOwnerRefusesTheRootOfAnotherWhileItsAdapterIsOff) {
  converge();
  auto const& out = links->mirror.demuxer().out();
  slotsCopy->zorNboAttrLogSaDel(out);
  Connection second;
  second.owner.mount(populatedSlotDir(1));
  second.mirror.mount(slotsCopy);
  EXPECT_THROW(second.settle(), Zor::NameInUseException);
  EXPECT_EQ(difference(dump(slots), dump(slotsCopy)), "") << "nothing of it was applied";
}

// Nothing else of the tree is on the first link to tell the second link that the copy is taken:
// only the note that the first link lends it.
TEST(MirrorOfOneOwner, RefusesTheRootOfAnotherWhileItsOnlyAdapterIsOff) {
  Connection first;
  auto const copy = ps::slotDirFactory("psu");
  first.mount(ps::slotDirFactory("psu"), copy);
  first.settle();
  copy->zorNboAttrLogSaDel(first.mirror.demuxer().out());
  Connection second;
  second.owner.mount(populatedSlotDir(1));
  second.mirror.mount(copy);
  EXPECT_THAT([&] { second.settle(); }, ThrowsMessage<Zor::NameInUseException>(
                                            HasSubstr("psu mirrors another link's owner")));
  EXPECT_TRUE(copy->powerSupplySlot().empty()) << "nothing of it was applied";
}

TEST_F(Mirror, ThatUnmountsARootIsToldThatOnlyANewPairOfLinksBringsItBack) {
  converge();
  links->mirror.unmount(slotsCopy);
  EXPECT_THAT([&] { links->mirror.mount(slotsCopy); },
              ThrowsMessage<Zor::NameInUseException>(HasSubstr("a new pair of links")));
  reconnect();
  rework(slots);
  converge();
}

TEST_F(Mirror, CanBeOneOfSeveralAndFeedAnother) {
  auto const sibling = ps::slotDirFactory("psu");
  auto const grandchild = ps::slotDirFactory("psu");
  Connection beside, below;
  beside.mount(slots, sibling);
  below.mount(slotsCopy, grandchild);
  auto const convergeAll = [&] {
    EXPECT_EQ(converge().fromMirror + beside.settle().fromMirror + below.settle().fromMirror, 0u);
    EXPECT_EQ(difference(dump(slots), dump(sibling)), "");
    EXPECT_EQ(difference(dump(slots), dump(grandchild)), "");
    EXPECT_EQ(below.mirror.demuxer().reactor().size(), beside.mirror.demuxer().reactor().size());
  };
  convergeAll();
  rework(slots);
  convergeAll();

  reconnect();
  slots->powerSupplySlotDel(SlotId(4));
  slots->supportedPowerSuppliesDeq();
  convergeAll();
}

} // namespace
} // namespace test
