#pragma once

// The mutators of owned children and child collections. Each holds what it returns from before the
// notification, so the result does not depend on what the handlers do. Each that runs other code
// before it is through with the owner holds the owner too: a handler of a child, or the teardown of
// a replaced one, may let go of the caller's last reference.

#include "Zor/attr/Notify.h"

namespace Zor {

/// Builds a child for the owner without counting or notifying. A member is entered into its
/// collection, or raises NameInUseException if its key is taken; an owned child is not stored, and
/// its link to the owner is cut if the owner goes first.
template <class A>
Ptr<typename A::Child> newChild(typename A::Owner& owner, auto const&... args) {
  auto child = make<typename A::Child>(args...);
  child->parentAttrIdIs(A::id);
  if constexpr (A::kind == AttrKind::collection) A::field(owner).newMember(child.get());
  child->parentIs(&owner);
  return child;
}

/// Keeps the child if its identifying arguments match, and replaces it otherwise. Either way the
/// child that was there receives the other arguments.
template <class A>
Ptr<typename A::Child> childIs(typename A::Owner& owner, auto const&... args) {
  using Args = typename A::Child::Attr::Args;
  Ptr<Entity> const alive = &owner;
  auto& field = A::field(owner);
  if (auto held = field) {
    bool const same = Args::matches(*held, args...);
    Args::refresh(*held, args...);
    owner.zorCountModification();
    if (same) return held;
    // A handler of the refreshed child may have put another in its place.
    if (field) field->parentIs(nullptr);
  }
  auto child = newChild<A>(owner, args...);
  field = child;
  changed<A>(owner);
  return child;
}

template <class A>
Ptr<typename A::Child> removeChild(typename A::Owner& owner) {
  auto child = std::move(A::field(owner));
  if (!child) return nullptr;
  child->parentIs(nullptr);
  changed<A>(owner);
  return child;
}

template <class A>
Ptr<typename A::Child> memberIs(typename A::Owner& owner, typename A::Key const& key,
                                auto const&... more) {
  if (Ptr<typename A::Child> member = A::field(owner)[key]) {
    Ptr<Entity> const alive = &owner;
    A::Child::Attr::Args::refresh(*member, key, more...);
    owner.zorCountModification();
    return member;
  }
  auto member = newChild<A>(owner, key, more...);
  changed<A>(owner, key);
  return member;
}

/// Null if the member is not, or no longer, in the collection.
template <class A>
Ptr<typename A::Child> removeThisMember(typename A::Owner& owner, Ptr<typename A::Child> member,
                                        typename A::Key const& key) {
  if (!member || !A::field(owner).deleteMember(member.get())) return nullptr;
  member->parentIs(nullptr);
  changed<A>(owner, key);
  return member;
}

template <class A>
Ptr<typename A::Child> removeMember(typename A::Owner& owner, typename A::Key const& key) {
  return removeThisMember<A>(owner, A::field(owner)[key], key);
}

template <class A>
Ptr<typename A::Child> removeMember(typename A::Owner& owner,
                                    typename A::Field::Iterator const& at) {
  return at ? removeThisMember<A>(owner, *at, at->zorKey()) : nullptr;
}

template <class A>
void removeMembers(typename A::Owner& owner) {
  Ptr<Entity> const alive = &owner;
  for (auto at = A::field(owner).begin(); at; ++at) removeMember<A>(owner, at);
}

/// Calls `f(child)` for the child or for each member, without counting a read of the owner.
template <class A>
void forEachChild(typename A::Owner const& owner, auto const& f) {
  if constexpr (A::kind == AttrKind::collection) {
    for (auto const& member : A::field(owner)) f(member);
  } else if constexpr (A::kind == AttrKind::child) {
    if (auto const child = A::field(owner)) f(child);
  }
}

/// Removes the children and members of T's own attributes as their mutators would, when T goes.
template <class T>
void dismantle(T& owner) noexcept {
  T::Attr::All::forEach([&]<class A>(A) {
    if constexpr (ownsEntities(A::kind)) {
      forEachChild<A>(owner, [&]([[maybe_unused]] auto const& child) {
        try {
          if constexpr (A::kind == AttrKind::child) removeChild<A>(owner);
          if constexpr (A::kind != AttrKind::child)
            removeThisMember<A>(owner, child, child->zorKey());
        } catch (...) {
          // A reactor's exception handler has thrown. Destruction has nobody to report it to.
        }
      });
    }
  });
}

/// What the destructor of a type with children does. Any child that a handler has added during the
/// dismantling must not keep a link to its parent.
template <class T>
void abandonChildren(T& owner) noexcept {
  owner.zorTearDown();
  T::Attr::All::forEach([&]<class A>(A) {
    forEachChild<A>(owner, [](auto const& child) { child->parentIs(nullptr); });
  });
}

} // namespace Zor
