// How replication ends: by unmounting, by destroying the link, and by a writer's failure.

#include "tests/attrlog/out/OwnerFixture.h"

#include <set>

namespace test::out {
namespace {

using testing::AllOf;
using testing::ThrowsMessage;

/// The entities that a root leads to, itself included, which have a reactor.
std::size_t watched(EntityPtr const& root) {
  std::set<Zor::Entity const*> found;
  // The visitor calls itself for the targets of every entity it meets, going on past those without
  // a reactor. The set counts an entity reached by several paths once.
  Zor::Entity::TargetVisitor const visit = [&](Zor::AttributeId, Zor::Entity& entity, bool) {
    if (entity.zorReactors().count() > 0) found.insert(&entity);
    entity.zorForEachTarget(visit);
  };
  visit(0, *root, true);
  return found.size();
}

// Adds to the fixture a tree that is not mounted yet and a count of the link's adapters, so that a
// test can show that the count returns to where it began.
class Teardown : public OwnerFixture {
protected:
  std::size_t adapters() const { return link.demuxer().reactor().size(); }

  // The baseline includes the adapters of what the fixture has mounted already. It can be read
  // here because the base class, which holds the link, is built before this member.
  std::size_t const adaptersBefore = adapters();
  Ptr<ps::SlotDir> const tree = populatedSlotDir(2, "tree");
};

TEST_F(Teardown, UnmountingReleasesEveryEntityAndLeavesNoAdapter) {
  link.mount(tree);
  sent();
  // The removed slot is no longer reached from the tree, yet it keeps its id and adapter as long
  // as this pointer holds it. The unmount must find it all the same.
  auto const removedButKept = tree->powerSupplySlotDel(SlotId(2));
  sent();
  auto const announced = adapters() - adaptersBefore;

  link.unmount(tree);
  EXPECT_EQ(watched(tree) + watched(removedButKept), 0u);
  EXPECT_EQ(adapters(), adaptersBefore);
  // A change after the unmount must leave no trace: the loop below accepts nothing but releases.
  tree->powerSupplySlotIs(SlotId(3));

  std::set<std::uint64_t> released;
  for (auto const& record : sent()) {
    EXPECT_EQ(record, release(record.entity, withdrawn));
    released.insert(record.entity);
  }
  // One release for every adapter that mounting had added, the removed slot's among them.
  EXPECT_EQ(released.size(), announced);
  // The test's own pointer is the last one; the link must not hold on to the tree.
  EXPECT_EQ(tree->references(), 1u);
}

TEST_F(Teardown, UnmountingAtAnyPointOfTheFirstTransferLeavesNothingOwed) {
  tree->supportedPowerSuppliesEnq(textOfSize(70000));
  // The unmount comes after 0, 3, 6 and so on up to 39 turns, so it cuts the transfer at many
  // different places.
  for (int turns = 0; turns < 40; turns += 3) {
    link.mount(tree);
    written();
    for (int turn = 0; turn < turns; ++turn) trickle(200);
    link.unmount(tree);
    EXPECT_EQ(watched(tree) + flowOuts(), 0u) << turns;
  }
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(Teardown, WhatAnotherRootLeadsToStays) {
  auto const shared = tree->powerSupplySlotIs(SlotId(1))->powerOk();
  // The shared entity is now reached from the fixture's mounted directory as well as from the
  // tree.
  slot->powerOkIs(shared);
  link.mount(tree);
  // The fan is below the mounted directory already; mounting it makes it a root in its own right
  // too, and unmounting it must undo just that.
  link.mount(fan);
  sent();
  auto const sharedId = id(shared);

  link.unmount(tree);
  link.unmount(fan);
  fan->managedIs(true);
  EXPECT_EQ(id(shared), sharedId);
  // Of everything the tree leads to, the shared entity alone still has a reactor.
  EXPECT_EQ(watched(tree), 1u);
  // A former root that stays is told so by 0x8d going to 0, and its changes are written as before.
  EXPECT_THAT(about(fan, sent()),
              ElementsAre(update(fan, 0x8d, u8(0)), boolUpdate(fan, 0x104, true)));
}

// An unmount finds what goes by what the root leads to and by what refers to that, so a referent
// that another root leads to stays, with what it leads to in turn, until that root goes too.
TEST_F(Teardown, AReferentOfTwoRootsStaysUntilNeitherLeadsToIt) {
  struct Case {
    char const* what;
    // Makes both slots lead to one entity and returns that entity.
    std::function<EntityPtr(ps::Slot& first, ps::Slot& second)> share;
  };
  Case const cases[] = {
      {"outside both trees",
       [](ps::Slot& first, ps::Slot& second) {
         auto const gpo = Zor::make<Inventory::Gpo>("shared");
         first.powerOkIs(gpo);
         second.powerOkIs(gpo);
         return gpo;
       }},
      {"in the first tree",
       [](ps::Slot& first, ps::Slot& second) {
         // The supply in the second tree refers to a device the first tree owns, so the device
         // must outlast its own root.
         second.fru()->deviceBaseIs(first.deviceBase());
         return first.deviceBase();
       }},
      {"in the second tree",
       [](ps::Slot& first, ps::Slot& second) {
         first.fru()->deviceBaseIs(second.deviceBase());
         return second.deviceBase();
       }},
  };
  for (auto const& test : cases) {
    // The trees are new for each case, since the unmounts below use them up.
    auto const first = populatedSlotDir(1, "first");
    auto const second = populatedSlotDir(1, "second");
    auto const shared =
        test.share(*first->powerSupplySlot(SlotId(1)), *second->powerSupplySlot(SlotId(1)));
    link.mount(first);
    link.mount(second);
    sent();
    auto const sharedId = id(shared);
    // With an id of 0 the checks on its release would prove nothing.
    ASSERT_NE(sharedId, 0u) << test.what;

    link.unmount(first);
    EXPECT_THAT(sent(), testing::Not(testing::Contains(release(sharedId, withdrawn)))) << test.what;
    EXPECT_EQ(id(shared), sharedId) << test.what;
    // Shows that the first unmount did take effect, so the shared entity stayed by rule and not
    // because nothing happened.
    EXPECT_EQ(id(first), 0u) << test.what;

    link.unmount(second);
    EXPECT_THAT(sent(), testing::Contains(release(sharedId, withdrawn))) << test.what;
    EXPECT_EQ(id(shared), 0u) << test.what;
    EXPECT_EQ(adapters(), adaptersBefore) << test.what;
  }
}

TEST_F(Teardown, ARootIsReleasedBeforeItIsMountedAgainUnderANewId) {
  auto const oldId = id(dir);
  link.unmount(dir);
  // The fan changes while its directory is not mounted, so the new value can reach the mirror only
  // through the second transfer.
  fan->managedIs(true);
  link.mount(dir);

  EXPECT_NE(id(dir), oldId);
  EXPECT_THAT(written(), testing::Contains(release(oldId, withdrawn)));
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

// A host may switch an adapter off, or make it a zombie; the link must still let go of the entity.
TEST_F(Teardown, AnEntityThatDiesIsReleasedAtOnceWhateverItsAdaptersState) {
  struct Case {
    char const* what;
    std::function<void(Ptr<Zor::Entity::ZorNboAttrLogSa> const&)> silence;
  };
  Case const cases[] = {
      {"on", [](auto const&) {}},
      {"switched off", [](auto const& sa) { sa->hasNotificationActiveIs(false); }},
      {"a zombie", [](auto const& sa) { sa->zorDoZombieReactors(true); }},
  };
  for (auto const& test : cases) {
    auto doomed = fru->fanIs(ps::FanId(9));
    sent();
    auto const doomedId = id(doomed);
    // The case acts on the adapter that this link attached to the fan, after the announcement has
    // gone out.
    test.silence(doomed->zorNboAttrLogSa(output()));
    fru->fanDel(ps::FanId(9));
    // Deleting the fan from its supply does not end its life while this pointer holds it; the
    // release must follow from the death here.
    doomed = nullptr;

    EXPECT_THAT(sent(), testing::Contains(release(doomedId, died))) << test.what;
    EXPECT_EQ(adapters(), adaptersBefore) << test.what;
  }
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(Teardown, DestroyingALinkLeavesNoReactorAndSparesOtherLinks) {
  // The first pass destroys the link after a single output(), the second after its transfer is
  // complete.
  for (bool const finished : {false, true}) {
    std::optional<Link> other(options(Link::Role::owner));
    tree->supportedPowerSuppliesEnq(textOfSize(200000));
    other->mount(tree);
    // The directory is also mounted on the fixture's link, which must keep its own reactors there
    // when the other link goes.
    other->mount(dir);
    finished ? void(drain(*other)) : void(other->output());
    EXPECT_GT(watched(tree), 1u);

    other.reset();
    EXPECT_EQ(watched(tree), 0u);
    EXPECT_EQ(tree->references(), 1u);
    // The value alternates, true in the first pass and false in the second, so both passes make a
    // real change to write.
    fan->managedIs(!finished);
    EXPECT_THAT(sent(), ElementsAre(boolUpdate(fan, 0x104, !finished)));
  }
}

TEST_F(Teardown, MembersThatComeAndGoLeaveNothingBehindEvenDuringAStall) {
  for (int cycle = 0; cycle < 3000; ++cycle) {
    dir->powerSupplySlotIs(SlotId(2))->fruIs(SlotId(2));
    // The output is asked for but never reported as sent, so the link stays stalled for all 3000
    // rounds. Adapters or flow-outs left by dead members would pile up and show in the counts
    // below.
    link.output();
    dir->powerSupplySlotDel(SlotId(2));
  }
  EXPECT_EQ(adapters(), adaptersBefore);
  EXPECT_LE(flowOuts(), 1u);
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

class WriterFailure : public OwnerFixture {
protected:
  // The text alone is as long as a whole record may be, so any record that carries it is over the
  // limit.
  Zor::String8 const tooLong = Zor::String8(std::string(Zor::NboAttrLog::maxRecordSize, 'x'));
};

TEST_F(WriterFailure, AnAnnouncementLongerThanTheOutputGoesThrough) {
  for (std::size_t size : {100000, 1000000}) {
    // The attribute holds one sensor, so the one from the previous pass must go before a new one
    // can be announced.
    fru->inputCurrentSensorDel();
    sent();
    auto const description = textOfSize(size);
    auto const sensor = fru->inputCurrentSensorIs("i", description);
    // Unlike a long text value, an announcement is not split: it arrives as one record even at a
    // million bytes, far beyond the smallest output capacity of 131072.
    EXPECT_THAT(written(),
                ElementsAre(announcement(fru, 0x206, str("i") + str(description.view()), sensor)));
  }
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(WriterFailure, TheLimitIsOnTheWholeRecord) {
  // The key shares the record with 26 bytes of header, its 4-byte length and 1 byte of value, so
  // this text fills the record to the last byte. One more character makes it fail.
  auto const longest = tooLong.substr(0, tooLong.size() - 26 - 4 - 1);
  fru->deviationIs(longest, true);
  EXPECT_EQ(link.output().size(), Zor::NboAttrLog::maxRecordSize);
  link.outputSent(Zor::NboAttrLog::maxRecordSize);

  fru->deviationIs(longest + "x", true);
  // The change itself goes through; the failure is kept and raised by the next call on the link.
  EXPECT_THROW(link.output(), Zor::AttrLogRecordException);
}

TEST_F(WriterFailure, ClosesTheLinkForGoodButNotTheChange) {
  struct Watcher : ps::PowerSupplyFru::Notifiee {
    void onInputCurrentSensor() override { ++heard; }
    int heard = 0;
  };
  auto const watcher = Zor::make<Watcher>();
  watcher->notifierIs(fru);
  watcher->isRegisteredNotifieeIs(true);

  fru->inputCurrentSensorIs("i", tooLong);
  // The other reactor hears of the change, and the setter does not throw, although the link's
  // writer failed on it.
  EXPECT_EQ(watcher->heard, 1);
  // The link has let go of the whole tree; what remains is the supply, which the watcher still
  // observes.
  EXPECT_EQ(watched(dir), 1u);
  EXPECT_THAT(written(), IsEmpty()) << "no part of the record";
  EXPECT_FALSE(link.idle());

  auto const raisesIt = ThrowsMessage<Zor::AttrLogRecordException>(
      AllOf(HasSubstr("\"mirror\""), HasSubstr("psu/powerSupplySlot/1/fru, inputCurrentSensor"),
            HasSubstr("longer than the limit")));
  // The failure is not used up by being raised: sending, receiving and mounting each raise it
  // again, with the link's name, the path and the attribute.
  EXPECT_THAT([&] { link.output(); }, raisesIt);
  EXPECT_THAT([&] { link.receive({}); }, raisesIt);
  EXPECT_THAT([&] { link.mount(ps::fixedDirFactory("f")); }, raisesIt);
}

TEST_F(WriterFailure, InATurnNamesTheAttribute) {
  stall();
  // The output has no room, so the change is deferred and the writer meets the long name later, in
  // a turn of output(). The message must still say which attribute was being written.
  slot->presentIs(Zor::make<Inventory::Gpo>(tooLong));
  written();
  EXPECT_THAT([&] { link.output(); }, ThrowsMessage<Zor::AttrLogRecordException>(
                                          HasSubstr("psu/powerSupplySlot/1, present: ")));
  EXPECT_EQ(watched(dir), 0u);
}

TEST_F(WriterFailure, AReadOnlyProxyRefusesEvenAnAttributeWithoutADescriptor) {
  flagIs(dir, Flag::readOnlyProxy, true);
  dir->supportedPowerSuppliesMetadataIs({1, 1});
  EXPECT_THROW(link.output(), Zor::ReadOnlyException);
}

TEST_F(WriterFailure, MisuseOfTheLinkIsRefusedWithoutClosingIt) {
  EXPECT_THAT([] { Link({.outputCapacity = 131071}); },
              ThrowsMessage<Zor::RangeException>("outputCapacity 131071 is below 131072"));
  EXPECT_THROW(link.mount(nullptr), Zor::RangeException);
  EXPECT_THROW(link.mount(Zor::make<Zor::Entity>("plain")), Zor::RangeException);
  // Mounting a root again and unmounting an entity that is not a root are both accepted without
  // effect, as the single record at the end shows.
  link.mount(dir);
  link.unmount(slot);
  fan->managedIs(true);
  // One bool record is 23 bytes, 8 for the entity's id and 15 for the rest, so 24 is one too many.
  // The refused call takes nothing away, and the record is still sent afterwards.
  EXPECT_THAT([&] { link.outputSent(24); },
              ThrowsMessage<Zor::RangeException>(
                  "outputSent(24) is more than the 23 bytes waiting to be sent"));
  EXPECT_THAT(sent(), ElementsAre(boolUpdate(fan, 0x104, true)));
}

} // namespace
} // namespace test::out
