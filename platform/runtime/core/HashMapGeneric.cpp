/*
 * Implements a hash map whose members carry their own hash and link. Chains are sorted by hash and
 * then key, and buckets follow the order of hashes, so a walk of the buckets meets the members in
 * one overall order. When a chain grows past longestChain, a tree of all members is built beside
 * the chains and answers the searches until the map is empty; the chains are kept up all the
 * while.
 */
#include "Zor/collections/HashMapGeneric.h"

#include "Zor/core/Exception.h"

#include <iterator>
#include <new>
#include <set>
#include <utility>

namespace Zor {

/// What is sought: a key and its hash. A null key orders before every member of its hash.
struct Sought {
  void const* key;
  std::uint32_t hash;
};

/// Every member in (hash, key) order, which is that of the buckets and their chains. Keys are read
/// only when hashes are equal.
class HashMapGeneric::Index {
public:
  explicit Index(HashMapVTableGeneric const& operations) : members_(Order{&operations}) {}

  struct Order {
    using is_transparent = void;
    HashMapVTableGeneric const* operations;

    bool operator()(HashMember const* a, HashMember const* b) const {
      if (a->zorHash_ != b->zorHash_) return a->zorHash_ < b->zorHash_;
      // With a null key, keyLessThan takes its third argument as the left side: this asks whether
      // a comes before b.
      return a != b && operations->keyLessThan(nullptr, b, a);
    }
    bool operator()(Sought const& a, HashMember const* b) const {
      if (a.hash != b->zorHash_) return a.hash < b->zorHash_;
      return operations->keyLessThan(a.key, b, nullptr);
    }
    bool operator()(HashMember const* a, Sought const& b) const {
      if (a->zorHash_ != b.hash) return a->zorHash_ < b.hash;
      // A member comes before the key if the key is neither less than it nor equal to it. For a
      // null key no member of the same hash does.
      return b.key && !operations->keyLessThan(b.key, a, nullptr) &&
             !operations->keyEquals(b.key, a);
    }
  };
  using Members = std::set<HashMember*, Order>;

