// Links on which both ends write.

#include "tests/attrlog/Mirrored.h"

namespace test {
namespace {

using testing::_;
using testing::HasSubstr;
using testing::ThrowsMessage;

struct MirrorWrites : Mirrored {
  MirrorWrites() : Mirrored(true) { EXPECT_EQ(converge().fromMirror, 0u); }

  /// Delivers what the mirror has to say. All that may come back are releases.
  void expectNoEcho() {
    links->owner.receive(drain(links->mirror));
    auto const answer = drain(links->owner);
    for (auto const& record : decode(answer)) EXPECT_EQ(record.attr, 0x8c) << record;
    links->mirror.receive(answer);
    EXPECT_EQ(converge().fromOwner, 0u);
  }
};

TEST_F(MirrorWrites, ReachTheOwnerAndItsOtherMirrorWithoutEcho) {
  auto const sibling = ps::slotDirFactory("psu");
  Connection beside;
  beside.mount(slots, sibling);
  beside.settle();

  rework(slotsCopy);
  expectNoEcho();
  beside.settle();
  EXPECT_EQ(fru(slots, 4)->modelName(), "PWR-52");
  EXPECT_EQ(difference(dump(slots), dump(sibling)), "");
}

TEST_F(MirrorWrites, MakeEntitiesThatTheOwnerCanChangeAndRemove) {
  auto const adapters = links->owner.demuxer().reactor().size();
  populate(*slotsCopy->powerSupplySlotIs(SlotId(9)), slot(slotsCopy, 1)->powerOk(), 9);
  expectNoEcho();
  fan(slots, 9)->managedIs(false);
  fru(slots, 9)->fanIs(ps::FanId(7))->managedIs(true);
  EXPECT_EQ(converge().fromMirror, 0u);

  slots->powerSupplySlotDel(SlotId(9));
  converge();
  EXPECT_EQ(links->owner.demuxer().reactor().size(), adapters);
  EXPECT_EQ(links->mirror.demuxer().reactor().size(), adapters);
}

TEST_F(MirrorWrites, CanNameAReferentThatTheOwnerHasJustLost) {
  slot(slotsCopy, 2)->presentIs(slot(slotsCopy, 1)->present());
  slot(slots, 1)->presentIs(nullptr);
  converge();
  EXPECT_EQ(slot(slots, 2)->present()->name(), "present1");
}

TEST_F(MirrorWrites, ToWhatTheOwnerHasJustRemovedAreDropped) {
  fan(slotsCopy, 3)->managedIs(false);
  fru(slotsCopy, 3)->fanIs(ps::FanId(7))->managedIs(true);
  slots->powerSupplySlotDel(SlotId(3));
  converge();
  EXPECT_EQ(links->owner.demuxer().reactor().size(), links->mirror.demuxer().reactor().size());
}

TEST_F(MirrorWrites, OfAHandlerAreSentEvenForTheAttributeThatArrived) {
  listener.watchTree(slotsCopy);
  listener.once("managed", [&] {
    fan(slotsCopy, 1)->managedIs(true);
    fan(slotsCopy, 1)->offOnPowerLossIs(false);
  });
  fan(slots, 1)->managedIs(false);
  converge();
  EXPECT_TRUE(fan(slots, 1)->managed());
  EXPECT_FALSE(fan(slots, 1)->offOnPowerLoss());

  listener.once("fan 7", [&] {
    fru(slotsCopy, 1)->fanDel(ps::FanId(7));
    fru(slotsCopy, 1)->fanIs(ps::FanId(8));
  });
  fru(slots, 1)->fanIs(ps::FanId(7));
  converge();
  EXPECT_FALSE(fru(slots, 1)->fan(ps::FanId(7)));
  EXPECT_TRUE(fru(slots, 1)->fan(ps::FanId(8)));
}

// The owner's unmount takes the entities that the mirror made off the link too, so that the mirror
// sends nothing for them, and its next mount finds them where they are.
TEST_F(MirrorWrites, ThatTheOwnerUnmountsLeaveTheLinkAndKeepTheirIdentityWhenMountedAgain) {
  auto const made = slotsCopy->powerSupplySlotIs(SlotId(9));
  populate(*made, slot(slotsCopy, 1)->powerOk(), 9);
  expectNoEcho();
  auto const madeFan = fan(slotsCopy, 9);
  listener.watch(madeFan);

  links->owner.unmount(slots);
  converge();
  EXPECT_EQ(made->zorReactors().count() + madeFan->zorReactors().count(), 1u);
  madeFan->offOnPowerLossIs(!madeFan->offOnPowerLoss());
  EXPECT_TRUE(links->mirror.idle());

  links->owner.mount(slots);
  converge();
  EXPECT_EQ(slot(slotsCopy, 9), made);
  EXPECT_EQ(fan(slotsCopy, 9), madeFan);
  listener.take();
  fan(slots, 9)->managedIs(!madeFan->managed());
  converge();
  EXPECT_THAT(listener.take(), testing::Contains("managed"));
}

// The same for a referent that the mirror made: the owner's remount names it, and the mirror's
// slots hold the very entity that its host made.
TEST_F(MirrorWrites, ThatTheMirrorMadeKeepTheirIdentityAsReferentsWhenMountedAgain) {
  auto const line = Zor::make<Inventory::Gpo>("made by the mirror");
  slot(slotsCopy, 1)->powerOkIs(line);
  slot(slotsCopy, 2)->powerOkIs(line);
  converge();
  links->owner.unmount(slots);
  converge();
  links->owner.mount(slots);
  converge();
  EXPECT_EQ(slot(slotsCopy, 1)->powerOk(), line);
  EXPECT_EQ(slot(slotsCopy, 2)->powerOk(), line);
}

// After the mirror unmounts a root, a reference from another root reaches a child that the owner
// later adds under an entity of that root which the mirror made.
TEST_F(MirrorWrites, ThatTheMirrorMadeInARootItUnmountedCanHoldAReferentLater) {
  auto const more = populatedSlotDir(1, "more");
  auto const moreCopy = ps::slotDirFactory("more");
  links->mount(more, moreCopy);
  slotsCopy->powerSupplySlotIs(SlotId(9));
  converge();
  links->mirror.unmount(slotsCopy);
  links->settle();

  slot(slots, 9)->deviceBaseIs("late", Hardware::SmbusDeviceId(3));
  links->settle();
  fru(more, 1)->deviceBaseIs(slot(slots, 9)->deviceBase());
  EXPECT_NO_THROW(links->settle());
  EXPECT_EQ(difference(dump(more, fixed), dump(moreCopy, fixedCopy)), "");
}

// A child that the mirror made under a root that the owner unmounts stays on the link while another
// root refers to it; the owner's remount of the first root finds it there.
TEST_F(MirrorWrites, ThatTheMirrorMadeAndAnotherRootRefersToSurviveARemount) {
  auto const more = populatedSlotDir(1, "more");
  auto const moreCopy = ps::slotDirFactory("more");
  links->mount(more, moreCopy);
  converge();
  auto const made = slotsCopy->powerSupplySlotIs(SlotId(9));
  auto const device = made->deviceBaseIs("made", Hardware::SmbusDeviceId(4));
  fru(moreCopy, 1)->deviceBaseIs(device);
  converge();
  links->owner.unmount(slots);
  EXPECT_NO_THROW(links->settle());
  links->owner.mount(slots);
  EXPECT_NO_THROW(converge());
  EXPECT_EQ(slot(slotsCopy, 9), made);
  EXPECT_EQ(slot(slotsCopy, 9)->deviceBase(), device);
  EXPECT_EQ(fru(moreCopy, 1)->deviceBase(), device);
  EXPECT_EQ(fru(more, 1)->deviceBase(), slot(slots, 9)->deviceBase());
}

// An entity that the owner announced keeps its id when the mirror's host puts its adapter back,
// and neither end replaces it.
TEST_F(MirrorWrites, TakeBackTheOwnersIdForAnAdapterThatTheHostPutsBack) {
  auto const& out = links->mirror.demuxer().out();
  auto const original = fru(slots, 1);
  auto const copy = fru(slotsCopy, 1);
  auto const id = idOn(links->mirror, copy);
  copy->zorNboAttrLogSaDel(out);
  fan(slots, 1)->managedIs(!fan(slots, 1)->managed());
  converge();
  copy->zorNboAttrLogSaIs(links->mirror.demuxer().adapterFlags(), 1, out, nullptr);

  original->serialNumIs("from the owner");
  copy->fanIs(ps::FanId(42));
  converge();
  EXPECT_EQ(idOn(links->mirror, copy), id);
  EXPECT_EQ(fru(slots, 1), original);
  EXPECT_EQ(fru(slotsCopy, 1), copy);
  EXPECT_TRUE(original->fan(ps::FanId(42)));
}

// What the mirror's host changes on its copy while the adapter is off reaches the owner once the
// adapter is back, as it does for an owner that puts its adapter back.
TEST_F(MirrorWrites, MadeWhileTheHostHadTheAdapterOffReachTheOwnerWhenItIsBack) {
  auto const& out = links->mirror.demuxer().out();
  auto const copy = fru(slotsCopy, 1);
  copy->zorNboAttrLogSaDel(out);
  copy->capacityIs(Units::Watts(4321));
  copy->zorNboAttrLogSaIs(links->mirror.demuxer().adapterFlags(), 1, out, nullptr);
  converge();
  EXPECT_EQ(fru(slots, 1)->capacity(), Units::Watts(4321));
}

// The walk that sweeps the elements which the owner has removed goes on in a queue out of index
// order, after a handler has removed some of them itself.
TEST_F(MirrorWrites, OfAHandlerDuringASweepLeaveNothingBehind) {
  constexpr unsigned int last = 0xffffffff;
  slots->supportedPowerSuppliesDelAll();
  slots->supportedPowerSuppliesMetadataIs({last - 4, last - 4});
  for (auto const* text : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
    slots->supportedPowerSuppliesEnq(text);
  }
  for (auto index = last - 2; index != 0; ++index) slots->supportedPowerSuppliesDel(index);
  for (auto index : {last, last - 2, last - 1}) slots->supportedPowerSuppliesIs(index, "again");
  converge();
  std::vector<unsigned int> order;
  for (auto const& element : slotsCopy->supportedPowerSupplies()) {
    order.push_back(element->zor_index());
  }
  ASSERT_THAT(order, testing::ElementsAre(last - 4, last - 3, 0, 1, 2, last - 2, last - 1, last));

  // The owner's removals arrive in a walk, and the mirror's host makes two of them at the first.
  fru(slots, 3)->descriptionIs(textOfSize(2 * Link::minOutputCapacity));
  for (auto index : {last - 4, last - 3, 0u, 1u}) slots->supportedPowerSuppliesDel(index);
  listener.watch(slotsCopy);
  listener.once("supportedPowerSupplies " + std::to_string(last - 4), [&] {
    slotsCopy->supportedPowerSuppliesDel(last - 3);
    slotsCopy->supportedPowerSuppliesDel(0);
  });
  converge();
  EXPECT_EQ(slotsCopy->supportedPowerSupplies().size(), 4u);
}

// A peer can only have lost a referent that this end announced, or one that the peer has released.
// Any other report changes nothing, and the link that gets it writes nothing more.
TEST_F(MirrorWrites, AreNotAskedForAgainAboutAReferentThatThePeerStillHas) {
  std::uint64_t const unused = 0x10000000u;
  struct Report {
    char const* what;
    bool toMirror;
    std::function<std::uint64_t()> referent;
  } const reports[] = {
      {"the owner's own referent", true,
       [&] { return idOn(links->owner, slot(slots, 1)->powerOk()); }},
      {"the owner's own holder", true, [&] { return idOn(links->owner, slot(slots, 1)); }},
      {"an owner's id that was never given out", false, [&] { return unused << 2 | 1; }},
      {"a mirror's id that was never given out", true, [&] { return unused << 2 | 3; }},
      {"an even id", true, [] { return 2u; }},
  };
  for (auto const& [what, toMirror, referent] : reports) {
    SCOPED_TRACE(what);
    reconnect();
    converge();
    auto const before = dump(slotsCopy, fixedCopy);
    auto const line = slot(slots, 1)->powerOk();
    auto const lineCopy = slot(slotsCopy, 1)->powerOk();
    auto& victim = toMirror ? links->mirror : links->owner;
    auto const report =
        Record{idOn(links->owner, slot(slots, 1)), 0x8e, u32(0x107) + eid(referent())};
    EXPECT_THAT([&] { victim.receive(report.bytes()); },
                ThrowsMessage<Zor::AttrLogEntityException>(HasSubstr("cannot have lost")));
    EXPECT_THAT([&] { victim.output(); }, ThrowsMessage<Zor::AttrLogEntityException>(_));
    EXPECT_EQ(difference(before, dump(slotsCopy, fixedCopy)), "");
    for (unsigned int id : {1, 2}) {
      EXPECT_EQ(slot(slots, id)->powerOk(), line);
      EXPECT_EQ(slot(slotsCopy, id)->powerOk(), lineCopy);
    }
  }
}

// A report about a reference that the owner wrote, even one that names a referent which the
// mirror announced, cannot come from an owner that lost the referent: it closes the link, and the
// mirror announces nothing again.
TEST_F(MirrorWrites, AreNotAskedForAboutAReferenceThatThePeerWrote) {
  auto const made = Zor::make<Inventory::Gpo>("made by the mirror");
  slot(slotsCopy, 2)->powerOkIs(made);
  converge();
  auto const line = slot(slots, 2)->powerOk();
  ASSERT_EQ(line->name(), "made by the mirror");
  slot(slots, 1)->powerOkIs(line); // the owner writes this reference
  converge();
  ASSERT_EQ(slot(slotsCopy, 1)->powerOk(), made);

  auto const report =
      Record{idOn(links->owner, slot(slots, 1)), 0x8e, u32(0x107) + eid(idOn(links->mirror, made))};
  bool closed = false;
  try {
    links->mirror.receive(report.bytes());
  } catch (Zor::AttrLogEntityException const&) {
    closed = true;
  }
  EXPECT_TRUE(closed);
  if (closed) return;
  auto const sent = drain(links->mirror);
  EXPECT_THAT(decode(sent), testing::IsEmpty());
  links->owner.receive(sent);
  converge();
  EXPECT_EQ(slot(slots, 1)->powerOk(), line);
  EXPECT_EQ(slot(slots, 2)->powerOk(), line);
}

// Each end has begun to send the whole of a long collection again before it hears that the other
// has begun the same. Neither waits for the other's end marker to finish its own walk.
TEST_F(MirrorWrites, TwoWalksOfOneCollectionAtOnceBothFinish) {
  for (int key = 0; key < 200; ++key) {
    fru(slots, 1)->deviationIs(Zor::format("%04d %0996d", key, key), true);
  }
  converge();
  fru(slots, 1)->zorNboAttrLogSa(links->owner.demuxer().out())->doThis();
  fru(slotsCopy, 1)->zorNboAttrLogSa(links->mirror.demuxer().out())->doThis();
  auto const take = [](Link& link) {
    auto const bytes = link.output();
    Bytes const taken(bytes.begin(), bytes.end());
    link.outputSent(taken.size());
    return taken;
  };
  auto const down = take(links->owner);
  auto const up = take(links->mirror);
  ASSERT_GT(down.size(), 0u);
  ASSERT_GT(up.size(), 0u);
  links->mirror.receive(down);
  links->owner.receive(up);
  converge();

  fru(slots, 1)->deviationIs("from the owner", true);
  fru(slotsCopy, 1)->deviationIs("from the mirror", true);
  converge();
  EXPECT_TRUE(fru(slots, 1)->deviation("from the mirror"));
  EXPECT_TRUE(fru(slotsCopy, 1)->deviation("from the owner"));
}

TEST(MirrorWritesRefused, ByAnOwnerThatDoesNotAllowThem) {
  auto const dir = populatedSlotDir(1);
  auto const copy = ps::slotDirFactory("psu");
  Link owner(options(Link::Role::owner)), mirror(options(Link::Role::mirror, true));
  mirror.mount(copy);
  owner.mount(dir);
  mirror.receive(drain(owner));

  Mirrored::fan(copy, 1)->physicalPropertiesDel();
  EXPECT_THAT([&] { owner.receive(drain(mirror)); },
              ThrowsMessage<Zor::InternalException>(HasSubstr("write-update from readonly proxy")));
  EXPECT_TRUE(Mirrored::fan(dir, 1)->physicalProperties());
}

// Two owners facing each other are told apart by the records that only an owner sends. Two
// mirrors send nothing, and so have nothing to refuse: they stay idle.
TEST(WrongSetUp, OfTwoOwnersIsNamedAndOfTwoMirrorsLeavesThemIdle) {
  for (bool const mirrorWrites : {false, true}) {
    SCOPED_TRACE(mirrorWrites ? "with mirrorWrites" : "without");
    auto const dir = populatedSlotDir(1);
    auto const other = populatedSlotDir(1);
    Link first(options(Link::Role::owner, mirrorWrites));
    Link second(options(Link::Role::owner, mirrorWrites));
    first.mount(dir);
    second.mount(other);
    EXPECT_THAT([&] { second.receive(drain(first)); },
                ThrowsMessage<Zor::Exception>(HasSubstr("both ends are owners")));

    auto const copy = ps::slotDirFactory("psu");
    Link mirror(options(Link::Role::mirror, mirrorWrites));
    Link facing(options(Link::Role::mirror, mirrorWrites));
    mirror.mount(copy);
    EXPECT_TRUE(mirror.output().empty() && facing.output().empty());
    EXPECT_TRUE(mirror.idle() && facing.idle());
  }
}

} // namespace
} // namespace test
