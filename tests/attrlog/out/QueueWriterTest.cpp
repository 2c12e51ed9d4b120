// Queues: pieces, parked texts and walks.

#include "tests/attrlog/out/OwnerFixture.h"

namespace test::out {
namespace {

// Ids of the directory's two queues. A removal carries the negated id.
constexpr int supported = 0x104;
constexpr int outOfDate = 0x106;
/// How much of an element's text a record holds.
constexpr std::size_t pieceSize = 32735 - 26 - 4 - 4;

// Checks how queue elements reach the peer: at once as single records, as a text parked between
// its pieces, or by a walk between markers. Tests set the free space to choose the path, change
// the queue at the chosen moment, and compare the records or the resulting mirror.
class QueueWriter : public OwnerFixture {
protected:
  Record piece(unsigned int index, Zor::String8 const& text, std::size_t number = 0,
               int queue = supported) const {
    // The size field counts all the text still to come, not just this piece. The 65412 bytes of
    // longText give pieces that say 65412, 32711 and 10.
    auto const rest = text.view().substr(number * pieceSize);
    return update(dir, queue, u32(index) + u32(rest.size()) + raw(rest.substr(0, pieceSize)));
  }
  // The queue's first and next index, sent under the id before the queue's own, 0x103. In these
  // tests it follows the end marker of a walk.
  Record metadata(unsigned int first, unsigned int next) const {
    return update(dir, supported - 1, u32(first) + u32(next));
  }

  /// Fills the queue during a stall, and stops the walk that follows after some of the elements.
  /// Returns the index at the bookmark.
  unsigned int interruptAWalk(unsigned int first = 0) {
    // Without room the elements cannot be written one by one as they are added, so a walk has to
    // send them.
    stall();
    dir->supportedPowerSuppliesMetadataIs({first, first});
    for (int n = 0; n < 20; ++n) dir->supportedPowerSuppliesEnq("old");
    written();
    auto const records = trickle(400);
    EXPECT_THAT(records, testing::Contains(marker(dir, supported, begin)));
    // The begin marker is recorded under another attribute and is not counted. With 5 elements
    // read from a queue that starts at 0, the result is 5, the next index to be sent.
    auto const done = std::ranges::count(records, supported, &Record::attr);
    EXPECT_TRUE(done > 2 && done < 15);
    return first + done;
  }

