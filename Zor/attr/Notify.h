#pragma once

#include "Zor/attr/Kinds.h"
#include "Zor/collections/SnapshotIterator.h"

namespace Zor {

/// The notification walk. It calls the reactors that were registered when it began, and hands what
/// a handler throws to that same reactor. It does not touch the entity once the first has run.
template <class Handler>
void notifyReactors(Entity const& entity, AttributeId id, Handler const& handler) {
  auto const tell = [&](Entity::NotifieeConst& reactor) {
    try {
      Expect const expect(Exception::noId);
      handler(reactor);
    } catch (...) {
      reactor.onNotificationException(id);
    }
  };

  auto const& reactors = entity.zorReactors();
  if (reactors.count() == 1) {
    Ptr<Entity::NotifieeConst> const only = reactors.head();
    tell(*only);
  } else if (reactors.count() > 1) {
    for (SnapshotIterator reactor(&reactors); reactor; ++reactor) tell(*reactor);
  }
}

/// Tells of a change of attribute A. Reactors that know only a base of its type are passed over.
template <class A>
void notify(typename A::Owner const& owner, auto const... key) {
  using Owner = typename A::Owner;
  notifyReactors(owner, A::id, [&](Entity::NotifieeConst& reactor) {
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
