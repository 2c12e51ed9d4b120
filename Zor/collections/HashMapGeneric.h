#pragma once

#include "Zor/core/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Zor {

constexpr std::uint32_t bitReverse(std::uint32_t x) {
  x = (x & 0x55555555) << 1 | (x >> 1 & 0x55555555);
  x = (x & 0x33333333) << 2 | (x >> 2 & 0x33333333);
  x = (x & 0x0f0f0f0f) << 4 | (x >> 4 & 0x0f0f0f0f);
  return __builtin_bswap32(x);
}

/// The hidden link of a member of a HashMap, with the member's hash. An object is in at most one
/// map at a time, and offers its key as `zorKey()`.
class ZOR_API HashMember {
  friend class HashMapGeneric;

  HashMember* zorLink_ = nullptr;
  std::uint32_t zorHash_ = 0;
};

/// How the engine reaches the members of one type of map. Reading a key may count as a read of the
/// member, so keys are compared only when their hashes are equal.
class ZOR_API HashMapVTableGeneric {
public:
  virtual bool keyEquals(void const* key, HashMember const* member) const = 0;
  /// Whether the key of `other`, or without one `key`, orders before the member's.
  virtual bool keyLessThan(void const* key, HashMember const* member,
                           HashMember const* other) const = 0;
  /// The member's link has been set.
  virtual void linkSet(HashMember* member) const = 0;
  virtual void release(HashMember* member) const = 0;

protected:
  ~HashMapVTableGeneric() = default;
};

/// The engine of every HashMap. The bucket is the top bits of a member's hash and each chain is in
/// (hash, key) order, so the whole map is in that order however many buckets it has. That is what
/// lets a walk resume at any key, present or not, across any change.
///
/// The hash is not keyed, so keys that a peer chooses can share a chain, however many buckets the
/// map has: names can have equal string hashes. Once a chain is longer than a fair hash makes one,
/// the map also keeps its members in a search tree in the same order, and finds keys and places
/// through that: a look-up, an insertion or a removal then costs the logarithm of the count,
/// whatever the keys. The tree goes when the map is empty.
class ZOR_API HashMapGeneric {
public:
  HashMapGeneric(HashMapGeneric const&) = delete;
  HashMapGeneric& operator=(HashMapGeneric const&) = delete;

  /// Changes with every insertion and removal.
  std::uint32_t version() const { return version_; }
  std::uint32_t count() const { return count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  /// Releases every member.
  void emptyAllBuckets() noexcept;

protected:
  /// The map gets 2^exponent buckets with its first member, and doubles them as it fills.
  HashMapGeneric(unsigned int exponent, HashMapVTableGeneric const& operations)
      : operations_(operations), exponent_(exponent) {}
  ~HashMapGeneric();

  /// Links a member, to which the caller then adds the map's reference. Raises NameInUseException
  /// if its key is taken.
  void newMemberG(HashMember* member, void const* key, std::uint32_t hash);
  /// Unlinks and releases a member; false for a stranger.
  bool deleteMember(HashMember* member);

  /// The first member that is not before (hash, key).
  HashMember* startAtHash(void const* key, std::uint32_t hash) const;
  /// The successor of a member that is in the map; the first member for null.
  HashMember* findNextG(HashMember const* member) const {
    if (member && member->zorLink_) return member->zorLink_;
    return findNextBucket(member ? bucketOf(member->zorHash_) + 1 : 0);
  }
  /// The first member after one that need not be in the map any more.
  HashMember* findAfter(HashMember const* member) const;

  HashMember* chain(std::uint32_t hash) const {
    return count_ ? buckets_[bucketOf(hash)] : nullptr;
  }
  /// Whether look-ups go through the tree rather than along a chain.
  bool indexed() const { return index_ != nullptr; }
  /// The member with that key, or null, found through the tree.
  HashMember* findIndexed(void const* key, std::uint32_t hash) const;
  static HashMember* linkOf(HashMember const* member) { return member->zorLink_; }

private:
  class Index;
  struct DropIndex {
    void operator()(Index* index) const noexcept;
  };
  /// No chain is longer while the map has no tree. With no more members than buckets and a fair
  /// hash, a map of a million members has a longer chain about once in 15,000 maps, and then
  /// merely makes its tree.
  static constexpr std::size_t longestChain = 12;

  std::size_t bucketCount() const { return std::size_t{1} << exponent_; }
  std::size_t bucketOf(std::uint32_t hash) const { return std::uint64_t{hash} >> (32 - exponent_); }
  HashMember* findNextBucket(std::size_t bucket) const;
  /// The last member of the hash's chain that is before (hash, key), or null.
  HashMember* lastBefore(void const* key, std::uint32_t hash) const;
  void setNext(HashMember* member, HashMember* next) const;
  void grow();
  /// Makes the tree if the chain of that hash has grown too long.
  void watchChain(std::uint32_t hash);

  std::uint32_t version_ = 0;
  std::uint32_t count_ = 0;
  HashMapVTableGeneric const& operations_;
  unsigned int exponent_;
  std::unique_ptr<HashMember*[]> buckets_;
  std::unique_ptr<Index, DropIndex> index_;
};

} // namespace Zor
