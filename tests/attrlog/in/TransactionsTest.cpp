// Marking and sweeping, by markers and by sync-mode records, and the message channel.

#include "tests/attrlog/in/Peer.h"

namespace test::peer {
namespace {

using Zor::MsgChannel;
using Zor::StreamAdapter;

using InboundTransaction = MirrorFixture;

// A begin marks the members, a record for a member confirms it, and the end deletes those still
// marked. Fans 1 and 6 are confirmed here; the others go.
TEST_F(InboundTransaction, RemovesTheMembersThatWereNotConfirmed) {
  for (unsigned int key : {2, 3, 4}) receive({child(fruId, 0x209, u8(key), freeId(key))});
  // Made on this side and never announced by the peer, yet swept like the rest.
  fru->newFan(ps::FanId(5));
  listener.take();

  // The abort deletes nothing and does not lift the marks either: the end that follows still
  // sweeps what was marked before it.
  receive({beginMarker(fruId, 0x209), child(fruId, 0x209, u8(1), fanId),
           child(fruId, 0x209, u8(6), freeId(6)), abortMarker(fruId, 0x209)});
  EXPECT_THAT(listener.take(), ElementsAre("fan 6"));
  receive({endMarker(fruId, 0x209)});
  EXPECT_THAT(listener.take(), UnorderedElementsAre("fan 2", "fan 3", "fan 4", "fan 5"));
  EXPECT_EQ(fru->fan().size(), 2u);
  EXPECT_FALSE(hasFlowIn(fruId));

  // Once the sweep is over, changes on this side are sent again, for the confirmed fan as for the
  // collection.
  fan->managedIs(true);
  fru->fanDel(ps::FanId(6));
  EXPECT_THAT(sent(), ElementsAre(flag(fanId, 0x104, true), Record{fruId, -0x209, u8(6)}));
}

// Unlike a fan, the slot's single child survives an end without confirmation. It is only silenced:
// the first validIs is not sent, and after the confirming record the second one is.
TEST_F(InboundTransaction, KeepsAnOwnedChildSilentUntilItIsConfirmed) {
  receive({beginMarker(slotId, 0x109), endMarker(slotId, 0x109)});
  EXPECT_EQ(slot->fru(), fru);
  fru->validIs(true);

  receive({child(slotId, 0x109, u32(1), fruId)});
  fru->validIs(false);
  EXPECT_THAT(sent(), ElementsAre(flag(fruId, 0x187, false)));
}

TEST_F(InboundTransaction, ConfirmsOnlyTheDeviationWithTheRecordsKey) {
  // Of these four only "b" is sent again below, so "a", "c" and "d" must be swept.
  for (auto const* key : {"a", "b", "c", "d"}) receive({{fruId, 0x183, str(key) + u8(1)}});
  listener.take();

  // With its own entry gone, the record must not confirm the one that stands there instead.
  listener.once("deviation x", [&] { fru->deviationDel("x"); });
  receive({beginMarker(fruId, 0x183),
           {fruId, 0x183, str("b") + u8(1)},
           {fruId, 0x183, str("x") + u8(1)},
           endMarker(fruId, 0x183)});
  ASSERT_EQ(fru->deviation().size(), 1u);
  EXPECT_TRUE(fru->deviation("b"));
  // Confirming "b" with the value it already has is no change, so nobody is notified.
  EXPECT_THAT(listener.take(), testing::Not(testing::Contains("deviation b")));
}

// Within a begin and an end the queue takes on the indices that arrive, in their order of arrival:
// it may wrap from 0xffffffff to 0 or go backwards as in 3, 2, 7, and an empty walk clears it.
TEST_F(InboundTransaction, LeavesAQueueAsItWasWalked) {
  // The order of the rows matters, since each walk starts from the queue that the one before it
  // left.
  std::vector<unsigned int> const walks[] = {
      {1, 2, 3, 4},       {1, 2, 3, 4}, {2, 4}, {0, 2, 3, 4, 9}, {0xfffffffe, 0xffffffff, 0, 2},
      {0xffffffff, 2, 3}, {3, 2, 7},    {}};
  for (auto const& walk : walks) {
    std::string expected;
    receive({beginMarker(dirId, 0x106)});
    for (auto index : walk) {
      receive({{dirId, 0x106, u32(index) + str("t")}});
      expected += Zor::format("%s%u=t", expected.empty() ? "" : " ", index).view();
    }
    receive({endMarker(dirId, 0x106)});
    EXPECT_EQ(contents(dir->outOfDatePowerSupplies()), expected);
    // Only the second walk repeats the queue exactly, so it alone must notify of nothing. The
    // addresses are compared because the first walk has the same contents.
    EXPECT_EQ(listener.take().empty(), &walk == &walks[1]) << expected;
  }
}

// The begin for 0x106 comes while 0x104 is still open, and only 0x106 gets an end. So "kept" is
// not swept, and what this side then adds to 0x104 is sent.
TEST_F(InboundTransaction, ThatIsAbandonedSweepsNothingAndSilencesNothing) {
  receive({{dirId, 0x104, u32(0) + str("kept")},
           beginMarker(dirId, 0x104),
           beginMarker(dirId, 0x106),
           endMarker(dirId, 0x106)});
  dir->supportedPowerSuppliesEnq("ours");
  EXPECT_EQ(contents(dir->supportedPowerSupplies()), "0=kept 1=ours");
  EXPECT_THAT(sent(), ElementsAre(Record{dirId, 0x104, u32(1) + str("ours")}));
}

TEST_F(InboundTransaction, KeepsAMemberSilentUntilItIsConfirmedEvenInItsOwnTurn) {
  // Gives the fan a flag that differs from its default; the sent() that follows discards the
  // record for it, so the later checks start from nothing.
  fan->offOnPowerLossIs(true);
  sent();
  receive({beginMarker(fruId, 0x209)});
  // Gives the adapter its turn by hand: while its fan is marked, it must write nothing even then.
  adapter(fanId)->doThis();
  EXPECT_THAT(sent(), IsEmpty());

  receive({child(fruId, 0x209, u8(1), fanId), endMarker(fruId, 0x209)});
  // On confirmation the fan's state goes out, not just the latest change: 0x104 is sent as false
  // although nobody touched it.
  EXPECT_THAT(sent(), ElementsAre(Record{fanId, -0x103, {}, 0}, flag(fanId, 0x104, false),
                                  flag(fanId, 0x105, true)));
}

// A sweep's deletions consume the inbound flag, whatever the record that brought the end had set.
TEST_F(InboundTransaction, AnEndThatDeletesLeavesTheInboundFlagClear) {
  receive({child(fruId, 0x209, u8(2), freeId(2))});
  auto const sa = adapter(fruId);
  // The round that keeps must come first: it needs fan 2 still there, and the round that deletes
  // removes it for good.
  for (bool const deletes : {false, true}) {
    SCOPED_TRACE(deletes ? "deletes" : "keeps");
    receive({beginMarker(fruId, 0x209), child(fruId, 0x209, u8(1), fanId)});
    if (!deletes) receive({child(fruId, 0x209, u8(2), freeId(2))});
    listener.take();
    {
      // Sets the inbound flag as if a record were being applied, and the end is then handled
      // directly, so that the flag can be looked at before the scope closes.
      StreamAdapter::InboundScope const applying(*sa, 0);
      sa->handleAttrTransaction(0x209, StreamAdapter::attrTransactionEnd, 0);
      EXPECT_EQ(sa->isInbound(), !deletes);
    }
    EXPECT_EQ(listener.take(), deletes ? Listener::Changes{"fan 2"} : Listener::Changes{});
    EXPECT_EQ(fru->fan().size(), deletes ? 1u : 2u);
  }
}

// The handler runs while an inbound record is applied, but fan 255 is this side's own change.
// Taken for the peer's, it would never be sent and the two sides would differ.
TEST_F(InboundTransaction, SendsWhatAHandlerChangesDuringTheSweep) {
  listener.once("fan 1", [&] { fru->fanIs(ps::FanId(255)); });
  receive({beginMarker(fruId, 0x209), endMarker(fruId, 0x209)});
  auto const added = fru->fan(ps::FanId(255));
  ASSERT_TRUE(added);
  EXPECT_EQ(sent().at(0), child(fruId, 0x209, u8(255), idOn(link, added)));
}

using InboundSyncMode = MirrorFixture;

TEST_F(InboundSyncMode, ReachesTheEntityUnderTheSameOddIdOnEveryLink) {
  // Mounts the same directory on another link and announces it there as a root under the given id.
  auto const alsoOn = [&](Link& other, Id id) {
    other.mount(dir);
    feed(other, {orphan("Inventory::PowerSupply::SlotDir", str("psu"), id)});
    return other.demuxer().reactor(Zor::EntityId::of(id));
  };
  // An even id names the entity on its own link alone, so it cannot be the same owner's: such a
  // root closes its link on arrival.
  Link second(options(Link::Role::mirror)), third(options(Link::Role::mirror));
  auto const* twin = alsoOn(second, dirId);
  EXPECT_THROW(alsoOn(third, 10), Zor::NameInUseException);
  // It has an adapter under dirId as well, but its mode must stay as it was: an equal number alone
  // does not pass the mode on.
  Mirror const stranger;

  receive({syncMode(dirId, 1)});
  EXPECT_EQ(adapter(dirId)->syncMode(), StreamAdapter::syncModeSynchronised);
  EXPECT_EQ(twin->syncMode(), StreamAdapter::syncModeSynchronised);
  EXPECT_EQ(stranger.adapter(dirId)->syncMode(), StreamAdapter::syncModeContinuous);

  reannounce(syncMode(dirId, 0));
  EXPECT_EQ(twin->syncMode(), StreamAdapter::syncModeNone);
}

// The host may put back an adapter that holds the entity by a counted reference, and switch it
// off: the entity then knows nothing of it, and it hears the mode all the same.
TEST_F(InboundSyncMode, ReachesATwinThatHoldsItsEntityWhileItIsSwitchedOff) {
  Link second(options(Link::Role::mirror));
  second.mount(dir);
  feed(second, {orphan("Inventory::PowerSupply::SlotDir", str("psu"), dirId)});
  auto const& out = second.demuxer().out();
  // The adapter made by the announcement is taken out first; its replacement is created with the
  // weak flag cleared, so it holds a counted reference to the directory.
  dir->zorNboAttrLogSaDel(out);
  auto flags = second.demuxer().adapterFlags();
  flags.flagIs(Zor::ReactorFlags::weakReference, false);
  auto const twin = dir->zorNboAttrLogSaIs(flags, 1, out, nullptr);
  // The rest only means something if the demuxer finds the replacement under the same id.
  ASSERT_EQ(second.demuxer().reactor(Zor::EntityId::of(dirId)), twin.get());
  twin->hasNotificationActiveIs(false);

  receive({syncMode(dirId, 1)});
  EXPECT_EQ(twin->syncMode(), StreamAdapter::syncModeSynchronised);
}

TEST_F(InboundSyncMode, BracketsAResynchronisationUntilTheLinkIsEstablished) {
  receive({child(dirId, 0x102, u32(2), freeId()), {dirId, 0x104, u32(0) + str("old")}});
  listener.take();
  // Mode 2 opens the round and mode 1 closes it. Slot 2 and the text at index 0 are not repeated
  // in between, so they are what a sweep would remove.
  Records const round{syncMode(dirId, 2), child(dirId, 0x102, u32(1), slotId), syncMode(dirId, 1)};
  receive(round);
  EXPECT_THAT(listener.take(), IsEmpty());

  // The same round sweeps only in this state; before, it removed nothing.
  demuxer().stateIs(Zor::NboAttrLog::Demuxer::synchronising);
  receive(round);
  EXPECT_THAT(listener.take(), ElementsAre("powerSupplySlot 2", "supportedPowerSupplies 0"));
  EXPECT_FALSE(hasFlowIn(dirId));
}

// The sync-mode records bracket the base model's collections as well as the type's own: what the
// peer does not send again within them is gone there.
TEST_F(InboundSyncMode, SweepsTheBaseModelsCollectionsToo) {
  receive({{fruId, 0x183, str("old") + u8(1)}, {fruId, 0x183, str("kept") + u8(1)}});
  listener.take();
  demuxer().stateIs(Zor::NboAttrLog::Demuxer::synchronising);
  receive({syncMode(fruId, 2), {fruId, 0x183, str("kept") + u8(1)}, syncMode(fruId, 1)});
  EXPECT_FALSE(fru->deviation("old"));
  EXPECT_TRUE(fru->deviation("kept"));
  EXPECT_FALSE(hasFlowIn(fruId));
}

TEST(InboundSyncModeFailure, LeavesNoAdapterMuted) {
  Mirror mirror;
  // Held from before the failure, so that its flags can be read without a lookup on a link that
  // has failed.
  auto const adapter = mirror.adapter(fruId);
  mirror.demuxer().stateIs(Zor::NboAttrLog::Demuxer::synchronising);
  mirror.listener.rethrows = true;
  // Nothing confirms the fan between the two modes, so the second one deletes it and the handler
  // throws in the middle of the sweep. The adapter's flags must be restored on that way out too.
  mirror.listener.once("fan 1", [] { throw std::runtime_error("no fan, no deal"); });

  EXPECT_THAT(
      [&] {
        mirror.receive({syncMode(fruId, 2), syncMode(fruId, 1)});
      },
      ThrowsMessage<Zor::InternalException>(HasSubstr("no fan, no deal")));
  EXPECT_FALSE(adapter->zor_bitSet().has(Zor::ReactorFlags::mute | Zor::ReactorFlags::inbound));
}

TEST_F(InboundSyncMode, TellsTheDirectoryEntryOfASynchronisedEntity) {
  auto const above = Zor::make<Zor::Dir>("above");
  auto const entry = above->entryIs(dir);
  // Neither modes 0 and 2 of the directory nor mode 1 of a slot within it count as the directory
  // being synchronised; only its own mode 1 moves the entry's state, from 0 to 3.
  receive({syncMode(dirId, 0), syncMode(dirId, 2), syncMode(slotId, 1)});
  EXPECT_EQ(entry->state(), 0u);
  receive({syncMode(dirId, 1)});
  EXPECT_EQ(entry->state(), 3u);
}

struct InboundMsgChannel : MirrorFixture {
  // Writes down each mode it is told as a digit, so "11" stands for mode 1 told twice.
  struct Entry : MsgChannel::Constrainer::ZorEntry {
    void modeIs(MsgChannel::Mode mode) override { modes += std::to_string(mode); }
    std::string modes;
  };

