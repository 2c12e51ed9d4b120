// The roots of a link.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/attrlog/EntityAdapter.h"
#include "Zor/attrlog/InboundRecord.h"
#include "Zor/types/ZorType.h"

namespace Zor::NboAttrLog {
namespace {

using Entities = std::unordered_set<Entity const*>;

/// Every entity that the roots lead to, themselves included.
Entities reachableFrom(std::vector<Entity const*> order) {
  Entities reachable;
  std::erase_if(order, [&](Entity const* root) { return !root || !reachable.insert(root).second; });
  for (std::size_t next = 0; next < order.size(); ++next) {
    order[next]->zorForEachTarget([&](AttributeId, Entity& target, bool) {
      if (reachable.insert(&target).second) order.push_back(&target);
    });
  }
  return reachable;
}

} // namespace

void Demuxer::mount(Ptr<Entity> const& root) {
  raiseError();
  auto* const type = ValidPtr(root)->fwkType();
  if (!root->zorHasAttrLogInterface()) throw RangeException(root->fullName() + " cannot be logged");
  bool const known = ledger_.rootOf(root.get());

  if (isMirror_) {
    if (ledger_.receives(root.get())) return;
    bool const tooLate =
        !known && (ledger_.orphanArrivedLike(*root) ||
                   ledger_.anyRootLike(type, root->name(), [&](Root const& other) {
                     if (other.type != type || ledger_.receives(other.entity.get())) return false;
                     return other.entity ? type->zorSameKey(*other.entity, *root)
                                         : other.name == root->name();
                   }));
    // The owner does not send again what it has sent, and this end cannot ask it to.
    if (tooLate) {
      throw NameInUseException(root->fullName() +
                               " has arrived on this link already: only a new pair of links can "
                               "bring it into this entity");
    }
    ledger_.receiverIs(root);
  } else if (!known) {
    Ptr<Demuxer> const alive = this;
    try {
      auto const id = publish(*root);
      ledger_.rootIs({id, type, root->name(), root});
    } catch (...) {
      fail(root.get(), 0);
      raiseError();
    }
  }
}

// An entity mirrors one owner at a time. An odd id is unique in the process that gives it out, so
// the same odd id on another link is the same owner's entity, which a second link of its may carry
// too. Any other id of another open mirror link, even or odd, may be a second owner's, which would
// write into the one copy and take the first one's changes for its host's: such a root, or any
// other entity that the peer names so, closes this link on arrival. Two owner processes that give
// an entity the same odd id cannot be told apart.
bool Demuxer::mirrorsAnotherLinksOwner(Entity const& root, EntityId const& id) const {
  auto const sameOwner = [&](EntityId const& other) { return id.isOdd() && other == id; };
  for (auto* other : globalNboAttrLogDemuxerManager().linksOf(root)) {
    if (other == this || !other->isMirror_) continue;
    // While its host has taken the adapter off, the entity is still the other owner's: it takes
    // that owner's id back when the adapter returns. One that this end has announced there is in
    // that owner's tree as well, under an id that no owner gives out, if it is there below what
    // that owner announced.
    auto const* adapter = other->reactorOf(root);
    auto const* lent = adapter ? nullptr : other->ledger_.lentIdOf(&root);
    bool const mirrors = adapter ? other->inOwnersTree(*adapter) && !sameOwner(adapter->entityId())
                                 : lent && !sameOwner(*lent);
    if (mirrors) return true;
  }
  return waitsForItsOwnersRoot(root);
}

// The owner's host has taken the root's adapter off, or the owner is publishing it again: its link
// waits to receive the root into this entity again, and still carries the tree below it from that
// owner. Only what is below tells that link: the root has no adapter there and is not lent. Another
// id of that owner's for the root is not known yet, so no other link's can be told for it.
bool Demuxer::waitsForItsOwnersRoot(Entity const& root) const {
  if (root.zorParent()) return false;
  bool waits = false;
  root.zorForEachTarget([&](AttributeId, Entity& child, bool owned) {
    if (waits || !owned) return;
    for (auto* other : globalNboAttrLogDemuxerManager().linksOf(child)) {
      if (other == this || !other->isMirror_ || !other->ledger_.receives(&root) ||
          other->reactorOf(root) || other->ledger_.lentIdOf(&root))
        continue;
      auto const* adapter = other->reactorOf(child);
      if (adapter ? other->inOwnersTree(*adapter) : other->ledger_.lentIdOf(&child) != nullptr)
        waits = true;
    }
  });
  return waits;
}

// What this end announced as an orphan of its own, such as what its host moved to this link and
// what that refers to, is this end's: the peer mirrors it from here, and no owner's tree has it.
// A parent that has left the link leaves the child the owner's, as it was announced.
bool Demuxer::inOwnersTree(StreamAdapter const& adapter) const {
  for (auto const* at = &adapter;;) {
    if (at->announcer() != StreamAdapter::Announcer::thisEnd) return at->isKnownToPeer();
    if (!at->announcedUnder()) return false;
    at = reactor(at->announcedUnder());
    if (!at) return true;
  }
}

void Demuxer::checkMirrorsNoOtherLink(Entity const& root, EntityId const& id) const {
  if (mirrorsAnotherLinksOwner(root, id))
    throw NameInUseException(root.fullName() + " mirrors another link's owner already");
}

// Under a parent that another mirror link has by the same odd id, this link's peer claims to be
// that link's owner, whose odd id names one entity: an id that names another one there is a second
// owner's, which would make or replace a child in the copy.
void Demuxer::checkOneOwnerUnder(StreamAdapter const& parent, EntityId const& id,
                                 Entity const* held) const {
  auto const* entity = parent.zorNotifierEntity();
  if (!isMirror_ || !entity || !parent.id_.isOdd() || !id.isOdd()) return;
  if (held) checkMirrorsNoOtherLink(*held, id);
  for (auto* other : globalNboAttrLogDemuxerManager().linksOf(*entity)) {
    if (other == this || !other->isMirror_) continue;
    auto const* twin = other->reactorOf(*entity);
    if (!twin || twin->id_ != parent.id_ || twin->announcer() != StreamAdapter::Announcer::peer)
      continue;
    // What the id names here has left its place: the other link has applied what this peer did
    // not send, so one of the two is a second owner.
    if (auto const* here = reactor(id); here && here->zorNotifierEntity() != held) {
      throw NameInUseException(entity->fullName() +
                               format(": entity id %llu names what another link of its owner has "
                                      "taken out of its place",
                                      0ull + id.value()));
    }
    auto const* known = other->reactor(id);
    if (auto const* named = known ? known->zorNotifierEntity() : nullptr; named && named != held) {
      throw NameInUseException(entity->fullName() +
                               format(": entity id %llu names ", 0ull + id.value()) +
                               named->fullName() + " on another link of its owner");
    }
  }
}

// The record is for the entity or for its parent, which makes, refreshes and removes children.
bool Demuxer::isTwinsRecord(StreamAdapter const& adapter) const {
  auto const* other = StreamAdapter::applyingMirror();
  auto const& id = StreamAdapter::applyingTo();
  if (!other || other == this || !other->isMirror_ || !isMirror_ || !id.isOdd()) return false;
  auto const* twin = other->reactor(id);
  auto const* applied = twin ? twin->zorNotifierEntity() : nullptr;
  auto const* entity = adapter.zorNotifierEntity();
  if (!applied || !entity || referent(id) != applied) return false;
  return entity == applied || entity->zorParent() == applied;
}

EntityId Demuxer::publish(Entity& root) {
  // The mirror can receive into its root only once it has let go of an earlier mount of it.
  sendReleases();
  auto const id = root.entityId(out_, false, true, true);
  writeRecord(out_, {id, mountAttrId}, true);
  return id;
}

void Demuxer::unmount(Ptr<Entity> const& given) {
  Ptr<Demuxer> const alive = this;
  Ptr<Entity> const root = given;
  if (!root) return;
  auto const* const mounted = ledger_.rootOf(root.get());

  if (isMirror_) {
    if (!ledger_.receiverDel(*root) && !mounted) return;
    ledger_.rootLeft(*root);
    stopFollowing(*root);
  } else if (mounted) {
    auto const id = mounted->id;
    ledger_.rootDel(id);
    // What the host took out of a tree and kept stays on the link, and goes at an unmount that
    // leaves no root or finds the link more than twice as large as the last such unmount left it:
    // a walk of the link now and then, which costs no more than the link has grown by since.
    bool const collect = ledger_.roots().empty() || ledger_.size() > 2 * collectedAt_;
    std::vector<Ptr<Entity>> withdrawn;
    std::vector<Entity*> visited;
    for (auto const& adapter :
         collect ? unreachableFromRoots() : onlyReachableFrom(*root, &visited)) {
      withdrawn.emplace_back(adapter->zorNotifierEntity());
      detach(*adapter);
    }
    if (collect) collectedAt_ = ledger_.size();
    // The mirror lets go of what it announced in the root, also of what the host has taken off
    // this link meanwhile: an adapter that comes back takes a new id, not one that the mirror is
    // releasing.
    auto const inRootOnly = [&](Entity const& entity) {
      for (auto const* at = entity.zorParent(); at; at = at->zorParent()) {
        if (at == root.get()) return true;
        if (ledger_.rootOf(at)) return false;
      }
      return false;
    };
    // Where the unmount releases everything that no remaining root leads to, this end lets go of
    // such an entity that the peer announced and the host took off the link, as it does of one
    // whose adapter is here: the peer may never release it, as a referent that nothing refers to
    // by now, and it would be held for good.
    std::optional<Entities> reachable;
    if (collect) {
      std::vector<Entity const*> remaining;
      for (auto const& other : ledger_.roots()) remaining.push_back(other.entity.get());
      reachable = reachableFrom(std::move(remaining));
    }
    std::vector<EntityId> released;
    if (visited.empty()) {
      ledger_.forEachLent([&](EntityId const& id, Ledger::Kept const& lent) {
        if (inRootOnly(*lent.entity) || (reachable && !reachable->contains(lent.entity.get())))
          released.push_back(id);
      });
    }
    // The root's own tree is all that can be in it.
    for (auto const* entity : visited) {
      if (auto const* lent = ledger_.lentIdOf(entity); lent && inRootOnly(*entity))
        released.push_back(*lent);
    }
    for (auto const& id : released) ledger_.unlend(id);
    // It stays on the link if another root leads to it.
    if (reactor(id)) writeRecord(out_, {id, mountAttrId}, false);
  }
}

std::vector<Ptr<StreamAdapter>> Demuxer::unreachableFromRoots() const {
  std::vector<Entity const*> roots;
  for (auto const& root : ledger_.roots()) roots.push_back(root.entity.get());
  auto const reachable = reachableFrom(std::move(roots));
  auto adapters = reactor();
  std::erase_if(adapters, [&](Ptr<StreamAdapter> const& adapter) {
    return reachable.contains(adapter->zorNotifierEntity());
  });
  return adapters;
}

// Referents may be shared between roots. What goes with one is what it leads to, short of another
// root's tree, less what a reference from outside, on this link, leads to: the walk costs the
// root's own entities and the references to them, not the link.
std::vector<Ptr<StreamAdapter>> Demuxer::onlyReachableFrom(Entity& root,
                                                           std::vector<Entity*>* visited) const {
  auto const inAnotherRoot = [&](Entity const& entity) {
    for (auto const* at = &entity; at; at = at->zorParent()) {
      if (at != &root && ledger_.rootOf(at)) return true;
    }
    return false;
  };
  std::vector<Ptr<StreamAdapter>> adapters;
  if (inAnotherRoot(root)) return adapters;

  Entities leaving{&root};
  std::vector<Entity*> order{&root};
  for (std::size_t next = 0; next < order.size(); ++next) {
    order[next]->zorForEachTarget([&](AttributeId, Entity& target, bool owned) {
      if (leaving.contains(&target) || (!owned && inAnotherRoot(target))) return;
      leaving.insert(&target);
      order.push_back(&target);
    });
  }
  if (visited) *visited = order;
  // A holder outside what leaves keeps its referent on the link only where a remaining root may
  // lead to it: its parents lead to one, or it has none and something on the link refers to it.
  // One that was taken out of its tree, and that its host keeps, does not: the owner may have let
  // go of both.
  auto const anchored = [&](Entity const& holder) {
    auto const* top = &holder;
    while (auto const* parent = top->zorParent()) top = parent;
    return ledger_.rootOf(top) || ledger_.receives(top) || !ledger_.referencesTo(top).empty();
  };
  Entities staying;
  std::vector<Entity*> kept;
  for (auto* entity : order) {
    if (entity == &root) continue;
    // A referent whose parent stays on the link stays with it: the peer may announce it again
    // under that parent.
    if (auto const* parent = entity->zorParent();
        parent && !leaving.contains(parent) && reactorOf(*parent)) {
      staying.insert(entity);
      kept.push_back(entity);
      continue;
    }
    for (auto const& [holder, id] : ledger_.referencesTo(entity)) {
      if (leaving.contains(holder->zorNotifierEntity()) || !anchored(*holder->zorNotifierEntity()))
        continue;
      staying.insert(entity);
      kept.push_back(entity);
      break;
    }
  }
  while (!kept.empty()) {
    auto* const entity = kept.back();
    kept.pop_back();
    entity->zorForEachTarget([&](AttributeId, Entity& target, bool) {
      if (leaving.contains(&target) && staying.insert(&target).second) kept.push_back(&target);
    });
  }
  for (auto* entity : order) {
    if (staying.contains(entity)) continue;
    if (auto* const adapter = reactorOf(*entity)) adapters.emplace_back(adapter);
  }
  std::ranges::sort(adapters, {}, [](auto const& adapter) { return adapter->entityId().value(); });
  return adapters;
}

void Demuxer::stopFollowing(Entity& root) {
  std::vector<Ptr<Entity>> left;
  std::vector<Entity*> visited;
  auto const leaving = onlyReachableFrom(root, &visited);
  // What the host has taken off the link in the tree goes with it.
  std::vector<EntityId> lent;
  for (auto const* entity : visited) {
    auto const* id = ledger_.lentIdOf(entity);
    if (!id) continue;
    for (auto const* at = entity; at; at = at->zorParent()) {
      if (at == &root) lent.push_back(*id);
    }
  }
  for (auto const& id : lent) ledger_.unmountedWhileLent(id);
  for (auto const& adapter : leaving) {
    // Taking a copy's adapter off may have let go of its children.
    auto* const entity = adapter->zorNotifierEntity();
    if (!entity) continue;
    left.emplace_back(entity);
    ledger_.unfollowedAtUnmount(*adapter);
    detach(*adapter);
  }
}

// The owner has taken its tree off the link, with every adapter that it had there, those of the
// entities that this end made and announced included. This end does the same with its own, or it
// would go on writing to ids that the owner no longer knows, and the owner's next mount of the root
// would find those entities bound and replace them.
void Demuxer::withdrawOwnAnnouncements(Entity& root) {
  std::vector<Ptr<Entity>> withdrawn;
  for (auto const& adapter : onlyReachableFrom(root)) {
    auto* const entity = adapter->zorNotifierEntity();
    if (!entity || adapter->announcer() != StreamAdapter::Announcer::thisEnd) continue;
    withdrawn.emplace_back(entity);
    detach(*adapter);
  }
}

Entity* Demuxer::referent(EntityId const& id) const { return ledger_.entry(id).entity; }

// The ledger decides what the child is to the mirror (`Ledger::unfollowedChild`).
void Demuxer::receiveUnfollowedChild(EntityId const& parent, AttributeId id) {
  auto const* found = ledger_.unfollowed(parent);
  auto* const lent = found ? nullptr : ledger_.lent(parent);
  if ((!found && !lent) || id <= 0) return;
  auto const* parentType = found ? found->type : lent->entity->fwkType();
  // A wrapper names the child's attribute among candidates, as it does for an adapter.
  auto const start = in_->position();
  std::size_t ctorArgsLength = 0;
  if (id == wrapperAttrId) {
    id = InboundRecord::unwrap(
        *in_, in_->unread(),
        [&](AttributeId candidate) { return candidate > 0 && parentType->zorChildType(candidate); },
        ctorArgsLength);
    if (id <= 0) return;
  }
  auto const* type = parentType->zorChildType(id);
  if (!type) return;
  auto child = type->newEntity(in_, adapterFlags(), 1, nullptr);
  if (ctorArgsLength != 0) {
    auto const read = in_->position() - start;
    if (ctorArgsLength < read) throw AttrLogRecordException("the wrapper's arguments overlap");
    in_->nextBytes(ctorArgsLength - read);
  }
  auto const childId = in_->nextEntityId();
  auto const to = ledger_.unfollowedChild(found ? *found : *lent, id, type, child, childId);
  if (!to.inPlace) return;
  auto const adapter = to.inPlace->zorNboAttrLogSaIs(adapterFlags(), 1, out_, nullptr);
  adapter->doEntityIdIs(childId, this, true);
  ledger_.placed(*adapter, parent);
}

Ptr<Entity> Demuxer::mountedRootLike(Entity const& announced) const {
  auto const* type = announced.fwkType();
  // One that its host has put an adapter on, which the owner does not know, still awaits it.
  Ptr<Entity> like;
  ledger_.anyReceiverLike(type, announced.name(), [&](Ptr<Entity> const& root) {
    if (root->fwkType() != type || !type->zorSameKey(*root, announced)) return false;
    auto const adapter = root->zorNboAttrLogSa(out_);
    if (!adapter || !adapter->isKnownToPeer()) like = root;
    return like != nullptr;
  });
  return like;
}

void Demuxer::receiveMount(StreamAdapter& adapter) {
  if (!isMirror_) throw AttrLogRecordException("only the owner mounts roots: both ends are owners");
  bool const mounted = in_->nextbool();
  ledger_.rootDel(adapter.id_);
  Ptr<Entity> const entity = adapter.zorNotifierEntity();
  if (!mounted) return withdrawOwnAnnouncements(*entity);
  // A child has its place under its parent; a root that is here already would be mirrored twice.
  if (auto const parent = entity->parent(); parent && !parent->zorPathTo(*entity).empty()) {
    throw AttrLogEntityException(entity->fullName() + " is a child, and cannot be mounted");
  }
  if (ledger_.rootNamed(entity->fwkType(), entity->name())) {
    throw NameInUseException(entity->fullName() +
                             " has been mounted on this link already under another id");
  }
  // The host would wait for good for a root that has been received into another entity.
  if (auto const root = mountedRootLike(*entity)) {
    throw NameInUseException(root->fullName() + " had arrived on this link before it was mounted");
  }
  ledger_.rootIs({adapter.id_, entity->fwkType(), entity->name(), entity});
}

} // namespace Zor::NboAttrLog
