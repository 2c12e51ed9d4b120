#pragma once

#include "Zor/attr/Kinds.h"
#include "Zor/collections/SnapshotIterator.h"

namespace Zor {

/// Calls one reactor's handler, and hands what that throws to the same reactor.
inline void tell(auto& reactor, AttributeId id, auto const& handler) {
  try {
    Expect const expect(Exception::noId);
    handler(reactor);
  } catch (...) {
    reactor.onNotificationException(id);
  }
}

/// Out of line, so that a change with a single reactor does not pay for the snapshot's frame or the
/// counts. A handler may let go of the last reference to the entity, or to the parent that holds
/// it: both stay until the last reactor has heard, so that none hears of an entity that has gone.
/// A single reactor needs neither, since nobody is left to hear.
template <class Reactor>
[[gnu::noinline]] void tellEach(Entity const* owner, ListRaw<Reactor> const& reactors,
                                AttributeId id, auto handler) {
  Ptr<Entity const> const parent = owner ? owner->zorParent() : nullptr;
  Ptr<Entity const> const alive = owner;
  for (SnapshotIterator reactor(&reactors); reactor; ++reactor) tell(*reactor, id, handler);
}

/// The notification walk. It calls the reactors that were on the list when it began, and does not
/// touch the list once the first has run. `owner`, if given, is the entity whose change it tells.
template <class Reactor>
[[gnu::always_inline]] inline void notifyReactors(Entity const* owner,
                                                  ListRaw<Reactor> const& reactors, AttributeId id,
                                                  auto const& handler) {
  if (reactors.count() == 1) [[likely]] {
    tell(*Ptr<Reactor>(reactors.head()), id, handler);
  } else if (reactors.count() > 1) {
    tellEach(owner, reactors, id, handler);
  }
}

/// Tells of a change of attribute A. Reactors that know only a base of its type are passed over.
template <class A>
void notify(typename A::Owner const& owner, auto const... key) {
  using Owner = typename A::Owner;
  static_assert(Owner::Attr::All::template contains<A>, "the row is missing from Attr::All");
  notifyReactors(&owner, owner.zorReactors(), A::id, [=](Entity::NotifieeConst& reactor) {
    if (reactor.zorHandlesDepth(Owner::zorDepth)) [[likely]] {
      A::on(static_cast<typename Owner::NotifieeConst&>(reactor), key...);
    }
  });
}

/// Counts and tells a change that has been stored.
template <class A>
void changed(typename A::Owner& owner, auto const&... key) {
  owner.zorCountModification();
  notify<A>(owner, key...);
}

} // namespace Zor
