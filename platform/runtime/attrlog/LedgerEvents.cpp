// How each event changes the standing of the ids that it concerns. `docs/architecture.md` has the
// table of them.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/DemuxerManager.h"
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
  // A referent in a copy that a read-only mirror's host has unmounted has the owner's id,
  // unfollowed, for what refers to it; an id of its own beside that would name it twice, and the
  // copy stays as it is until the owner announces it anew.
  if (entity && !link_.bothEndsWrite() && unfollowedIdOf(entity)) {
    back.staysOff = true;
    return back;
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

void Ledger::goesBackWithAncestor(Entity const& entity) {
  if (auto const* id = lentIdOf(&entity)) kept_.at(*id).withAncestor = true;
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
  // owner announces it anew in its place, also where it took the root's adapter off first. At a
  // read-only mirror, that is one whose own adapter the host has off: what left the link with an
  // ancestor has no adapter that the host could put back, and takes the new id where it is.
  if (link_.isMirror() && !died) {
    auto const* kept = lent(id);
    Ptr<Entity> copy;
    if (link_.bothEndsWrite()) {
      copy = kept                  ? kept->entity
             : adapter && !wasRoot ? Ptr<Entity>(adapter->zorNotifierEntity())
                                   : nullptr;
    } else if (kept && !kept->withAncestor) {
      copy = kept->entity;
    }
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

bool Ledger::lentAnew(EntityId const& id, Entity& copy, EntityId const& parent) {
  if (!link_.isMirror() || link_.bothEndsWrite() || !awaitsOwner(copy) || link_.reactorOf(copy))
    return false;
  // Only one that its host moved to another link has an adapter to bring back: one taken off, or
  // whose adapter went with an ancestor's, takes the id where it is.
  auto const links = globalNboAttrLogDemuxerManager().linksOf(copy);
  if (std::ranges::none_of(links, [&](Demuxer const* other) { return other != &link_; }))
    return false;
  awaiting_.erase(&copy);
  peerAnnounced(id);
  lend(id, {.standing = Standing::lent, .entity = &copy, .under = parent});
  return true;
}

// Nothing else can name the id under the parent: an owned child never moves to another parent, and
// the ids of a copy that the mirror's host unmounted are unfollowed with no parent.
void Ledger::announcedAgainUnder(EntityId const& id, EntityId const& parent) {
  auto const* kept = unfollowed(id);
  if (kept && parent && kept->under == parent) forget(id);
}

bool Ledger::awaitsNoMore(Entity const& copy) {
  bool const waited = !copy.parent() && !awaiting_.empty() && awaiting_.erase(&copy) > 0;
  return waited && link_.bothEndsWrite();
}

bool Ledger::switchedOn(StreamAdapter& adapter) {
  noteReferences(adapter);
  // It cannot tell what changed while it heard nothing. What is pending in a copy that the mirror's
  // host unmounted, or in a root that it receives the owner's into, the owner announces: a whole
  // state of it would go out as the mirror's own.
  if (link_.isMirror() && !link_.bothEndsWrite()) return false;
  auto const* entity = adapter.zorNotifierEntity();
  return adapter.isKnownToPeer() || adapter.flowOut_ || !entity || !ownersToAnnounce(*entity);
}

FlowOut* Ledger::changedWhileOff(StreamAdapter const& adapter) const {
  auto const* kept = lent(adapter.id_);
  return kept && kept->adapter == &adapter ? kept->owed.get() : nullptr;
}

void Ledger::closed(std::function<void(StreamAdapter&)> const& detach) {
  // No entity goes, and so no handler runs, before every adapter has.
  std::vector<Ptr<Entity>> entities;
  for (auto& adapter : adapters()) {
    entities.emplace_back(adapter->zorNotifierEntity());
    detach(*std::exchange(adapter, nullptr));
  }
  clear();
}

auto Ledger::childAnnounced(EntityId const& id, Entity const& child) const -> ChildAnnounced {
  return {.staysOff = keptOff(id, child)};
}

void Ledger::childBound(StreamAdapter& adapter, EntityId const& id, EntityId const& under) {
  // One that this end released keeps the id that it has here, and is announced anew.
  if (adapter.id_ == id) placed(adapter, under);
}

// A copy that the peer has outside this parent can never become its child there. Nor can one that
// this end announced under an id that has left the link since: what the peer takes for the parent
// under its new id may be another copy, as after a remount of a root that the mirror has let go of
// or a move from another link, and the peer may have removed the child meanwhile. A child that the
// peer announced is the peer's to name, and stays where the peer has it.
bool Ledger::announcesChildAnew(StreamAdapter const& parent, StreamAdapter const& child) const {
  auto const under = child.announcedUnder();
  if (under == parent.id_) return false;
  return !under || adapters_[under] || child.announcer() == Announcer::thisEnd;
}

// The mirror follows none of these children, and makes only those that can be referents, by
// themselves. The rest it knows by id, for the children that they get in turn. So it does for a
// child that the owner announces under a copy whose adapter the host has off: the announcement is
// lost, but the id is known, as the owner takes it to be. Where the copy has a child built from the
// same arguments in that place, on no link, that child takes the id with the values that it has,
// so that what the owner sends for it later, and what refers to it, arrive. Once the copy is back,
// the owner's next announcement of the child in that place takes the id.
auto Ledger::unfollowedChild(EntityId const& parentId, Kept const& parent, AttributeId attr,
                             ZorType const* type, Ptr<Entity> const& made, EntityId const& id)
    -> UnfollowedChild {
  auto const* lentParent = parent.standing == Standing::lent ? &parent : nullptr;
  // A repetition, or a child that stays on the link since a root that the mirror follows leads to
  // it; its parent may have another id by now. An entity of another type or key has the id.
  auto const* known = adapters_[id];
  auto const* entity = known ? known->zorNotifierEntity() : nullptr;
  auto const* already = unfollowed(id);
  if (known ? !entity || (entity->fwkType() == type && type->zorSameKey(*entity, *made))
            : already && already->type == type) {
    return {};
  }
  // A walk of the owner's names a child that the host took off with the parent, or moved with it.
  if (lentParent && lent(id)) return {};
  link_.checkAnnouncedId(id, nullptr);
  peerAnnounced(id);
  if (lentParent) {
    Entity* inPlace = nullptr;
    lentParent->entity->zorForEachTarget([&](AttributeId at, Entity& target, bool owned) {
      if (owned && at == attr && target.fwkType() == type && type->zorSameKey(target, *made))
        inPlace = &target;
    });
    if (inPlace && !inPlace->zorMarkedForDeletion() && !link_.reactorOf(*inPlace) &&
        !lentIdOf(inPlace)) {
      return {.inPlace = inPlace};
    }
  }
  unfollow(id, type, type->zorHasLoggedState() ? nullptr : made,
           lentParent ? parentId : EntityId{});
  return {};
}

} // namespace Zor::NboAttrLog
