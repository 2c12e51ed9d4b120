#pragma once

#include "Zor/collections/CountedIterator.h"
#include "Zor/collections/HashMapGeneric.h"

namespace Zor {

/// The reversal puts the low bits of a key, which vary most, where the bucket is chosen.
template <class K>
std::uint32_t memberHash(K const& key) {
  if constexpr (requires { key.hash(); }) {
    return bitReverse(key.hash());
  } else {
    return bitReverse(key.value());
  }
}

template <class T, class K>
class ZOR_API HashMapVTable final : public HashMapVTableGeneric {
  /// A reference where the member keeps its key, so that a comparison copies nothing.
  static decltype(auto) keyOf(HashMember const* member) {
    return static_cast<T const&>(*member).zorKey();
  }

  bool keyEquals(void const* key, HashMember const* member) const override {
    return *static_cast<K const*>(key) == keyOf(member);
  }
  /// With neither a key nor another member, the absent reference orders before every member.
  bool keyLessThan(void const* key, HashMember const* member,
                   HashMember const* other) const override {
    if (other) return keyOf(other) < keyOf(member);
    return !key || *static_cast<K const*>(key) < keyOf(member);
  }
  void linkSet([[maybe_unused]] HashMember* member) const override {
    if constexpr (std::is_base_of_v<Entity, T>) static_cast<T&>(*member).zorCountModification();
  }
  void release(HashMember* member) const override { static_cast<T&>(*member).referencesDec(); }
};

/// A keyed collection that holds one reference to each of its members. T derives from HashMember;
/// V is what a key stands for: the member itself, or the value that it carries.
///
/// As a range it yields counted pointers in the order of the keys' reversed hashes. A walk visits
/// every member that stays in the map exactly once, whatever else is inserted or removed.
template <class T, class K, class V = T>
class ZOR_API HashMap : public HashMapGeneric {
public:
  using Member = T;
  using Key = K;
  using Value = V;

  class IteratorConst : public CountedIterator<IteratorConst, T> {
  public:
    IteratorConst() = default;
    explicit IteratorConst(HashMap const* map) : map_(map) {
      if (map) standOn(map->findNextG(nullptr));
      // The key of the first member counts as read.
      if (this->current_) this->current_->zorKey();
    }
    /// At the member with that key, or where it would stand.
    IteratorConst(HashMap const* map, K const& key) : map_(map) {
      standOn(map->startAtHash(&key, memberHash(key)));
    }

    void advance() {
      T const* const current = this->get();
      standOn(version_ == map_->version() ? map_->findNextG(current) : map_->findAfter(current));
    }

  private:
    // The version comes first: releasing the member that we leave may change the map again.
    void standOn(HashMember* member) {
      version_ = map_->version();
      this->current_ = static_cast<T*>(member);
    }

    HashMap const* map_ = nullptr;
    std::uint32_t version_ = 0;
  };
  /// What an owner's removal by iterator takes.
  using Iterator = IteratorConst;

  explicit HashMap(unsigned int exponent = 4) : HashMapGeneric(exponent, *zorVTable()) {}

  static HashMapVTable<T, K> const* zorVTable() {
    static constexpr HashMapVTable<T, K> operations;
    return &operations;
  }

  /// The member with that key, or null. No reference is added.
  T* operator[](K const& key) const {
    if (indexed()) return static_cast<T*>(findIndexed(&key, memberHash(key)));
    for (auto* member = chain(memberHash(key)); member; member = linkOf(member)) {
      if (static_cast<T*>(member)->zorKey() == key) return static_cast<T*>(member);
    }
    return nullptr;
  }

  IteratorConst begin() const { return IteratorConst(this); }
  IteratorConst end() const { return {}; }

  /// Raises NameInUseException if the key is taken.
  void newMember(T* member) {
    K const key = member->zorKey();
    newMemberG(member, &key, memberHash(key));
    member->referencesInc();
  }
  bool deleteMember(T* member) { return HashMapGeneric::deleteMember(member); }
};

/// The member of a map from keys to plain values.
template <class K, class V>
class ZOR_API HashEntry : public PtrInterface, public HashMember {
public:
  HashEntry(K key, V value) : key_(std::move(key)), value_(std::move(value)) {}

  K const& key() const { return key_; }
  V const& value() const { return value_; }
  K const& zorKey() const { return key_; }
  /// For the map's owner, who does the notifying.
  void zorValueIs(V value) { value_ = std::move(value); }

private:
  K const key_;
  V value_;
};

} // namespace Zor
