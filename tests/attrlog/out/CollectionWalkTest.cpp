// Collections on a link that cannot keep up.

#include "tests/attrlog/out/OwnerFixture.h"

namespace test::out {
namespace {

// Interrupts the walk that sends the directory's 40 slots, changes the collection or the adapter,
// and checks how the walk goes on. A walk is a begin marker, an announcement for each member and
// an end marker. The expected records are built from order, so the tests depend on the exact place
// where the walk stopped.
class CollectionWalk : public OwnerFixture {
protected:
  CollectionWalk() {
    for (unsigned int key = 2; key <= 40; ++key) dir->powerSupplySlotIs(SlotId(key));
    // Records the order in which the collection iterates, since the walk follows that and not
    // necessarily the keys.
    for (auto const& member : dir->powerSupplySlot()) order.push_back(member);
    sent();
  }

  /// Has the directory send its state again, and stops it a few members into the walk.
  std::size_t interruptAWalk() {
    adapter(dir)->doThis();
    auto const records = trickle(300);
    EXPECT_EQ(records.front(), marker(dir, 0x102, begin));
    EXPECT_GT(records.size(), 2u);
    EXPECT_LT(records.size(), 20u);
    // Leaves out the begin marker. With 8 records read, 7 members are done and order[7] is the
    // next. The bounds above keep the result between 2 and 18, so the first two members are behind
    // the bookmark and the last is ahead.
    return records.size() - 1;
  }

  // Keeps the announcements and removals of slots, whose ids differ only in sign, and the begin
  // and end markers of their walk. Abort markers are dropped.
  Records ofTheSlots(Records records) const {
    std::erase_if(records, [&](Record const& record) {
      return record.entity != id(dir) ||
             (std::abs(record.attr) != 0x102 && record != marker(dir, 0x102, begin) &&
              record != marker(dir, 0x102, end));
    });
    return records;
  }
  Record announce(Ptr<ps::Slot> const& member) const {
    return announcement(dir, 0x102, u32(member->slotId().value()), member);
  }
  // What a resumed walk still has to send: the members from this position and the end marker,
  // without a second begin marker.
  Records announceFrom(std::size_t first) const {
    Records records;
    for (auto const& member : std::span(order).subspan(first)) records.push_back(announce(member));
    records.push_back(marker(dir, 0x102, end));
    return records;
  }

