// How the mounts and unmounts of roots change the standing of the ids in their trees.
// `docs/architecture.md` has the table of them.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/EntityAdapter.h"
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

bool Ledger::rootMounted(Ptr<Entity> const& root) {
  auto* const type = root->fwkType();
  bool const known = rootOf(root.get());
  if (!link_.isMirror()) return !known;
  if (receives(root.get())) return false;
  bool const tooLate =
      !known &&
      (orphanArrivedLike(*root) || anyRootLike(type, root->name(), [&](Root const& other) {
         if (other.type != type || receives(other.entity.get())) return false;
         return other.entity ? type->zorSameKey(*other.entity, *root) : other.name == root->name();
       }));
  // The owner does not send again what it has sent, and this end cannot ask it to.
  if (tooLate) {
    throw NameInUseException(root->fullName() +
                             " has arrived on this link already: only a new pair of links can "
                             "bring it into this entity");
  }
  receiverIs(root);
  return false;
}

auto Ledger::ownerUnmounted(Entity& root) -> OwnerUnmount {
  OwnerUnmount unmount;
  auto const* const mounted = rootOf(&root);
  if (!mounted) return unmount;
  auto const id = mounted->id;
  unmount.id = id;
  rootDel(id);
  // What the host took out of a tree and kept stays on the link, and goes at an unmount that
  // leaves no root or finds the link more than twice as large as the last such unmount left it:
  // a walk of the link now and then, which costs no more than the link has grown by since.
  bool const collect = roots().empty() || size() > 2 * collectedAt_;
  std::vector<Entity*> visited;
  unmount.leaving = collect ? unreachableFromRoots() : onlyReachableFrom(root, &visited);
  if (collect) collectedAt_ = size() - unmount.leaving.size();
  // The mirror lets go of what it announced in the root, also of what the host has taken off
  // this link meanwhile: an adapter that comes back takes a new id, not one that the mirror is
  // releasing.
  auto const inRootOnly = [&](Entity const& entity) {
    for (auto const* at = entity.zorParent(); at; at = at->zorParent()) {
      if (at == &root) return true;
      if (rootOf(at)) return false;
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
    for (auto const& other : roots()) remaining.push_back(other.entity.get());
    reachable = reachableFrom(std::move(remaining));
  }
  std::vector<EntityId> released;
  if (visited.empty()) {
    forEachLent([&](EntityId const& lentId, Kept const& lent) {
      if (inRootOnly(*lent.entity) || (reachable && !reachable->contains(lent.entity.get())))
        released.push_back(lentId);
    });
  }
  // The root's own tree is all that can be in it.
  for (auto const* entity : visited) {
    if (auto const* lent = lentIdOf(entity); lent && inRootOnly(*entity)) released.push_back(*lent);
  }
  for (auto const& lentId : released) unmount.letGo.push_back(std::move(*unlend(lentId)));
  // It stays on the link if another root leads to it.
  auto const* const adapter = adapters_[id];
  unmount.writesMount =
      adapter && std::ranges::none_of(unmount.leaving, [&](Ptr<StreamAdapter> const& leaving) {
        return leaving.get() == adapter;
      });
  return unmount;
}

std::vector<Ptr<StreamAdapter>> Ledger::mirrorUnmounted(Entity& root) {
  bool const mounted = rootOf(&root);
  if (!receiverDel(root) && !mounted) return {};
  rootLeft(root);
  std::vector<Entity*> visited;
  auto leaving = onlyReachableFrom(root, &visited);
  // What the host has taken off the link in the tree goes with it.
  std::vector<EntityId> lent;
  for (auto const* entity : visited) {
    auto const* id = lentIdOf(entity);
    if (!id) continue;
    for (auto const* at = entity; at; at = at->zorParent()) {
      if (at == &root) lent.push_back(*id);
    }
  }
  for (auto const& id : lent) unmountedWhileLent(id);
  return leaving;
}

bool Ledger::mountReceived(StreamAdapter& adapter, bool mounted) {
  rootDel(adapter.id_);
  auto* const entity = adapter.zorNotifierEntity();
  if (!mounted) return false;
  // A child has its place under its parent; a root that is here already would be mirrored twice.
  if (auto const parent = entity->parent(); parent && !parent->zorPathTo(*entity).empty()) {
    throw AttrLogEntityException(entity->fullName() + " is a child, and cannot be mounted");
  }
  if (rootNamed(entity->fwkType(), entity->name())) {
    throw NameInUseException(entity->fullName() +
                             " has been mounted on this link already under another id");
  }
  // The host would wait for good for a root that has been received into another entity.
  if (auto const root = mountedRootLike(*entity)) {
    throw NameInUseException(root->fullName() + " had arrived on this link before it was mounted");
  }
  rootIs({adapter.id_, entity->fwkType(), entity->name(), Ptr<Entity>(entity)});
  return true;
}

// The owner has taken its tree off the link, with every adapter that it had there, those of the
// entities that this end made and announced included. This end does the same with its own, or it
// would go on writing to ids that the owner no longer knows, and the owner's next mount of the root
// would find those entities bound and replace them.
std::vector<Ptr<StreamAdapter>> Ledger::ownAnnouncementsIn(Entity& root) const {
  auto own = onlyReachableFrom(root);
  std::erase_if(own, [](Ptr<StreamAdapter> const& adapter) {
    return !adapter->zorNotifierEntity() || adapter->announcer() != Announcer::thisEnd;
  });
  return own;
}

Ptr<Entity> Ledger::mountedRootLike(Entity const& announced) const {
  auto const* type = announced.fwkType();
  // One that its host has put an adapter on, which the owner does not know, still awaits it.
  Ptr<Entity> like;
  anyReceiverLike(type, announced.name(), [&](Ptr<Entity> const& root) {
    if (root->fwkType() != type || !type->zorSameKey(*root, announced)) return false;
    auto const adapter = root->zorNboAttrLogSa(link_.out());
    if (!adapter || !adapter->isKnownToPeer()) like = root;
    return like != nullptr;
  });
  return like;
}

std::vector<Ptr<StreamAdapter>> Ledger::unreachableFromRoots() const {
  std::vector<Entity const*> entities;
  for (auto const& root : roots()) entities.push_back(root.entity.get());
  auto const reachable = reachableFrom(std::move(entities));
  auto all = adapters();
  std::erase_if(all, [&](Ptr<StreamAdapter> const& adapter) {
    return reachable.contains(adapter->zorNotifierEntity());
  });
  return all;
}

// Referents may be shared between roots. What goes with one is what it leads to, short of another
// root's tree, less what a reference from outside, on this link, leads to: the walk costs the
// root's own entities and the references to them, not the link.
std::vector<Ptr<StreamAdapter>> Ledger::onlyReachableFrom(Entity& root,
                                                          std::vector<Entity*>* visited) const {
  auto const inAnotherRoot = [&](Entity const& entity) {
    for (auto const* at = &entity; at; at = at->zorParent()) {
      if (at != &root && rootOf(at)) return true;
    }
    return false;
  };
  std::vector<Ptr<StreamAdapter>> leaving;
  if (inAnotherRoot(root)) return leaving;

  Entities goes{&root};
  std::vector<Entity*> order{&root};
  for (std::size_t next = 0; next < order.size(); ++next) {
    order[next]->zorForEachTarget([&](AttributeId, Entity& target, bool owned) {
      if (goes.contains(&target) || (!owned && inAnotherRoot(target))) return;
      goes.insert(&target);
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
    return rootOf(top) || receives(top) || !referencesTo(top).empty();
  };
  Entities staying;
  std::vector<Entity*> kept;
  for (auto* entity : order) {
    if (entity == &root) continue;
    // A referent whose parent stays on the link stays with it: the peer may announce it again
    // under that parent.
    if (auto const* parent = entity->zorParent();
        parent && !goes.contains(parent) && link_.reactorOf(*parent)) {
      staying.insert(entity);
      kept.push_back(entity);
      continue;
    }
    for (auto const& [holder, id] : referencesTo(entity)) {
      if (goes.contains(holder->zorNotifierEntity()) || !anchored(*holder->zorNotifierEntity()))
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
      if (goes.contains(&target) && staying.insert(&target).second) kept.push_back(&target);
    });
  }
  for (auto* entity : order) {
    if (staying.contains(entity)) continue;
    if (auto* const adapter = link_.reactorOf(*entity)) leaving.emplace_back(adapter);
  }
  std::ranges::sort(leaving, {}, [](auto const& adapter) { return adapter->entityId().value(); });
  return leaving;
}

} // namespace Zor::NboAttrLog