  InboundMsgChannel() {
    // All four adapters share one entry, so a case may address any of them. The entry already
    // exists here, as member initialisers run before the constructor's body.
    for (Id id : {dirId, slotId, fruId, fanId}) adapter(id)->msgChannelIs(entry.get());
  }
  // The constrainer is static and would outlast the test that sets it, so it is cleared after each
  // one.
  ~InboundMsgChannel() override { MsgChannel::constrainerIs(nullptr); }

  Ptr<Entry> const entry = Zor::make<Entry>();
};

// The cases run in order on one mirror: freeId(1) is made by one, used by the next and removed by
// the one after. Flags, deviations and removals tell the entry nothing.
TEST_F(InboundMsgChannel, IsToldOfTextsReferencesChildrenAndSyncModes) {
  struct {
    Record record;
    char const* applied;
    char const* reannounced;
  } const cases[] = {
      {flag(fanId, 0x104, true), "", ""},
      {{fruId, 0x183, str("D1") + u8(1)}, "", ""},
      {{fruId, 0x102, str("text")}, "1", "1"},
      {{slotId, 0x105, u64(0)}, "1", "1"},
      {{dirId, 0x104, u32(0) + str("text")}, "1", "1"},
      {{dirId, -0x104, u32(0)}, "", ""},
      {child(slotId, 0x109, u32(1), fruId), "1", ""},
      {child(fruId, 0x184, str("insides") + u64(0), freeId(0)), "11", "1"},
      {child(fruId, 0x204, u8(1), freeId(1)), "1", ""},
      {{freeId(1), 0x104, str("a child has its parent's entry")}, "1", "1"},
      {{fruId, -0x204, u8(1)}, "", ""},
      {syncMode(fanId, 2), "3", "3"},
  };
  for (auto const& [record, applied, reannounced] : cases) {
    receive({record});
    // The exchange empties the string, so that each check sees its own record only. Announcing a
    // child again tells one mode less than making it: "1" becomes "", and "11", where the
    // arguments also hold a reference, becomes "1".
    EXPECT_EQ(std::exchange(entry->modes, {}), applied) << record;
    reannounce(record);
    EXPECT_EQ(std::exchange(entry->modes, {}), reannounced) << record;
    sent();
  }
}

TEST_F(InboundMsgChannel, KnowsTheChildThatIsBeingMade) {
  auto const constrainer = Zor::make<MsgChannel::Constrainer>();
  MsgChannel::constrainerIs(constrainer);
  std::pair<Id, Zor::Entity*> seen;
  // The handler runs while the child is being made, the only time at which the constrainer knows
  // its id and parent; both are null again once the record is applied.
  listener.once("fan 2", [&] {
    seen = {constrainer->deserializingEid().value(), constrainer->deserializingInParent()};
  });

  receive({child(fruId, 0x209, u8(2), freeId())});
  EXPECT_EQ(seen.first, freeId());
  EXPECT_EQ(seen.second, fru.get());
  EXPECT_FALSE(constrainer->deserializingEid() || constrainer->deserializingInParent());
}

} // namespace
} // namespace test::peer