  // Takes three pieces, the last of 10 bytes. The text below takes two, the second of a single
  // byte.
  Zor::String8 const longText = textOfSize(2 * pieceSize + 10, 1);
  Zor::String8 const otherText = textOfSize(pieceSize + 1, 2);
};

TEST_F(QueueWriter, ChangesGoAtOnceWithoutMarkers) {
  auto const fullPiece = textOfSize(pieceSize);
  dir->supportedPowerSuppliesEnq("a");
  dir->supportedPowerSuppliesEnq("");
  // A text of exactly one piece goes out whole, and nothing stays parked.
  dir->supportedPowerSuppliesIs(1, fullPiece);
  dir->supportedPowerSuppliesDeq();
  dir->outOfDatePowerSuppliesIs(7, "b");

  EXPECT_THAT(written(), ElementsAre(piece(0, "a"), piece(1, ""), piece(1, fullPiece),
                                     update(dir, -supported, u32(0)), piece(7, "b", 0, outOfDate)));
  EXPECT_TRUE(link.idle());
}

TEST_F(QueueWriter, ATextIsBegunOnlyWithHeadroomAndNeedsNoWalkEitherWay) {
  // The lowest free space at which a text is begun, 16384 bytes above sufficientRoom. With one
  // byte less it waits, but is then sent alone, without markers.
  stall(49152);
  dir->supportedPowerSuppliesEnq("a");
  EXPECT_THAT(written(), ElementsAre(piece(0, "a")));

  stall(49151);
  dir->supportedPowerSuppliesEnq("b");
  EXPECT_THAT(written(), IsEmpty());
  EXPECT_THAT(sent(), ElementsAre(piece(1, "b")));
}

TEST_F(QueueWriter, ARemovalWithoutHeadroomBecomesAWalk) {
  for (auto const* text : {"a", "b", "c"}) dir->supportedPowerSuppliesEnq(text);
  sent();
  // The lowest free space at which a removal is written directly. One byte less and it is not kept
  // as a single record: the walk leaves out index 1, and the end marker makes the peer drop it.
  stall(49185);
  dir->supportedPowerSuppliesDeq();
  EXPECT_THAT(written(), ElementsAre(update(dir, -supported, u32(0))));

  stall(49184);
  dir->supportedPowerSuppliesDeq();
  EXPECT_THAT(written(), IsEmpty());
  EXPECT_THAT(sent(), ElementsAre(marker(dir, supported, begin), piece(2, "c"),
                                  marker(dir, supported, end), metadata(2, 3)));
}

TEST_F(QueueWriter, ALongTextGoesOnPieceByPiece) {
  dir->supportedPowerSuppliesEnq(longText);
  EXPECT_THAT(written(), ElementsAre(piece(0, longText)));
  EXPECT_THAT(trickle(100), ElementsAre(piece(0, longText, 1)));
  // A parked text goes on only when more than sufficientRoom is free; at exactly that much the
  // turn writes nothing and the text keeps its place.
  EXPECT_THAT(trickle(0), IsEmpty());
  EXPECT_THAT(trickle(100), ElementsAre(piece(0, longText, 2)));
  EXPECT_TRUE(link.idle());
}

TEST_F(QueueWriter, AParkedTextThatChangesIsAbortedOnceAndRestarted) {
  dir->supportedPowerSuppliesEnq(longText);
  written();
  // Neither change is written at once, since the peer holds an unfinished text. The abort discards
  // that part, and only the value that is current by then is sent.
  dir->supportedPowerSuppliesIs(0, "never sent");
  dir->supportedPowerSuppliesIs(0, otherText);

  EXPECT_THAT(sent(), ElementsAre(marker(dir, supported, abort), piece(0, otherText),
                                  piece(0, otherText, 1)));
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(QueueWriter, AParkedTextThatIsRemovedIsAbortedAndSweptAway) {
  dir->supportedPowerSuppliesEnq("whole");
  dir->supportedPowerSuppliesIs(0, longText);
  written();
  dir->supportedPowerSuppliesDeq();

  // The abort ends the unfinished text but does not remove the element, which the peer knows from
  // its earlier value. The empty walk does that, and the metadata puts both indices at 1.
  EXPECT_THAT(sent(), ElementsAre(marker(dir, supported, abort), marker(dir, supported, begin),
                                  marker(dir, supported, end), metadata(1, 1)));
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(QueueWriter, AChangeDeferredBehindAParkedTextGetsAWalk) {
  dir->supportedPowerSuppliesEnq(otherText);
  written();
  dir->supportedPowerSuppliesEnq("next");

  // The parked text is completed first. The walk then covers the whole queue, so the first element
  // is sent a second time.
  EXPECT_THAT(sent(), ElementsAre(piece(0, otherText, 1), marker(dir, supported, begin),
                                  piece(0, otherText), piece(0, otherText, 1), piece(1, "next"),
                                  marker(dir, supported, end), metadata(0, 2)));
}

TEST_F(QueueWriter, AParkedTextIsFinishedAtItsOwnQueueBeforeAnythingElse) {
  dir->outOfDatePowerSuppliesEnq(otherText);
  written();
  // These changes belong to attributes with lower ids than the parked text's queue, and must still
  // wait until its last byte is sent.
  dir->supportedPowerSuppliesEnq(longText);
  dir->powerSupplySlotIs(SlotId(2));

  EXPECT_THAT(trickle(70), ElementsAre(piece(0, otherText, 1, outOfDate)));
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(QueueWriter, AParkedTextThatIsFreedIsSentAgainByAWalk) {
  dir->supportedPowerSuppliesEnq(longText);
  written();
  // Frees the place in the text, so the peer's unfinished part has to be aborted before the
  // element can be sent from its start.
  adapter(dir)->freeResyncState(adapter(dir)->flowOut());

  EXPECT_EQ(sent().front(), marker(dir, supported, abort));
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(QueueWriter, TheEndMarkerWaitsForTheLastElementsText) {
  // Makes the new element wait for a walk although there is room for it.
  flagIs(dir, Flag::alwaysDefer, true);
  dir->supportedPowerSuppliesEnq(otherText);
  EXPECT_THAT(trickle(200), ElementsAre(marker(dir, supported, begin), piece(0, otherText)));
  EXPECT_THAT(sent(),
              ElementsAre(piece(0, otherText, 1), marker(dir, supported, end), metadata(0, 1)));
}

TEST_F(QueueWriter, AWalkGoesOnAtItsBookmarkAcrossTheWrap) {
  // Twenty elements from here use 16 indices up to 0xffffffff and then 0 to 3, so the next index
  // is 4. The loop below compares with != because < would fail across the wrap.
  constexpr unsigned int first = 0xfffffff0;
  Records expected;
  for (auto index = interruptAWalk(first); index != first + 20; ++index) {
    expected.push_back(piece(index, "old"));
  }
  expected.push_back(marker(dir, supported, end));
  expected.push_back(metadata(first, 4));

  EXPECT_EQ(sent(), expected);
  EXPECT_EQ(mirrorsDifference(), "");
}

// Placing at 1 before the head, and appending 2 after it, leaves the indices out of order.
TEST_F(QueueWriter, AWalkGoesOnAtItsBookmarkInAQueueOutOfOrder) {
  stall();
  dir->supportedPowerSuppliesMetadataIs({0xfffffff0, 0xfffffff0});
  for (int n = 0; n < 17; ++n) dir->supportedPowerSuppliesEnq("old");
  // Moves the next index to 5 so that an element can be placed at 1, ahead of the others. Setting
  // it to 2 afterwards makes the last three elements 2, 3 and 4.
  dir->supportedPowerSuppliesMetadataIs({0xfffffff0, 5});
  dir->supportedPowerSuppliesIs(1, "low");
  dir->supportedPowerSuppliesMetadataIs({1, 2});
  for (int n = 0; n < 3; ++n) dir->supportedPowerSuppliesEnq("old");
  ASSERT_EQ(dir->supportedPowerSupplies().begin()->zor_index(), 1u);
  written();

  auto const done = std::ranges::count(trickle(400), supported, &Record::attr);
  ASSERT_TRUE(done > 2 && done < 15);
  // Were it to begin again, a peer this slow would never see the end.
  Records rest;
  for (int turn = 0; turn < 10 && !std::ranges::count(rest, marker(dir, supported, end)); ++turn)
    std::ranges::move(trickle(400), std::back_inserter(rest));
  ASSERT_FALSE(rest.empty());
  // One of the elements counted was index 1 at the front. With 5 done, the others are 0xfffffff0
  // to 0xfffffff3, and the next is 0xfffffff4.
  EXPECT_EQ(rest.front(), piece(0xfffffff0 + done - 1, "old"));
  EXPECT_THAT(rest, testing::Contains(marker(dir, supported, end)));
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(QueueWriter, AWalkGoesOnAfterABookmarkedElementThatIsGone) {
  auto const bookmark = interruptAWalk();
  // The bookmark names an element that no longer exists, so the walk has to find the one that
  // follows it.
  dir->supportedPowerSuppliesDel(bookmark);
  EXPECT_EQ(sent().front(), piece(bookmark + 1, "old"));
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(QueueWriter, AWalkWhoseRestIsGoneStillEnds) {
  auto const bookmark = interruptAWalk();
  // Removes everything from the bookmark to the last index, 19. The end marker is still owed, or
  // the peer would stay inside the walk.
  for (auto index = bookmark; index < 20; ++index) dir->supportedPowerSuppliesDel(index);
  EXPECT_THAT(sent(), testing::Contains(marker(dir, supported, end)));
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(QueueWriter, AChangeBehindTheBookmarkStillReachesThePeer) {
  interruptAWalk();
  // At least three elements were sent, so index 1 is behind the bookmark and the walk will not
  // come back to it.
  dir->supportedPowerSuppliesIs(1, "new");
  EXPECT_THAT(sent(), testing::Contains(piece(1, "new")));
  EXPECT_EQ(mirrorsDifference(), "");
}

// Each pair of these meets a walk, a parked text and an owed end marker at every stage.
TEST_F(QueueWriter, NoTwoChangesAtAnyStageOfAWalkUpsetTheSlots) {
  // Reads the index at each call, because the first change of a pair may already have added an
  // element.
  auto const last = [&] { return dir->supportedPowerSuppliesMetadata().nextIndex() - 1; };
  std::function<void()> const changes[] = {
      [&] { dir->supportedPowerSuppliesIs(last(), "short"); },
      [&] { dir->supportedPowerSuppliesDel(last()); },
      [&] { dir->supportedPowerSuppliesDeq(); },
      [&] { dir->supportedPowerSuppliesEnq(otherText); },
      [&] { adapter(dir)->doThis(); },
  };
  for (int turns = 0; turns < 5; ++turns) {
    for (auto const& first : changes) {
      for (auto const& second : changes) {
        dir->supportedPowerSuppliesDelAll();
        // Makes both elements wait for a walk. The flag is cleared again so that the changes under
        // test can take whichever path the stage allows.
        flagIs(dir, Flag::alwaysDefer, true);
        for (int n = 0; n < 2; ++n) dir->supportedPowerSuppliesEnq(otherText);
        flagIs(dir, Flag::alwaysDefer, false);
        // Leaves the output empty, as trickle() requires.
        written();
        for (int turn = 0; turn < turns; ++turn) trickle(110);
        first();
        second();
        sent();
        // The numbers printed are the turns taken and the positions of the two changes in the
        // array, which identify the failing one of 125 combinations.
        ASSERT_EQ(mirrorsDifference(), "") << turns << ' ' << &first - changes << &second - changes;
      }
    }
  }
}

} // namespace
} // namespace test::out
