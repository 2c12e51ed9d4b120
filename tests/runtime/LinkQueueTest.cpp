/*
 * Tests an indexed queue whose 32-bit indices may wrap from 0xffffffff to 0. Queue opens up the
 * operations under test, Model repeats their rules on a plain vector, and random steps are applied
 * to both and compared after each one. The other cases fix where iterators start for a given index
 * and how they go on once entries are removed, replaced or appended. Most of them use rest(),
 * which turns the remainder of a walk into a list of indices.
 */
#include "Zor/collections/LinkQueue.h"

#include "Zor/core/Exception.h"

#include <gmock/gmock.h>

#include <random>

namespace {

using testing::ElementsAre;
using Index = unsigned int;
using Indices = std::vector<Index>;

constexpr Index last = 0xffffffff;

struct Entry : Zor::QueueEntry<Entry, int> {
  using QueueEntry::QueueEntry;
};

struct Queue : Zor::LinkQueue<Entry, Index, int> {
  Queue(Index first, int count) {
    // Both indices start at first, so enq() numbers the entries from there: Queue(5, 3) holds 5, 6
    // and 7.
    indicesAre(first, first);
    while (count-- > 0) enq();
  }
  void enq() { append(Zor::make<Entry>(0, 0)); }
  void place(Index index) { doMemberIs(index, Zor::make<Entry>(index, 0).get(), false); }
  Iterator at(Index index) const { return Iterator(this, index); }
};

Indices rest(Queue::Iterator at) {
  Indices indices;
  for (; at; ++at) indices.push_back(at->zor_index());
  return indices;
}

/// The rules of the queue on a vector, with no thought for speed.
struct Model {
  // A tail at or beyond next pushes the end on: with 9 at the tail and next at 7, the result is
  // 10.
  Index end() const { return !held.empty() && held.back() >= next ? held.back() + 1 : next; }
  bool has(Index index) const { return std::ranges::count(held, index) > 0; }

  bool enq() {
    // next is updated even when the append is then refused. That happens when the index is taken,
    // or when the following one would be first: first 100 and next 99 leave no room.
    Index const index = next = end();
    if (index + 1 == first || has(index)) return false;
    if (held.empty()) first = index;
    held.push_back(index);
    next = index + 1;
    ++version;
    return true;
  }

  bool place(Index index) {
    next = end();
    if (index == next && !has(index)) return enq();
    if (!has(index)) {
      // The comparison is by plain number, so 1 placed into the queue last, 0 goes in front of
      // last.
      held.insert(std::ranges::find_if(held, [&](Index at) { return at >= index; }), index);
    }
    if (held.front() == index) first = index;
    if (held.back() == index && next <= index) next = index + 1;
    ++version;
    return true;
  }

  std::optional<Index> remove(Index index) {
    // first need not be the index of the head, since indicesAre() can set it freely. Removing
    // first takes the head regardless: with first at 110 and 105 at the head, 105 goes.
    auto const at = index == first ? held.begin() : std::ranges::find(held, index);
    if (at == held.end()) return {};
    Index const removed = *at;
    if (at == held.begin()) {
      if (index == first && held.size() > 1) next = end();
      first = held.size() > 1 ? held[1] : next;
    } else if (removed == held.back()) {
      // Losing the tail hands indices back: 5, 6, 8 without 8 continues at 7.
      next = at[-1] + 1;
    }
    held.erase(at);
    ++version;
    return removed;
  }

