#include "Zor/collections/HashMapGeneric.h"

#include <utility>

namespace Zor {

void HashMapGeneric::newMemberG(HashMember* member, void const* key, std::uint32_t hash) {
  if (!buckets_) buckets_ = std::make_unique<HashMember*[]>(bucketCount());
  if (count_ >= bucketCount()) grow();

  member->zorHash_ = hash;
  if (auto* previous = lastBefore(key, hash)) {
    setNext(member, previous->zorLink_);
    setNext(previous, member);
  } else {
    setNext(member, std::exchange(buckets_[bucketOf(hash)], member));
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
    if (at->zorHash_ > hash || (at->zorHash_ == hash && !operations_.keyLessThan(at, key))) break;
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
