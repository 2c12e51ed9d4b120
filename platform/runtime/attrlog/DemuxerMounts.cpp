// The roots of a link.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/attrlog/EntityAdapter.h"
#include "Zor/attrlog/InboundRecord.h"
#include "Zor/types/ZorType.h"

namespace Zor::NboAttrLog {
void Demuxer::mount(Ptr<Entity> const& root) {
  raiseError();
  auto* const type = ValidPtr(root)->fwkType();
  if (!root->zorHasAttrLogInterface()) throw RangeException(root->fullName() + " cannot be logged");
  if (!ledger_.rootMounted(root)) return;
  Ptr<Demuxer> const alive = this;
  try {
    auto const id = publish(*root);
    ledger_.rootIs({id, type, root->name(), root});
  } catch (...) {
    fail(root.get(), 0);
    raiseError();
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

  if (isMirror_) {
    std::vector<Ptr<Entity>> left;
    for (auto const& adapter : ledger_.mirrorUnmounted(*root)) {
      // Taking a copy's adapter off may have let go of its children.
      auto* const entity = adapter->zorNotifierEntity();
      if (!entity) continue;
      left.emplace_back(entity);
      ledger_.unfollowedAtUnmount(*adapter);
      detach(*adapter);
    }
  } else {
    auto unmount = ledger_.ownerUnmounted(*root);
    std::vector<Ptr<Entity>> withdrawn;
    for (auto const& adapter : unmount.leaving) {
      withdrawn.emplace_back(adapter->zorNotifierEntity());
      detach(*adapter);
    }
    // What was kept for the lent ids may hold the last reference to an entity.
    unmount.letGo.clear();
    if (unmount.writesMount) writeRecord(out_, {unmount.id, mountAttrId}, false);
  }
}

void Demuxer::withdrawOwnAnnouncements(Entity& root) {
  std::vector<Ptr<Entity>> withdrawn;
  for (auto const& adapter : ledger_.ownAnnouncementsIn(root)) {
    withdrawn.emplace_back(adapter->zorNotifierEntity());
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
  auto const to = ledger_.unfollowedChild(parent, found ? *found : *lent, id, type, child, childId);
  if (!to.inPlace) return;
  auto const adapter = to.inPlace->zorNboAttrLogSaIs(adapterFlags(), 1, out_, nullptr);
  adapter->doEntityIdIs(childId, this, true);
  ledger_.placed(*adapter, parent);
}

void Demuxer::receiveMount(StreamAdapter& adapter) {
  if (!isMirror_) throw AttrLogRecordException("only the owner mounts roots: both ends are owners");
  if (ledger_.mountReceived(adapter, in_->nextbool())) return;
  Ptr<Entity> const entity = adapter.zorNotifierEntity();
  withdrawOwnAnnouncements(*entity);
}

} // namespace Zor::NboAttrLog
