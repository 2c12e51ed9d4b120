#pragma once

#include "Zor/attrlog/EntityAdapter.h"
#include "Zor/collections/HashMap.h"

namespace Zor::NboAttrLog {

/// Says that a change of the member with this key is owed. The member may be gone by now.
template <class K>
using DirtyMember = HashEntry<K, bool>;

/// The members of collection A whose changes are owed.
template <class A>
class ZOR_API DirtyMembers : public HashMap<DirtyMember<typename A::Key>, typename A::Key, bool> {
  using Key = typename A::Key;

public:
  /// The key must be absent.
  Ptr<DirtyMember<Key>> newRecord(Key const& key, bool dirty) {
    auto record = make<DirtyMember<Key>>(key, dirty);
    this->newMember(record.get());
    return record;
  }
  void recordIs(Key const& key, bool dirty) {
    if (auto* record = (*this)[key]) return record->zorValueIs(dirty);
    newRecord(key, dirty);
  }
  /// Each returns the flag of the record removed, or false.
  bool recordDel(Key const& key) { return remove((*this)[key]); }
  bool recordDel(typename DirtyMembers::Iterator const& at) { return remove(at.get()); }

private:
  bool remove(DirtyMember<Key>* record) {
    bool const dirty = record && record->value();
    return record && this->deleteMember(record) && dirty;
  }
};

/// The base of a named view of a flow-out's dirty bits.
class DirtyBitSet {
public:
  explicit DirtyBitSet(FlowOut& flow) : flow_(flow) {}

protected:
  template <class A>
  void dirtyIs(bool dirty) {
    flow_.dirtyIs(A::id, dirty);
  }

private:
  FlowOut& flow_;
};

/// Adds the per-member dirty maps of T's own collections to the flow-out of its base.
template <class T>
class ZOR_API FlowOutOf : public T::ZorBase::ZorNboAttrLogSa::FlowOut {
  using Base = typename T::ZorBase::ZorNboAttrLogSa::FlowOut;

public:
  using Base::Base;

  bool hasDirtyAttributes() const override {
    return Base::hasDirtyAttributes() ||
           std::apply([](auto const&... map) { return (!map.empty() || ...); }, maps_);
  }

  template <class A>
  DirtyMembers<A>& dirtyMembers() {
    return std::get<DirtyMembers<A>>(maps_);
  }

private:
  SlotsFor<isMap, DirtyMembers, typename T::Attr::All> maps_;
};

/// The dirty map of A in a flow-out of A's type, or of one derived from it.
template <class A>
DirtyMembers<A>& dirtyMembersIn(FlowOut& flow) {
  return static_cast<FlowOutOf<typename A::Owner>&>(flow).template dirtyMembers<A>();
}

} // namespace Zor::NboAttrLog
