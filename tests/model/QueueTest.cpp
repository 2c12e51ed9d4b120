/*
 * Puts the two index-keyed queues of a ps::SlotDir through appends, removals, placements and
 * metadata changes, and checks the texts returned along with the counters and events left behind.
 * The Queue fixture wraps a fresh directory in a Probe, whose effect() hands over what has
 * gathered since its last call. A test therefore has to collect or drop the effects of its setup
 * before it checks a step; enq() and indicesAre() drop theirs.
 */
#include "tests/model/Recorder.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr unsigned int last = 0xffffffff;

struct Queue : testing::Test {
  void enq(std::initializer_list<char const*> texts) {
    for (auto const* text : texts) dir->supportedPowerSuppliesEnq(text);
    dir.effect();
  }
  void indicesAre(unsigned int first, unsigned int next) {
    dir->supportedPowerSuppliesMetadataIs({first, next});
    dir.effect();
  }
  // Costs one read and insists on finding just that, so earlier changes and events must be
  // collected before the call.
  std::pair<unsigned int, unsigned int> indices() {
    auto const metadata = dir->supportedPowerSuppliesMetadata();
    EXPECT_EQ(dir.effect(), oneRead);
    return {metadata.firstIndex(), metadata.nextIndex()};
  }
  // Must not count as a read: the setter test calls this and then indices(), which accepts exactly
  // one.
  std::vector<std::pair<unsigned int, std::string>> elements() const {
    std::vector<std::pair<unsigned int, std::string>> elements;
    for (auto const& element : dir->supportedPowerSupplies()) {
      elements.emplace_back(element->zor_index(), element->value().view());
    }
    return elements;
  }
  static std::string event(unsigned int index) {
    return "supportedPowerSupplies " + std::to_string(index);
  }

  Probe<ps::SlotDir> dir{ps::slotDirFactory("psu")};
};

TEST_F(Queue, IndicesGoOnRisingAfterItHasBeenEmpty) {
  std::array const texts{"a", "b", "c"};
  for (unsigned int index = 0; index < 3; ++index) {
    dir->supportedPowerSuppliesEnq(texts[index]);
    EXPECT_EQ(dir.effect(), change(event(index)));
  }
  for (unsigned int index = 0; index < 3; ++index) {
    EXPECT_THAT(indices(), Pair(index, 3));
    EXPECT_EQ(dir->supportedPowerSuppliesDeq(), texts[index]);
    EXPECT_EQ(dir.effect(), change(event(index)));
  }
  // Dequeuing moves first up and leaves next alone, so the emptied queue stands at (3, 3) and the
  // new text gets index 3, not 0.
  EXPECT_THAT(indices(), Pair(3, 3));
  dir->supportedPowerSuppliesEnq("d");
  EXPECT_EQ(dir.effect(), change(event(3)));
}

TEST_F(Queue, WhatIsAbsentIsTheEmptyString) {
  auto end = dir->supportedPowerSupplies().end();
  EXPECT_EQ(dir->supportedPowerSuppliesDeq(), "");
  enq({"a"});
  EXPECT_EQ(dir->supportedPowerSuppliesDel(5), "");
  EXPECT_EQ(dir->supportedPowerSuppliesDel(end), "");
  EXPECT_EQ(dir.effect(), nothing);
  EXPECT_EQ(dir->supportedPowerSupplies(5), "");
  EXPECT_EQ(dir.effect(), oneRead);
}

TEST_F(Queue, RemovingTheTailGivesItsIndexBack) {
  enq({"a", "b", "c"});
  EXPECT_EQ(dir->supportedPowerSuppliesDel(2), "c");
  EXPECT_EQ(dir.effect(), change(event(2)));
  // Next has gone back from 3 to 2, so the new text takes the freed index.
  enq({"d"});
  EXPECT_THAT(elements(), ElementsAre(Pair(0, "a"), Pair(1, "b"), Pair(2, "d")));
}

TEST_F(Queue, TheSetterPlacesInOrderAndSkipsAnEqualTextAtAnyIndex) {
  for (unsigned int index : {700, 5, 60}) {
    // An empty text is a real element: placing it is a change, and placing it again costs the one
    // read that finds it equal.
    dir->supportedPowerSuppliesIs(index, "");
    EXPECT_EQ(dir.effect(), change(event(index)));
    dir->supportedPowerSuppliesIs(index, "");
    EXPECT_EQ(dir.effect(), oneRead);
  }
  auto const version = dir->supportedPowerSupplies().version();
  dir->supportedPowerSuppliesIs(60, "b");
  EXPECT_EQ(dir.effect(), (Effect{1, 1, {event(60)}}));
  EXPECT_EQ(dir->supportedPowerSupplies().version(), version);
  EXPECT_THAT(elements(), ElementsAre(Pair(5, ""), Pair(60, "b"), Pair(700, "")));
  EXPECT_THAT(indices(), Pair(5, 701));
}

TEST_F(Queue, MetadataIsToldOnEveryCallAndLeavesTheElementsAlone) {
  enq({"a", "b"});
  for (int call = 0; call < 2; ++call) {
    dir->supportedPowerSuppliesMetadataIs({9, 1});
    EXPECT_EQ(dir.effect(), (Effect{0, 0, {"supportedPowerSuppliesMetadata"}}));
  }
  // First takes the 9 although no element has it, but next reads 2, one past the tail, and not the
  // 1 asked for.
  EXPECT_THAT(indices(), Pair(9, 2));
  EXPECT_THAT(elements(), ElementsAre(Pair(0, "a"), Pair(1, "b")));
}