  Members members_;
};

void HashMapGeneric::DropIndex::operator()(Index* index) const noexcept { delete index; }

HashMapGeneric::~HashMapGeneric() { emptyAllBuckets(); }

void HashMapGeneric::newMemberG(HashMember* member, void const* key, std::uint32_t hash) {
  if (!buckets_) buckets_ = std::make_unique<HashMember*[]>(bucketCount());
  // Growing replaces the buckets, so it must come before a reference to a head is taken. With 8
  // buckets, the ninth member doubles them first.
  if (count_ >= bucketCount()) grow();

  auto* const previous = lastBefore(key, hash);
  auto*& head = buckets_[bucketOf(hash)];
  auto* const next = previous ? previous->zorLink_ : head;
  // A member with an equal key can only be the one right after previous, so one comparison finds
  // it, before any link has changed.
  if (next && next->zorHash_ == hash && operations_.keyEquals(key, next)) {
    throw NameInUseException("the collection has a member with that key already");
  }

  // The tree orders by this hash, so it is set before the insertion.
  member->zorHash_ = hash;
  // The tree takes the member first, since that may fail for want of memory.
  if (index_) index_->members_.insert(member);
  setNext(member, next);
  if (previous) {
    setNext(previous, member);
  } else {
    head = member;
  }
  ++count_;
  ++version_;
  if (!index_) watchChain(hash);
}

void HashMapGeneric::watchChain(std::uint32_t hash) {
  std::size_t length = 0;
  for (auto* at = chain(hash); at; at = at->zorLink_) {
    if (++length > longestChain) break;
  }
  if (length <= longestChain) return;
  // Without the memory for a tree, the map goes on along its chains, and tries again later.
  try {
    // Filled apart from index_, so that running out of memory halfway frees the partial tree and
    // leaves index_ null.
    std::unique_ptr<Index, DropIndex> index(new Index(operations_));
    for (auto* at = findNextBucket(0); at; at = findNextG(at)) {
      // The walk is already in the tree's order, so the hint at the end spares a search for each
      // member.
      index->members_.insert(index->members_.end(), at);
    }
    index_ = std::move(index);
  } catch (std::bad_alloc const&) {
  }
}

HashMember* HashMapGeneric::findIndexed(void const* key, std::uint32_t hash) const {
  auto const at = index_->members_.find(Sought{key, hash});
  return at == index_->members_.end() ? nullptr : *at;
}

bool HashMapGeneric::deleteMember(HashMember* member) {
  HashMember* previous = nullptr;
  if (index_) {
    auto& members = index_->members_;
    auto const at = members.find(member);
    // The tree finds by hash and key, which may lead to another member with an equal key; only the
    // very same one is removed.
    if (at == members.end() || *at != member) return false;
    // The neighbour in the tree is the one before it in the chain only if they share a bucket;
    // otherwise the member is the head.
    if (at != members.begin() && bucketOf((*std::prev(at))->zorHash_) == bucketOf(member->zorHash_))
      previous = *std::prev(at);
    members.erase(at);
  } else {
    for (auto* at = chain(member->zorHash_); at != member;
         previous = std::exchange(at, at->zorLink_)) {
      if (!at) return false;
    }
  }
  if (previous) {
    setNext(previous, member->zorLink_);
  } else {
    buckets_[bucketOf(member->zorHash_)] = member->zorLink_;
  }
  setNext(member, nullptr);
  --count_;
  ++version_;
  if (count_ == 0) index_.reset();
  // Comes last, with links, count and tree settled, because it can run code that uses or changes
  // this map.
  operations_.release(member);
  return true;
}

void HashMapGeneric::emptyAllBuckets() noexcept {
  // Releasing a member can run code that changes the map, so it is whole between any two removals.
  for (std::size_t bucket = 0; count_ > 0; bucket = (bucket + 1) % bucketCount()) {
    while (auto* member = buckets_[bucket]) deleteMember(member);
  }
}

// Gives the first member that is not before the key, which may have another key or hash, or null
// past the last one.
HashMember* HashMapGeneric::startAtHash(void const* key, std::uint32_t hash) const {
  if (index_) {
    auto const at = index_->members_.lower_bound(Sought{key, hash});
    return at == index_->members_.end() ? nullptr : *at;
  }
  auto const* previous = lastBefore(key, hash);
  return previous ? findNextG(previous) : findNextBucket(bucketOf(hash));
}

// Also works for a member that has since been removed, whose link is null: its hash and key still
// tell where to go on. After the removal of hash 7 from a chain of 5, 7 and 9, the walk skips 5
// and returns 9.
HashMember* HashMapGeneric::findAfter(HashMember const* member) const {
  if (index_) {
    auto const at = index_->members_.upper_bound(const_cast<HashMember*>(member));
    return at == index_->members_.end() ? nullptr : *at;
  }
  auto const hash = member->zorHash_;
  for (auto* at = chain(hash); at; at = at->zorLink_) {
    if (at == member) return findNextG(at);
    if (at->zorHash_ < hash) continue;
    if (at->zorHash_ > hash || operations_.keyLessThan(nullptr, at, member)) return at;
  }
  return findNextBucket(bucketOf(hash) + 1);
}

HashMember* HashMapGeneric::findNextBucket(std::size_t bucket) const {
  // The buckets are made at the first insertion, so the count is asked before they are touched.
  if (count_ == 0) return nullptr;
  for (; bucket < bucketCount(); ++bucket) {
    if (buckets_[bucket]) return buckets_[bucket];
  }
  return nullptr;
}

// Null means that the key belongs at the head of its bucket. The tree may offer a member of an
// earlier bucket, which is no predecessor in this chain.
HashMember* HashMapGeneric::lastBefore(void const* key, std::uint32_t hash) const {
  if (index_) {
    auto const& members = index_->members_;
    auto const at = members.lower_bound(Sought{key, hash});
    if (at == members.begin() || bucketOf((*std::prev(at))->zorHash_) != bucketOf(hash))
      return nullptr;
    return *std::prev(at);
  }
  HashMember* previous = nullptr;
  for (auto* at = chain(hash); at; previous = std::exchange(at, at->zorLink_)) {
    if (at->zorHash_ < hash) continue;
    if (at->zorHash_ > hash) break;
    if (operations_.keyEquals(key, at) || operations_.keyLessThan(key, at, nullptr)) break;
  }
  return previous;
}

// Every change of a member's link goes through here, so that linkSet hears of it; a change of a
// bucket's head does not.
void HashMapGeneric::setNext(HashMember* member, HashMember* next) const {
  member->zorLink_ = next;
  operations_.linkSet(member);
}

// A sorted chain falls into its two new buckets at one cut.
void HashMapGeneric::grow() {
  auto const oldCount = bucketCount();
  // The allocation comes before exponent_ changes, so a failure leaves the map as it was.
  auto const old = std::exchange(buckets_, std::make_unique<HashMember*[]>(2 * oldCount));
  ++exponent_;
  for (std::size_t bucket = 0; bucket < oldCount; ++bucket) {
    HashMember* previous = nullptr;
    for (auto* at = old[bucket]; at; previous = std::exchange(at, at->zorLink_)) {
      auto*& head = buckets_[bucketOf(at->zorHash_)];
      // Only the first member to reach a new bucket changes anything. If a, b, c, d are cut after
      // b, a and c become heads and b's link is cleared; the other links stay. The tree needs no
      // change, since its order does not depend on the number of buckets.
      if (head) continue;
      head = at;
      if (previous) setNext(previous, nullptr);
    }
  }
}

} // namespace Zor
