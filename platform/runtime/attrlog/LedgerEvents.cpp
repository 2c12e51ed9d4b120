// How each event changes the standing of the ids that it concerns. `docs/architecture.md` has the
// table of them.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/types/ZorType.h"

namespace Zor::NboAttrLog {

auto Ledger::putBack(StreamAdapter& adapter) -> PutBack {
  PutBack back;
  // An entity has one id on a link: an adapter that its host brings here, while another serves the
  // entity, takes that one's place, and with it what the peer knows.
  auto* entity = adapter.zorNotifierEntity();
  if (entity) {
    if (auto* const other = link_.reactorOf(*entity); other && other != &adapter) {
      back.replaces = other;
      return back;
    }
  }
  // What the peer announced is the peer's to name, for as long as it has not released it.
  if (auto const* lentId = lentIdOf(entity)) {
    auto const id = *lentId;
    auto const known = unlend(id);
    link_.bind(adapter, id);
    adapter.entry_.serialsSince_ = known->serialsSince;
    placed(adapter, known->under);
    flowInIs(adapter, known->flowIn);
    // The peer knows the rest, if the adapter that comes back heard every change meanwhile.
    (known->adapter == &adapter ? back.owed : back.left) = known->owed;
    back.wasLent = true;
  } else if (auto const* unfollowedId = unfollowedIdOf(entity)) {
    // A referent that the mirror keeps unfollowed has no state to follow, and the owner still
    // names it by its id: the adapter takes that id, and the copy stays as it is.
    auto const id = *unfollowedId;
    forget(id);
    link_.bind(adapter, id);
  } else {
    EntityId id;
    do {
      id = newId();
    } while (adapters_[id]);
    enter(adapter, id);
  }
  // Until the peer has been told of the entity, what changes is owed instead of written, and the
  // flow-out's turn announces it first. Most callers announce it at once; a host that puts an
  // adapter back on a link, or moves it to another, does not. Either way the entity may have
  // changed while it was off the link, so it owes everything; an entity that the peer announced,
  // only what changed.
  // Nor does a writing mirror announce, under an id of its own, a root that it receives the
  // owner's into, or what is in a copy that its host has unmounted.
  entity = adapter.zorNotifierEntity();
  back.bringsBackDescendants = link_.isMirror() && !link_.bothEndsWrite() && back.wasLent && entity;
  back.writes = !link_.isMirror() ||
                (link_.bothEndsWrite() && (back.wasLent || !entity || !ownersToAnnounce(*entity)));
  return back;
}

bool Ledger::takenOff(StreamAdapter& adapter, Ptr<FlowOut> owed) {
  Ptr<Entity> const entity = adapter.zorNotifierEntity();
  auto const id = adapter.id_;
  bool const announcedByPeer = adapter.announcer() == Announcer::peer;
  auto const under = adapter.entry_.under_;
  auto const flowIn = adapter.entry_.flowIn_;
  auto const serialsSince = adapter.entry_.serialsSince_;
  // A reference that this end is to ask for is still asked for: the peer knows the holder by its
  // id.
  auto asks = owed ? holdersToReport(id) : UnknownReferents{};
  leave(id, Release::withdrawn);
  // The peer still names the entity by its id, and its adapter takes that id again, and with it
  // the text that is partly here: the rest of it would pass for a whole one.
  if (!announcedByPeer || !entity || link_.state() == Demuxer::closed) return false;
  lend(id, {.standing = Standing::lent,
            .entity = entity,
            .under = under,
            .flowIn = flowIn,
            .owed = owed,
            .adapter = owed ? &adapter : nullptr,
            .attrs = adapter.zorLoggedAttrs(),
            .serialsSince = serialsSince});
  toReportAre(std::move(asks));
  return true;
}

// What is pending in a copy that the mirror's host unmounted, or in a root that it receives the
// owner's into, the owner announces: a whole state of it would go out as the mirror's own.
bool Ledger::owesAtSwitchOn(StreamAdapter const& adapter) const {
  if (link_.isMirror() && !link_.bothEndsWrite()) return false;
  auto const* entity = adapter.zorNotifierEntity();
  return adapter.isKnownToPeer() || adapter.flowOut_ || !entity || !ownersToAnnounce(*entity);
}

void Ledger::movingAway(StreamAdapter& adapter) {
  auto* const entity = adapter.zorNotifierEntity();
  if (!entity || adapter.announcer() != Announcer::peer) return;
  lend(adapter.id_, {.standing = Standing::lent,
                     .entity = entity,
                     .under = adapter.entry_.under_,
                     .flowIn = adapter.entry_.flowIn_,
                     .attrs = adapter.zorLoggedAttrs(),
                     .withAncestor = true,
                     .serialsSince = adapter.entry_.serialsSince_});
}

void Ledger::bound(StreamAdapter& adapter, EntityId const& id, Ptr<Entity> entity) {
  enter(adapter, id);
  // An id that this link gave out names an entity that this end announced.
  if (gaveOut(id)) return placed(adapter, std::nullopt);
  announcedByPeer(adapter, std::move(entity));
}

bool Ledger::releasedByPeer(EntityId const& id, StreamAdapter const* adapter, bool died) {
  if (adapter && adapter->announcer() != Announcer::peer) {
    throw AttrLogEntityException("the peer released an entity that it did not announce");
  }
  bool const wasRoot = link_.isMirror() && rootDel(id);
  // A writing mirror's copy whose id the owner withdrew, while the copy stays in its place, stands
  // for the owner's entity still, whether the mirror's host has the copy's adapter off or not: the
  // owner announces it anew in its place, also where it took the root's adapter off first.
  if (link_.isMirror() && link_.bothEndsWrite() && !died) {
    auto const* kept = lent(id);
    Ptr<Entity> const copy = kept                  ? kept->entity
                             : adapter && !wasRoot ? Ptr<Entity>(adapter->zorNotifierEntity())
                                                   : nullptr;
    if (copy && copy->parent()) awaitOwner(copy, id);
  }
  forget(id);
  return wasRoot;
}

Ptr<StreamAdapter> Ledger::leftWhileOff(EntityId const& id, Entity const* held) {
  auto* const known = link_.reactor(id);
  if (!known || known->announcer() != Announcer::thisEnd) return nullptr;
  auto const* entity = known->zorNotifierEntity();
  // One whose parent is on the link is where the peer will hear of it.
  if (!entity || entity == held) return nullptr;
  if (auto const parent = entity->parent(); parent && link_.reactorOf(*parent)) return nullptr;
  if (rootOf(entity) || receives(entity)) return nullptr;
  // The peer keeps the id, for the child that it has there, so it is not released.
  Ptr<StreamAdapter> const alive = known;
  disown(*known);
  return alive;
}

// The owner does not know of the unmount, and may yet refer to the entity, or to a child that it
// adds to it, from another root.
void Ledger::unfollowedAtUnmount(StreamAdapter const& adapter) {
  auto* const entity = adapter.zorNotifierEntity();
  if (!entity || adapter.announcer() != Announcer::peer) return;
  unfollow(adapter.id_, entity->fwkType(), adapter.zorLoggedAttrs().empty() ? entity : nullptr);
}

} // namespace Zor::NboAttrLog