TEST_F(Queue, TheFirstIndexRemovesTheHeadWhateverItsOwnIndex) {
  enq({"a", "b", "c"});
  indicesAre(2, 3);
  // Index 2 is that of "c", but it is also the first index, which selects the head, "a" at index
  // 0. The event carries the index asked for. After the dequeue below, first falls from 40 to 2,
  // the own index of the remaining "c".
  EXPECT_EQ(dir->supportedPowerSuppliesDel(2), "a");
  EXPECT_EQ(dir.effect(), change(event(2)));
  indicesAre(40, 50);
  EXPECT_EQ(dir->supportedPowerSuppliesDeq(), "b");
  EXPECT_EQ(dir.effect(), change(event(40)));
  EXPECT_THAT(indices(), Pair(2, 50));
}

TEST_F(Queue, AFullIndexSpaceRefusesAnAppend) {
  auto const full = ThrowsMessage<Zor::RangeException>(StrEq("linkqueue index space full"));
  // With first at 0, using index last would bring next round to 0 as well, and equal indices are
  // how an empty queue reads.
  indicesAre(0, last);
  EXPECT_THAT([&] { dir->supportedPowerSuppliesEnq("a"); }, full);
  EXPECT_THAT([&] { dir->supportedPowerSuppliesIs(last, "a"); }, full);
  EXPECT_EQ(dir.effect(), nothing);
  EXPECT_THAT(elements(), IsEmpty());
}

TEST_F(Queue, DelAllEmptiesAWrappedQueueEvenOutOfOrder) {
  indicesAre(last - 2, last - 2);
  enq({"a", "b", "c", "d"});
  dir->supportedPowerSuppliesDel(last);
  dir->supportedPowerSuppliesDel(last - 1);
  // The four texts took last - 2, last - 1, last and 0. This one is placed by plain number, so it
  // lands behind index 0, as the order of the events below shows.
  dir->supportedPowerSuppliesIs(last - 1, "behind the wrap");
  dir.effect();
  dir->supportedPowerSuppliesDelAll();
  EXPECT_EQ(dir.effect(), (Effect{3, 0, {event(last - 2), event(0), event(last - 1)}}));
  EXPECT_THAT(elements(), IsEmpty());
}

TEST_F(Queue, DelAllEndsAlthoughAHandlerPutsAnElementBack) {
  enq({"a", "b", "c"});
  // Putting the element back raises an event that runs this handler again; there the text is found
  // equal, nothing is told, and the recursion stops.
  dir.recorder->then = [&](auto const&) { dir->supportedPowerSuppliesIs(0, "always"); };
  dir->supportedPowerSuppliesDelAll();
  EXPECT_THAT(elements(), ElementsAre(Pair(0, "always")));
}

TEST_F(Queue, NewAndNotifyAreTheTwoHalvesOfAChange) {
  // Adds the element without counting or telling anything; the notify call tells, and counts no
  // modification either.
  auto const element = dir->newSupportedPowerSupplies(4, "a");
  EXPECT_EQ(dir.effect(), nothing);
  dir->supportedPowerSuppliesNotify(4);
  EXPECT_EQ(dir.effect(), (Effect{0, 0, {event(4)}}));

  auto at = dir->supportedPowerSupplies().begin();
  EXPECT_EQ(dir->supportedPowerSuppliesDel(at), "a");
  EXPECT_EQ(dir.effect(), change(event(4)));
  EXPECT_EQ(*at, element);
}

TEST_F(Queue, TheSecondQueueHasOperationsAndIdsOfItsOwn) {
  enq({"other"});
  dir->outOfDatePowerSuppliesMetadataIs({10, 10});
  dir->outOfDatePowerSuppliesEnq("a");
  dir->outOfDatePowerSuppliesIs(11, "b");
  dir->newOutOfDatePowerSupplies(12, "c");
  dir->newOutOfDatePowerSupplies(13, "d");
  EXPECT_EQ(dir->outOfDatePowerSupplies(11), "b");
  EXPECT_EQ(dir->outOfDatePowerSuppliesMetadata(),
            ps::SlotDir::OutOfDatePowerSuppliesMetadata(10, 14));
  EXPECT_EQ(dir->outOfDatePowerSuppliesDeq(), "a");
  EXPECT_EQ(dir->outOfDatePowerSuppliesDel(12), "c");
  auto at = dir->outOfDatePowerSupplies().begin();
  EXPECT_EQ(dir->outOfDatePowerSuppliesDel(at), "b");
  dir->outOfDatePowerSuppliesDelAll();
  dir->outOfDatePowerSuppliesNotify(99);

  // The six modifications are the append, the placement at 11, the dequeue, the two single
  // removals and the 13 left for DelAll. The two reads are the lookup and the metadata getter.
  Effect expected{6, 2, {"outOfDatePowerSuppliesMetadata"}};
  for (int index : {10, 11, 10, 12, 11, 13, 99}) {
    expected.events.push_back("outOfDatePowerSupplies " + std::to_string(index));
  }
  EXPECT_EQ(dir.effect(), expected);
  EXPECT_THAT(elements(), ElementsAre(Pair(0, "other")));

  dir.recorder->then = failInHandler;
  dir->supportedPowerSuppliesMetadataIs({});
  dir->supportedPowerSuppliesNotify(0);
  dir->outOfDatePowerSuppliesMetadataIs({});
  dir->outOfDatePowerSuppliesNotify(0);
  using testing::_;
  EXPECT_THAT(dir.effect().events, ElementsAre(_, "exception 0x103", _, "exception 0x104", _,
                                               "exception 0x105", _, "exception 0x106"));
}

} // namespace
} // namespace test
