// How an entity gets its adapter on a link, and how the peer comes to know it.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/EntityAdapter.h"
#include "Zor/entity/Dir.h"
#include "Zor/types/ZorType.h"

namespace Zor {
namespace {

using namespace NboAttrLog;
using Adapter = Entity::ZorNboAttrLogSa;
using Flag = ReactorFlags::Flag;

Adapter* adapterOf(Entity::NotifieeConst const& reactor) {
  auto* const owner = reactor.zorRawReactor();
  return owner && owner->isStreamAdapter() ? static_cast<Adapter*>(owner) : nullptr;
}

bool servesMsgChannel(Adapter const& adapter) {
  auto const& out = adapter.nboAttrLogOut();
  return out && out->reverseLog() && out->reverseLog()->isMsgChannel();
}

Ptr<Adapter> knownAdapter(Entity& entity, Ptr<Out const> const& out) {
  auto adapter = entity.zorNboAttrLogSa(out);
  return adapter && adapter->isKnownToPeer() ? adapter : nullptr;
}

/// The parent, if it holds the entity in an attribute that is logged.
Ptr<Entity> loggedParent(Entity& entity) {
  auto parent = entity.parent();
  return parent && !dynamicCast<Dir>(parent) && !parent->zorPathTo(entity).empty() ? parent
                                                                                   : nullptr;
}

bool hasKnownAncestor(Entity& entity, Ptr<Out const> const& out) {
  auto const parent = loggedParent(entity);
  return parent && (knownAdapter(*parent, out) || hasKnownAncestor(*parent, out));
}

void announceThroughParent(Entity& entity, Ptr<Out> const& out) {
  auto const parent = entity.parent();
  parent->entityId(out, false, true, true);
  if (knownAdapter(*parent, out)->zor_bitSet().has(Flag::writeHold | Flag::mute)) {
    throw EntityIdUnavailableException("the parent of " + entity.fullName() + " may not write");
  }
  // Without introspection there are no descriptors, but the name is all that is needed.
  auto attr = entity.parentAttr();
  auto const id = entity.parentAttrId();
  if (!attr) attr = make<ZorAttr>(parent->attributeString(id), entity.fwkType(), 0, id);
  parent->fwkType()->childAttrLogIs(attr, &entity, out);
}

} // namespace

void NboAttrLog::Demuxer::announce(StreamAdapter& adapter) {
  Ptr<Entity> const entity = adapter.zorNotifierEntity();
  if (!entity || adapter.isKnownToPeer()) return;
  if (auto const* root = isMirror_ ? nullptr : ledger_.rootOf(entity.get())) {
    auto mounted = *root;
    mounted.id = publish(*entity);
    return ledger_.rootIs(std::move(mounted));
  }
  entity->entityId(out_, false, true, true);
}

Ptr<Adapter> Entity::zorNboAttrLogSa(Ptr<Out const> const& out) const {
  return const_cast<Entity*>(this)->zorNboAttrLogSa(out);
}

Ptr<Adapter> Entity::zorNboAttrLogSa(Ptr<Out const> const& out) {
  // An adapter on the link watches the entity whether its host has it switched on or off.
  if (out) {
    for (auto* watcher = weakWatchers_; watcher; watcher = watcher->nextWeak_) {
      if (!watcher->isStreamAdapter()) continue;
      auto* const adapter = static_cast<StreamAdapter*>(watcher);
      if (adapter->nboAttrLogOut() == out && adapter->streamDemuxer())
        return static_cast<Adapter*>(adapter);
    }
  }
  for (auto* reactor = reactors_.head(); reactor; reactor = reactors_.next(reactor)) {
    auto* const adapter = adapterOf(*reactor);
    if (!adapter) continue;
    if (adapter->nboAttrLogOut() == out) return adapter;
    if (!out) {
      if (servesMsgChannel(*adapter) && adapter->hasUnifiedEntityId()) return adapter;
      continue;
    }
    // An adapter that is switched off is not on the list, but may share its id with one that is.
    auto const* demuxer = demuxFor(out->reverseLog());
    if (!demuxer) break;
    auto* const twin =
        adapter->entityId().isOdd() ? demuxer->reactor(adapter->entityId()) : nullptr;
    if (twin && twin->zorNotifierEntity() == this) return static_cast<Adapter*>(twin);
  }
  return nullptr;
}

void Entity::zorForEachStreamAdapter(StreamAdapterVisitor f, void* context) const {
  for (auto* watcher = weakWatchers_; watcher; watcher = watcher->nextWeak_) {
    if (watcher->isStreamAdapter()) f(context, *static_cast<StreamAdapter*>(watcher));
  }
  for (auto* reactor = reactors_.head(); reactor; reactor = reactors_.next(reactor)) {
    if (auto* const adapter = adapterOf(*reactor)) f(context, *adapter);
  }
}

Ptr<Adapter> Entity::zorNboAttrLogSaForMsgChannel(Ptr<Adapter> const& given) const {
  auto const* entry = ValidPtr(given)->msgChannel();
  for (auto* reactor = reactors_.head(); reactor; reactor = reactors_.next(reactor)) {
    auto* const other = adapterOf(*reactor);
    if (!other || other == given.get() || !other->entityId().isOdd() || !servesMsgChannel(*other))
      continue;
    if (other->msgChannel() == entry || (!entry && other->hasUnifiedEntityId())) return other;
  }
  return nullptr;
}

ValidPtr<Adapter> Entity::zorNboAttrLogSaIs(ReactorFlags flags, unsigned int number,
                                            Ptr<Out> const& out, PtrInterface* msgChannelEntry) {
  auto adapter = zorNboAttrLogSa(ValidPtr(out));
  if (adapter && adapter->zorModelType() == fwkType()) {
    auto word = adapter->zor_bitSet();
    word.notificationFlagsIs(flags);
    adapter->zor_bitSetIs(word);
    adapter->doAssignEntityId();
    return adapter;
  }
  if (adapter) zorNboAttrLogSaDel(out);
  adapter = fwkType()->zorNewAdapter(flags, *this, number, out, msgChannelEntry);
  adapter->doAssignEntityId();
  adapter->zorRunTransactionStep();
  return adapter;
}

Ptr<Adapter> Entity::zorNboAttrLogSaDel(Ptr<Out const> const& out) {
  auto* const demuxer = demuxFor(ValidPtr(out)->reverseLog());
  auto adapter = demuxer ? zorNboAttrLogSa(out) : nullptr;
  if (adapter) demuxer->withdraw(*adapter);
  return adapter;
}

EntityId Entity::entityId(Ptr<Out const> const& out, bool asOrphan, bool announce, bool required) {
  if (auto const adapter = knownAdapter(*this, out)) return adapter->entityId();

  auto const* demuxer = out ? demuxFor(out->reverseLog()) : nullptr;
  // What the mirror keeps unfollowed in a copy that its host has unmounted is the owner's still,
  // under the owner's id: announced here, it would be a stray entity of the mirror's at the owner.
  if (auto const* unfollowed = demuxer ? demuxer->ledger().unfollowedIdOf(this) : nullptr)
    return *unfollowed;
  // Nor does the mirror announce a copy that waits for the owner to announce its entity anew, in a
  // root that is on the link.
  if (announce && demuxer && zorHasAttrLogInterface() &&
      !demuxer->ledger().awaitsOwnerOnLink(*this)) {
    if (!asOrphan && hasKnownAncestor(*this, out)) {
      announceThroughParent(*this, demuxer->out());
    } else {
      zorNboAttrLogSaIs(demuxer->adapterFlags(), 1, demuxer->out(), nullptr)->doSerializeOrphan();
    }
    if (auto const adapter = knownAdapter(*this, out)) return adapter->entityId();
  }
  if (required) throw EntityIdUnavailableException("the peer does not know " + fullName());
  return {};
}

void Adapter::doSerializeOrphan() {
  doAssignEntityId();
  if (!demuxer_ || !zorEntity()) throwInternalException("the adapter has no link or no entity");
  // The peer makes a copy anew, or finds the root that it has mounted, and the children that it
  // knows belong to its old copy or to none: they are announced anew with this one.
  std::vector<Ptr<Adapter>> known;
  zorEntity()->zorForEachTarget([&](AttributeId, Entity& target, bool owned) {
    if (auto adapter = owned ? knownAdapter(target, out_) : nullptr) known.push_back(adapter);
  });
  for (auto const& adapter : known) {
    if (demuxer_) demuxer_->displace(*adapter);
  }
  if (!demuxer_) throwInternalException("the link has been closed");
  demuxer_->sendReleases();
  zorWriteArgs([this] {
    out_->nextHeaderIs({orphanEntityId, orphanAttrId});
    out_ << Out::transactOpen;
    out_->currentPayloadSectionIs(Out::typeNamesSection);
    for (auto* type = zorModelType(); type != Entity::_fwkType(); type = type->baseType()) {
      out_ << TypeId{type->fullName()};
    }
    out_->currentPayloadSectionIs(Out::keySection);
  });
  out_->currentPayloadSectionIs(Out::entityIdSection);
  out_ << id_ << Out::transactClose;
  demuxer_->placed(*this, std::nullopt);
  doThis();
}

void Adapter::zorOnInit() {
  doAssignEntityId();
  doThis();
}

ReactorFlags Adapter::zorChildFlags() const {
  return flags_.value() & Zor_BitSet::notificationBitMask().value() &
         ~(Flag::inbound | Flag::resyncMark | Flag::hostOwn | Flag::hostShared | Flag::mute);
}

Ptr<Adapter> Adapter::zorChildAdapterIs(AttributeId id, Zor_BitSet flags, Entity& child,
                                        unsigned int number, PtrInterface* msgChannelEntry) {
  if (!demuxer_) throwInternalException("the parent's adapter is on no link");
  if (auto const old = knownAdapter(child, out_);
      old && demuxer_->ledger().announcesChildAnew(*this, *old)) {
    demuxer_->displace(*old);
    if (!demuxer_) throwInternalException("the link has been closed");
  }

  Ptr<Adapter> adapter = child.zorNboAttrLogSaIs(flags, number, out_, msgChannelEntry);
  bool const isNew = !adapter->isKnownToPeer();
  // The peer removes a member that a walk leaves out.
  bool const inWalk = zorInOwnTurn() && flowOut_->isDirty(id);
  if (isNew) {
    // The peer must hear of a predecessor's release before it finds the child in its place.
    demuxer_->sendReleases();
    adapter->zorOnInit();
  } else if (adapter->flags_.has(Flag::noReannounce) && !inWalk) {
    return adapter;
  }

  adapter->zorWriteArgs([this, id] {
    out_->nextHeaderIs({.entityId = id_, .attrId = id, .kindCode = childAnnouncementCode});
    out_ << Out::transactOpen;
  });
  out_ << adapter->id_ << Out::transactClose;
  demuxer_->placed(*adapter, id_);
  return adapter;
}

Ptr<Adapter> Adapter::zorChildAdapterDel(Entity* child) {
  auto adapter = child && out_ ? child->zorNboAttrLogSa(out_) : nullptr;
  if (adapter) adapter->doRemountSelf(nullptr);
  return adapter;
}

void Adapter::zorLendDescendants(Ptr<Out> const& out) {
  auto* const entity = zorNotifierEntity();
  if (out && out != out_ && demuxer_ && entity) demuxer_->lendDescendants(*entity, out);
}

bool Adapter::zorAnnounceChild(AttributeId id, Entity& child) {
  // A copy that waits for the owner to announce its entity anew is named by the id that the owner
  // withdrew: the owner keeps its entity in that place, under the id that it has there.
  if (auto const* withdrawn = demuxer_ && !knownAdapter(child, out_)
                                  ? demuxer_->ledger().withdrawnIdOf(child)
                                  : nullptr) {
    auto const named = *withdrawn;
    // Its adapter, if its host has put one back, is pending: it writes the arguments. Else one on
    // no link does, and leaves the copy again.
    Ptr<Adapter> writer = child.zorNboAttrLogSa(out_);
    bool const borrowed = !writer;
    if (borrowed) writer = child.fwkType()->zorNewAdapter(zorChildFlags(), child, 1, out_, nullptr);
    auto const name = [&] {
      writer->zorWriteArgs([&] {
        out_->nextHeaderIs({.entityId = id_, .attrId = id, .kindCode = childAnnouncementCode});
        out_ << Out::transactOpen;
      });
      out_ << named << Out::transactClose;
    };
    bool const written = zorTryToWrite(std::cref(name));
    if (borrowed) writer->notifierIs(nullptr);
    return written;
  }
  Ptr<Adapter> adapter;
  auto const announce = [&] {
    adapter = zorChildAdapterIs(id, zorChildFlags(), child, 1, msgChannel());
  };
  if (!zorTryToWrite(std::cref(announce))) return false;
  doFixChildFlags(adapter);
  if (syncMode() == syncModeContinuous || zorInOwnTurn()) adapter->doThis();
  return true;
}

void Adapter::zorBindChild(Entity* child) {
  if (!child) return;
  auto const& in = out_->reverseLog();
  auto const id = in->nextEntityId();
  // A child whose adapter the host has taken off stays off the link until the host puts it back,
  // and in its place.
  if (demuxer_->ledger().childAnnounced(id, *child).staysOff) {
    if (auto const kept = child->zorNboAttrLogSa(out_)) kept->resyncMarkIs(false);
    return child->zorMarkedForDeletionIs(false);
  }
  // So does one that it had off when the peer withdrew its id, and that the peer announces anew.
  if (demuxer_->lentAnew(id, *child, id_)) return child->zorMarkedForDeletionIs(false);
  Ptr<Adapter> const adapter = child->zorNboAttrLogSaIs(zorChildFlags(), 1, out_, msgChannel());
  adapter->doEntityIdIs(id, demuxer_, true);
  demuxer_->childBound(*adapter, id, id_);
  adapter->resyncMarkIs(false);
  child->zorMarkedForDeletionIs(false);
  // A peer with even ids expects to find the parent's in the place of the child's.
  if (!id_.isOdd()) in->overwriteLastRead(std::as_bytes(std::span(&id_, 1)));
}

} // namespace Zor