  Index first;
  Index next;
  Indices held{};
  std::uint32_t version = 0;
};

bool succeeds(auto const& operation) {
  try {
    operation();
    return true;
  } catch (Zor::RangeException const&) {
    return false;
  }
}

// Half of the runs straddle the wrap, where placing leaves the indices out of order.
TEST(LinkQueue, FollowsASimpleModel) {
  for (unsigned int seed = 0; seed < 400; ++seed) {
    std::mt19937 random(seed);
    // Odd seeds start 11 below the top, so the 24 indices split into 12 up to last and 12 from 0.
    Index const base = seed % 2 ? last - 11 : 100;
    auto const anyIndex = [&]() -> Index { return base + random() % 24; };
    Queue queue(base + 8, 0);
    Model model{base + 8, base + 8};

    for (int step = 0; step < 100; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step);
      auto const choice = random() % 16;
      Index const index = choice < 3 ? model.first : anyIndex();
      if (choice < 7) {
        auto const removed = queue._memberDel(index);
        ASSERT_EQ(removed ? std::optional(removed->zor_index()) : std::nullopt,
                  model.remove(index));
      } else if (choice < 12) {
        ASSERT_EQ(succeeds([&] { queue.enq(); }), model.enq());
      } else if (choice < 15) {
        ASSERT_EQ(succeeds([&] { queue.place(index); }), model.place(index));
      } else {
        queue.indicesAre(model.first = index, model.next = anyIndex());
      }

      ASSERT_EQ(rest(queue.begin()), model.held);
      ASSERT_EQ(std::tuple(queue.firstIndex(), queue.nextIndex(), queue.version(), queue.size()),
                std::tuple(model.first, model.next, model.version, model.held.size()));
      Index const wanted = anyIndex();
      ASSERT_EQ(queue[wanted] != nullptr, model.has(wanted));
    }

    Indices visited;
    // The iterator stands on each entry as it is removed, so ++at has to go on from one that is no
    // longer linked.
    for (auto at = queue.begin(); at; ++at) visited.push_back(queue.remove(at.get())->zor_index());
    ASSERT_EQ(visited, model.held) << seed;
  }
}

TEST(LinkQueue, PlacingMovesALinkedEntryAndNullRemovesOne) {
  Queue queue(5, 3);
  auto* const entry = queue[5];
  auto const version = queue.version();
  queue.doMemberIs(5, entry, false);
  queue.doMemberIs(8, nullptr, false);
  EXPECT_EQ(queue.version(), version);

  queue.doMemberIs(20, entry, false);
  queue.doMemberIs(7, nullptr, false);
  EXPECT_THAT(rest(queue.begin()), ElementsAre(6, 20));
  EXPECT_EQ(queue[20], entry);
}

TEST(LinkQueue, AnIteratorStartsAtTheIndexOrTheNextInQueueOrder) {
  Queue plain(5, 4);
  plain._memberDel(6);
  EXPECT_THAT(rest(plain.at(2)), ElementsAre(5, 7, 8));
  EXPECT_THAT(rest(plain.at(6)), ElementsAre(7, 8));
  EXPECT_FALSE(plain.at(9));

  Queue wrapped(last - 2, 6);
  wrapped._memberDel(last);
  wrapped._memberDel(1);
  EXPECT_THAT(rest(wrapped.at(last - 1)), ElementsAre(last - 1, 0, 2));
  EXPECT_THAT(rest(wrapped.at(last)), ElementsAre(0, 2));
  EXPECT_THAT(rest(wrapped.at(1)), ElementsAre(2));
  EXPECT_FALSE(wrapped.at(3));
  // In a wrapped queue this index lies between the tail at 2 and the head at last - 2 and counts
  // as past the end, whereas 2 in the plain queue counts as before the head.
  EXPECT_FALSE(wrapped.at(last - 3));

  EXPECT_TRUE(wrapped.at(2).hasBookmark());
  EXPECT_FALSE(wrapped.at(0).hasBookmark());
  EXPECT_FALSE(wrapped.end().hasBookmark());
}

