#pragma once

// The mutators of values, texts, references and value collections.

#include "Zor/attr/Notify.h"

namespace Zor {

/// What holds an owner while a change of A runs others' code. Releasing an old referent runs its
/// reactors, which may let go of the owner; a plain value runs none, and is spared the count.
template <class A>
auto holdDuringChange(typename A::Owner& owner) {
  struct Nothing {};
  if constexpr (A::kind == AttrKind::reference) {
    return Ptr<Entity>(&owner);
  } else {
    return Nothing{};
  }
}

/// A caller's last reference may go during the change; the owner then dies on the way out.
template <class A>
void assign(typename A::Owner& owner, typename A::Value const& value) {
  auto& field = A::field(owner);
  if (field == value) return;
  [[maybe_unused]] auto const alive = holdDuringChange<A>(owner);
  field = value;
  changed<A>(owner);
}

/// Adds to a counter, wrapping. It counts as a read, not as a modification.
template <class A>
typename A::Value increment(typename A::Owner& owner, typename A::Value delta) {
  auto const old = A::get(owner);
  typename A::Value const sum(old.value() + delta.value());
  A::field(owner) = sum;
  if (sum != old) notify<A>(owner);
  return sum;
}

/// The value under a key of a value collection or a queue, or the type's default.
template <class A>
typename A::Value valueAt(typename A::Owner const& owner, typename A::Key const& key) {
  auto const* entry = A::find(owner, key);
  return entry ? entry->value() : typename A::Value();
}

template <class A>
void assignEntry(typename A::Owner& owner, typename A::Key const& key,
                 typename A::Value const& value) {
  auto& map = A::field(owner);
  if (auto* entry = map[key]) {
    if (entry->value() == value) return;
    entry->zorValueIs(value);
  } else {
    map.newMember(make<typename A::Member>(key, value).get());
  }
  changed<A>(owner, key);
}

/// Returns the value removed, or the type's default.
template <class A>
typename A::Value removeEntry(typename A::Owner& owner, typename A::Key const& key) {
  Ptr<typename A::Member> const entry = A::field(owner)[key];
  if (!entry) return {};
  A::field(owner).deleteMember(entry.get());
  changed<A>(owner, key);
  return entry->value();
}

} // namespace Zor
