/*
 * Tests two linked containers and the iterator that walks a list from a snapshot. ListRaw links
 * nodes through their own zorNext_, while LinkedQueue wraps each value in an entry, here with a
 * counted pointer to a node. The cases follow the ends, the versions and the reference counts
 * through changes, copies and destruction.
 */
#include "Zor/collections/LinkedQueue.h"
#include "Zor/collections/SnapshotIterator.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using Zor::make;
using Zor::Ptr;

struct Node : Zor::PtrInterface {
  Node* zorNext_ = nullptr;
};
using List = Zor::ListRaw<Node>;

std::vector<Node*> members(List const& list) {
  std::vector<Node*> members;
  for (Zor::SnapshotIterator at(&list); at; ++at) members.push_back(at.get());
  return members;
}

TEST(ListRaw, KeepsItsEndsThroughEveryChange) {
  Node a, b, c;
  List list;
  list.linkAtHead(&a);
  list.append(&b);
  list.unlink(&b);
  // b is no longer a member, so this changes nothing and leaves the version alone: the five other
  // calls give 5.
  list.unlink(&b);
  list.append(&c);
  list.linkAtHead(&b);
  EXPECT_THAT(members(list), ElementsAre(&b, &a, &c));
  EXPECT_EQ(list.version(), 5u);

  list.deleteAll();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(b.zorNext_, nullptr);
  list.append(&a);
  list.unlink(&a);
  EXPECT_EQ(list.head(), nullptr);
  EXPECT_EQ(list.tail(), nullptr);
}

TEST(Snapshot, HoldsEachMemberUntilItIsPassedOrTheWalkEnds) {
  constexpr auto room = Zor::SnapshotIterator<List>::inlineRoom;
  // One size is equal to inlineRoom and the other is the first above it.
  for (auto const size : {room, room + 1}) {
    std::vector<Node> nodes(size);
    List list;
    for (auto& node : nodes) list.append(&node);
    EXPECT_EQ(members(list).size(), size);
    {
      Zor::SnapshotIterator at(&list);
      ++at;
      // A node starts with one reference of its own. The snapshot has already dropped its extra
      // one on the first node and still holds it on the last.
      EXPECT_EQ(nodes.front().references(), 1u);
      EXPECT_EQ(nodes.back().references(), 2u);
    }
    for (auto const& node : nodes) EXPECT_EQ(node.references(), 1u);
  }
}

struct Entry : Zor::LinkedEntry<Entry, Ptr<Node>> {
  using LinkedEntry::LinkedEntry;
};
using Queue = Zor::LinkedQueue<Entry, Node, Ptr<Node>>;

TEST(LinkedQueue, ACopySharesTheValuesButNotTheEntries) {
  auto const a = make<Node>();
  auto const b = make<Node>();
  Queue queue;
  queue.enq(a);
  queue.enq(b);
  Queue const copy = queue;
  queue.deleteAll();
  queue.enq(b);

  std::vector<Ptr<Node>> values;
  for (auto const& entry : copy) values.push_back(entry->value());
  EXPECT_THAT(values, ElementsAre(a, b));
  // The copy is at version 0 although it holds two entries.
  EXPECT_EQ(copy.version(), 0u);
  EXPECT_EQ(queue.begin()->value(), b);
}

TEST(LinkedQueue, ALongOneGoesWithoutDeepeningTheStack) {
  auto const node = make<Node>();
  {
    // All entries share one node, so its final count of 1 shows that a million references were
    // given back.
    Queue queue;
    while (queue.size() < 1'000'000) queue.enq(node);
  }
  EXPECT_EQ(node->references(), 1u);
}

} // namespace
