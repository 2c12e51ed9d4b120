#include "Zor/collections/HashMapGeneric.h"

#include "Zor/core/Exception.h"

#include <utility>

namespace Zor {

void HashMapGeneric::newMemberG(HashMember* member, void const* key, std::uint32_t hash) {
  if (!buckets_) buckets_ = std::make_unique<HashMember*[]>(bucketCount());
  if (count_ >= bucketCount()) grow();

  auto* const previous = lastBefore(key, hash);
  auto*& head = buckets_[bucketOf(hash)];
  auto* const next = previous ? previous->zorLink_ : head;
  if (next && next->zorHash_ == hash && operations_.keyEquals(key, next)) {
    throw NameInUseException("the collection has a member with that key already");
  }

  member->zorHash_ = hash;
  setNext(member, next);
  if (previous) {
    setNext(previous, member);
  } else {
    head = member;
  }
  ++count_;
  ++version_;
}

bool HashMapGeneric::deleteMember(HashMember* member) {
  HashMember* previous = nullptr;
  for (auto* at = chain(member->zorHash_); at != member;
       previous = std::exchange(at, at->zorLink_)) {
    if (!at) return false;
  }
  if (previous) {
    setNext(previous, member->zorLink_);
  } else {
    buckets_[bucketOf(member->zorHash_)] = member->zorLink_;
  }
  setNext(member, nullptr);
  --count_;
  ++version_;
  operations_.release(member);
  return true;
}

void HashMapGeneric::emptyAllBuckets() noexcept {
  // Releasing a member can run code that changes the map, so it is whole between any two removals.
  for (std::size_t bucket = 0; count_ > 0; bucket = (bucket + 1) % bucketCount()) {
    while (auto* member = buckets_[bucket]) deleteMember(member);
  }
}

HashMember* HashMapGeneric::startAtHash(void const* key, std::uint32_t hash) const {
  auto const* previous = lastBefore(key, hash);
  return previous ? findNextG(previous) : findNextBucket(bucketOf(hash));
}

HashMember* HashMapGeneric::findAfter(HashMember const* member) const {
  auto const hash = member->zorHash_;
  for (auto* at = chain(hash); at; at = at->zorLink_) {
    if (at == member) return findNextG(at);
    if (at->zorHash_ < hash) continue;
    if (at->zorHash_ > hash || operations_.keyLessThan(nullptr, at, member)) return at;
  }
  return findNextBucket(bucketOf(hash) + 1);
}

HashMember* HashMapGeneric::findNextBucket(std::size_t bucket) const {
  if (count_ == 0) return nullptr;
  for (; bucket < bucketCount(); ++bucket) {
    if (buckets_[bucket]) return buckets_[bucket];
  }
  return nullptr;
}

HashMember* HashMapGeneric::lastBefore(void const* key, std::uint32_t hash) const {
  HashMember* previous = nullptr;
  for (auto* at = chain(hash); at; previous = std::exchange(at, at->zorLink_)) {
    if (at->zorHash_ < hash) continue;
    if (at->zorHash_ > hash) break;
    if (operations_.keyEquals(key, at) || operations_.keyLessThan(key, at, nullptr)) break;
  }
  return previous;
}

void HashMapGeneric::setNext(HashMember* member, HashMember* next) const {
  member->zorLink_ = next;
  operations_.linkSet(member);
}

// A sorted chain falls into its two new buckets at one cut.
void HashMapGeneric::grow() {
  auto const oldCount = bucketCount();
  auto const old = std::exchange(buckets_, std::make_unique<HashMember*[]>(2 * oldCount));
  ++exponent_;
  for (std::size_t bucket = 0; bucket < oldCount; ++bucket) {
    HashMember* previous = nullptr;
    for (auto* at = old[bucket]; at; previous = std::exchange(at, at->zorLink_)) {
      auto*& head = buckets_[bucketOf(at->zorHash_)];
      if (head) continue;
      head = at;
      if (previous) setNext(previous, nullptr);
    }
  }
}

} // namespace Zor