// Placing compares plain numbers, so these queues hold indices out of order. An iterator built
// from an index stops where the head's and the tail's index say; findOrNext() finds any entry.
TEST(LinkQueue, AnIteratorAtAnIndexFollowsTheOrderOutOfOrderToo) {
  Queue unwrapped(last - 1, 3); // last - 1, last, 0
  // Moves next away from 1, as placing at next would append at the tail instead of going in front.
  unwrapped.indicesAre(unwrapped.firstIndex(), 5);
  unwrapped.place(1);
  unwrapped.indicesAre(1, 2);
  unwrapped.enq(); // 1, last - 1, last, 0, 2

  Queue wrapped(0, 0); // 10, 20, 5, 15, 3: the tail's index is below the head's
  for (Index index : {10, 20, 5, 15, 3}) wrapped.placeBefore(Zor::make<Entry>(index, 0), nullptr);

  struct Case {
    Queue const& queue;
    Index index;
    Indices rest;
    Indices found;
  };
  // The indices of head and tail decide for at(). In the first queue they are 1 and 2, so last - 1
  // counts as past the end though it is held, and 0 as before the head. In the second, 4 and 5
  // fall between tail 3 and head 10 and give nothing, while 25 goes on after the drop from 20 to
  // 5. findOrNext() prefers the index itself, then the first greater one from the head.
  Case const cases[] = {
      {unwrapped, 1, {1, last - 1, last, 0, 2}, {1, last - 1, last, 0, 2}},
      {unwrapped, 2, {2}, {2}},
      {unwrapped, 3, {}, {last - 1, last, 0, 2}},
      {unwrapped, 0, {1, last - 1, last, 0, 2}, {0, 2}},
      {unwrapped, last - 1, {}, {last - 1, last, 0, 2}},
      {wrapped, 12, {20, 5, 15, 3}, {20, 5, 15, 3}},
      {wrapped, 15, {20, 5, 15, 3}, {15, 3}},
      {wrapped, 25, {5, 15, 3}, {}},
      {wrapped, 2, {5, 15, 3}, {10, 20, 5, 15, 3}},
      {wrapped, 4, {}, {10, 20, 5, 15, 3}},
      {wrapped, 5, {}, {5, 15, 3}},
  };
  ASSERT_THAT(rest(unwrapped.begin()), ElementsAre(1, last - 1, last, 0, 2));
  ASSERT_THAT(rest(wrapped.begin()), ElementsAre(10, 20, 5, 15, 3));
  for (auto const& [queue, index, expected, found] : cases) {
    EXPECT_EQ(rest(queue.at(index)), expected) << index;
    EXPECT_EQ(rest(queue.findOrNext(index)), found) << index;
  }
}

// Every choice of position and of entries removed, with the wrap at every place in the queue.
TEST(LinkQueue, AnIteratorNeitherSkipsNorRepeatsAfterRemovals) {
  constexpr unsigned int count = 5;
  // The loop itself runs across the wrap: last - 5 up to last, then 0 and 1.
  for (Index first = last - count; first != 2; ++first) {
    for (unsigned int position = 0; position < count; ++position) {
      // Each bit stands for an offset to remove: 18 removes offsets 1 and 4, so from position 1
      // the walk goes on with 2 and 3.
      for (unsigned int removed = 0; removed < 1 << count; ++removed) {
        Queue queue(first, count);
        auto at = queue.at(first + position);
        Indices expected;
        for (unsigned int offset = 0; offset < count; ++offset) {
          if (removed >> offset & 1) {
            queue._memberDel(first + offset);
          } else if (offset > position) {
            expected.push_back(first + offset);
          }
        }
        EXPECT_EQ(at->zor_index(), first + position);
        ASSERT_EQ(rest(++at), expected) << first << " at " << position << " without " << removed;
      }
    }
  }
}

TEST(LinkQueue, AnIteratorPassesAReplacementAndFindsWhatWasAppended) {
  Queue queue(0, 2);
  auto at = queue.begin();
  queue.place(0);
  EXPECT_EQ((++at)->zor_index(), 1u);
  queue._memberDel(0);
  queue._memberDel(1);
  // The distance from 1 is above 2^31, so a signed difference would put the new entry behind the
  // iterator.
  queue.place(0xf0000000);
  EXPECT_THAT(rest(++at), ElementsAre(0xf0000000));
}

// Everything in the queue now was appended after the entry that the iterator stood on.
TEST(LinkQueue, AnIteratorWhoseEntryWasDequeuedGoesOnAtTheHeadAcrossTheWrap) {
  Queue queue(5, 3);
  auto at = queue.at(6);
  for (int n = 0; n < 3; ++n) queue._memberDel(queue.firstIndex());
  // The new entries get last - 1, last and 0; accepting just the indices above 6 would lose the 0.
  queue.indicesAre(last - 1, last - 1);
  for (int n = 0; n < 3; ++n) queue.enq();
  EXPECT_THAT(rest(++at), ElementsAre(last - 1, last, 0));
}

TEST(LinkQueue, AMillionEntriesGoWithoutDeepeningTheStack) {
  auto queue = std::make_unique<Queue>(0, 1'000'000);
  Zor::Ptr<Entry> const head = queue->head();
  Zor::Ptr<Entry> const tail = queue->tail();
  queue.reset();
  // Holding both ends shows that the links are undone: a counted chain still hanging from the head
  // would give the tail a second reference.
  EXPECT_EQ(head->references(), 1u);
  EXPECT_EQ(tail->references(), 1u);
}

} // namespace