  std::vector<Ptr<ps::Slot>> order;
};

TEST_F(CollectionWalk, GoesOnAtItsBookmarkOverManyTurns) {
  auto const done = interruptAWalk();
  Records records;
  while (!link.idle()) std::ranges::move(trickle(200), std::back_inserter(records));

  EXPECT_EQ(ofTheSlots(records), announceFrom(done));
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(CollectionWalk, PassesOverABookmarkedMemberThatIsGone) {
  auto const done = interruptAWalk();
  // The removed slot is still held by order, so its key can be read below. Its removal is owed
  // separately and follows the end marker.
  dir->powerSupplySlotDel(order[done]->slotId());

  auto expected = announceFrom(done + 1);
  expected.push_back(update(dir, -0x102, u32(order[done]->slotId().value())));
  EXPECT_EQ(ofTheSlots(sent()), expected);
}

TEST_F(CollectionWalk, ChangesBehindTheBookmarkFollowTheEndMarkerAndThoseAheadAreSentOnce) {
  auto const done = interruptAWalk();
  // Takes the member by reference, so that order holds the new slot under the old key and the
  // expectations use the new one.
  auto const replace = [&](Ptr<ps::Slot>& member) {
    dir->powerSupplySlotDel(member->slotId());
    member = dir->powerSupplySlotIs(member->slotId());
  };
  dir->powerSupplySlotDel(order[0]->slotId());
  replace(order[1]);
  replace(order.back());

  auto const records = ofTheSlots(sent());
  auto expected = announceFrom(done);
  expected.push_back(update(dir, -0x102, u32(order[0]->slotId().value())));
  // The second member was replaced behind the bookmark. Its new announcement is enough, with no
  // removal before it.
  expected.push_back(announce(order[1]));
  EXPECT_EQ(records, expected);
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(CollectionWalk, MissesNoMemberWhenTheCollectionGrowsMeanwhile) {
  interruptAWalk();
  // Takes the collection from 40 to 340 members while a bookmark points into it.
  for (unsigned int key = 100; key < 400; ++key) dir->powerSupplySlotIs(SlotId(key));
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(CollectionWalk, StartsOverWhenItsBookmarkIsFreed) {
  interruptAWalk();
  adapter(dir)->freeResyncState(adapter(dir)->flowOut());

  auto expected = announceFrom(0);
  expected.insert(expected.begin(), marker(dir, 0x102, begin));
  EXPECT_EQ(ofTheSlots(sent()), expected);
}

TEST_F(CollectionWalk, KeepsItsBookmarkThroughAHold) {
  auto const done = interruptAWalk();
  // The hold stops the directory's output without dropping the bookmark, so no begin marker
  // appears after it is lifted.
  flagIs(dir, Flag::writeHold, true);
  EXPECT_THAT(about(dir, sent()), IsEmpty());
  flagIs(dir, Flag::writeHold, false);
  EXPECT_EQ(ofTheSlots(sent()), announceFrom(done));
}

TEST_F(CollectionWalk, IsNotNeededForSingleMembers) {
  stall();
  dir->powerSupplySlotIs(SlotId(50));
  // The peer never heard of slot 50 but is sent its removal, because only the key is still known
  // when the output has room. The replaced slot 2 needs just one announcement.
  dir->powerSupplySlotDel(SlotId(50));
  dir->powerSupplySlotDel(SlotId(2));
  auto const successor = dir->powerSupplySlotIs(SlotId(2));

  auto const records = ofTheSlots(sent());
  EXPECT_THAT(records,
              testing::UnorderedElementsAre(update(dir, -0x102, u32(50)), announce(successor)));
}

TEST_F(CollectionWalk, ReplacesTheKeysOfMembersThatCameAndWentDuringAStall) {
  fru->outputCurrentSensorIs("goes", "");
  fru->deviationIs("goes", true);
  sent();
  stall();
  fru->outputCurrentSensorDel("goes");
  fru->deviationDel("goes");
  for (unsigned int n = 0; n < 5000; ++n) {
    Zor::Name const name = Zor::format("%u", n);
    fru->outputCurrentSensorIs(name, "");
    fru->deviationIs(name, true);
    // Keeps 5 of the 5000 names, so 4995 come and go in each of the two collections. A removal for
    // each would make nearly 10000 records, far above the limit below.
    if (n % 1000 == 0) continue;
    fru->outputCurrentSensorDel(name);
    fru->deviationDel(name);
  }

  EXPECT_LT(sent().size(), 2200u);
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(CollectionWalk, EveryKeyTypeAndTheTextsOfABaseResumeInTheSmallestTurns) {
  populate(*slot, Zor::make<Inventory::Gpo>("ok"), 1);
  sent();
  adapter(fru)->doThis();
  auto const atOnce = about(fru, sent());

  // Sends the same state again with room for about 70 bytes a turn, which forces the walks to
  // resume again and again. The joined turns must equal what was sent in one go.
  adapter(fru)->doThis();
  Records inTurns;
  while (!link.idle()) std::ranges::move(trickle(70), std::back_inserter(inTurns));
  EXPECT_EQ(about(fru, inTurns), atOnce);
}

TEST_F(CollectionWalk, FlowOutsTakeTurns) {
  adapter(dir)->doThis();
  // With no room, the fan's change has to wait behind the directory's walk.
  stall();
  fan->managedIs(true);
  written();

  // This turn is too small for the directory's 40 members. The fan's update still comes first in
  // the next turn, before the walk is finished.
  trickle(300);
  EXPECT_EQ(trickle(70).front(), boolUpdate(fan, 0x104, true));
}

} // namespace
} // namespace test::out
