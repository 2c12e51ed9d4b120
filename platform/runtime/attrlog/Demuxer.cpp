// The table of adapters, and the end of a link.

#include "Zor/attrlog/Demuxer.h"

#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/attrlog/EntityAdapter.h"

namespace Zor::NboAttrLog {
namespace {

using enum ReactorFlags::Flag;
using Announcer = StreamAdapter::Announcer;
using Standing = Ledger::Standing;

/// The peer drops what it has of a text that one adapter of an entity began, before the adapter
/// that takes its place writes the text again.
void carryAborts(FlowOut const& left, Ptr<FlowOut> const& to) {
  if (!to) return;
  for (auto const id : left.pendingAbort()) to->pendingAbortIs(id, true);
}

} // namespace

Demuxer::Demuxer(Link::Options const& options)
    : isMirror_(options.role == Link::Role::mirror), bothEndsWrite_(options.mirrorWrites),
      opened_(globalNboAttrLogDemuxerManager().opened_++), in_(make<In>()),
      out_(make<Out>(options.outputCapacity, options.peerName, in_)), ledger_(*this) {
  globalNboAttrLogDemuxerManager().demuxers_.push_back(this);
  in_->demuxer_ = this;
}

StreamAdapter* Demuxer::reactorOf(Entity const& entity) const {
  auto const adapter = entity.zorNboAttrLogSa(out_);
  return adapter && adapter->streamDemuxer() == this ? adapter.get() : nullptr;
}

void Demuxer::stateIs(State state) {
  if (!isOpen() || state >= closed) throwRangeException("a link is closed only by its end");
  state_ = state;
}

ReactorFlags Demuxer::adapterFlags() const {
  ReactorFlags flags = writeEnable | weakReference;
  flags.flagIs(isMirror_ ? readOnlyProxy : readOnlyRemote, !bothEndsWrite_);
  return flags;
}

// Bit 0 makes the id odd, and bit 1 keeps the two ends of a link apart.
void Demuxer::reactorIs(StreamAdapter& adapter) {
  auto back = ledger_.putBack(adapter);
  if (back.replaces) return takeOver(adapter, *back.replaces);
  if (back.staysOff) return;
  if (back.bringsBackDescendants) bringBackDescendants(*adapter.zorNotifierEntity());
  if (!back.writes) return;
  auto& owed = back.owed;
  auto const& left = back.left;
  if (!owed) {
    createFlowOut(&adapter, {}, false, 0);
    if (left) carryAborts(*left, adapter.flowOut_);
    return;
  }
  if (!owed->hasDirtyAttributes()) return;
  owed->attrIdIs(0);
  owed->place_ = schedule_.insert(schedule_.end(), &adapter);
  adapter.flowOut_ = std::move(owed);
  adapter.flags_.flagIs(streaming, false);
}

void Demuxer::switchedOn(StreamAdapter& adapter) {
  if (ledger_.switchedOn(adapter)) adapter.doThis();
}

void Demuxer::changedWhileOff(StreamAdapter const& adapter, AttributeId id) {
  auto* const owed = ledger_.changedWhileOff(adapter);
  if (!owed) return;
  if (id == 0) return owed->oweFrom(adapter.zorLoggedAttrs(), 0);
  owed->dirtyIs(id, true);
}

void Demuxer::rewriteWhenBack(EntityId const& holder, AttributeId id) {
  auto const* lent = ledger_.lent(holder);
  if (!lent || !lent->owed) return;
  auto const isReference = [&](LoggedAttr const& attr) {
    return attr.id == id && attr.kind == AttrKind::reference;
  };
  if (std::ranges::any_of(lent->adapter->zorLoggedAttrs(), isReference))
    lent->owed->dirtyIs(id, true);
}

void Demuxer::takeOver(StreamAdapter& adapter, StreamAdapter& other) {
  Ptr<StreamAdapter> const old = &other;
  // A text that the other adapter has partly written is written anew from its start.
  Ptr<FlowOut> const left = other.flowOut_;
  if (left) left->abortParkedText();
  dropFlowOut(other);
  ledger_.replace(adapter, other);
  // Off its entity too, as the one that comes last: the link no longer knows it.
  detach(other);
  if (!isMirror_ || bothEndsWrite_) createFlowOut(&adapter, {}, false, 0);
  if (left) carryAborts(*left, adapter.flowOut_);
}

void Demuxer::bind(StreamAdapter& adapter, EntityId const& id) {
  if (adapter.isKnownToPeer() && adapter.id_ == id) return;
  Ptr<StreamAdapter> const alive = &adapter;
  Ptr<Entity> entity = adapter.zorNotifierEntity();
  // An entity mirrors one owner at a time.
  if (isMirror_ && entity && !ledger_.gaveOut(id)) checkMirrorsNoOtherLink(*entity, id);
  // The peer names an entity by an id that this end has released, in what it sent before the
  // release arrived, and lets go of the id when it does: the entity keeps the id that it has here,
  // which the peer hears of when this end announces it.
  if (ledger_.bindsNothing(adapter, id)) return;
  if (adapter.demuxer_) adapter.demuxer_->reactorDel(adapter.id_);
  checkAnnouncedId(id, nullptr);
  ledger_.bound(adapter, id, std::move(entity));
}

Ptr<StreamAdapter> Demuxer::reactorDel(EntityId const& id, Release why) {
  auto* const leaving = reactor(id);
  if (!leaving) return nullptr;
  dropFlowOut(*leaving);
  return ledger_.leave(id, why);
}

void Demuxer::withdraw(StreamAdapter& adapter) {
  Ptr<Entity> const entity = adapter.zorNotifierEntity();
  bool const announcedByPeer = adapter.announcer() == Announcer::peer;
  // Where this end writes, what the entity owes leaves with it, and the adapter stays to note what
  // changes while it is off, even if its host lets go of it. One in its own turn may yet drop what
  // it owes, and so owes everything.
  Ptr<FlowOut> owed;
  if (announcedByPeer && entity && !adapter.flags_.has(handlingScheduledFlowOut) &&
      (!isMirror_ || bothEndsWrite_)) {
    owed = adapter.flowOut_ ? adapter.flowOut_
                            : adapter.flowOutIs(out_, {}, false, FlowOut::startBeyondAll);
    adapter.freeResyncState(owed);
    // A reference that the peer has asked for is written once the adapter is back.
    auto const& reported = ledger_.reported();
    for (auto at = reported.lower_bound({adapter.id_, INT32_MIN});
         at != reported.end() && at->first.first == adapter.id_; ++at) {
      owed->dirtyIs(at->first.second, true);
    }
    // One that its host has switched off may have missed a change.
    if (!adapter.hasNotificationActive()) owed->oweFrom(adapter.zorLoggedAttrs(), 0);
  }
  if (auto* const leaving = reactor(adapter.id_)) dropFlowOut(*leaving);
  bool const lent = ledger_.takenOff(adapter, std::move(owed));
  // A move takes the descendants off this link too, and the ids that this end gave them with them.
  // What refers to those here is written again, which announces them anew: the peer's copy may
  // have left the link. A descendant that is still here keeps its own id, and one that the peer
  // announced is lent: the peer still has it by its id.
  Entity::TargetVisitor const note = [&](AttributeId, Entity& target, bool owned) {
    if (!owned || reactorOf(target)) return;
    if (!ledger_.lentIdOf(&target)) ledger_.displaced(target);
    target.zorForEachTarget(note);
  };
  // An entity that the peer announced keeps its id, and the peer its copy and what that holds: a
  // descendant without an adapter here is one that the peer has yet to announce, or one that this
  // end made, which the entity owes.
  bool const writes = !isMirror_ || bothEndsWrite_;
  if (isOpen() && entity && writes && !announcedByPeer) entity->zorForEachTarget(note);
  if (lent) return;
  // The peer would take a member without an id at the end of a walk for one that has gone. The
  // walk is begun again instead, and names the member under its next id.
  auto const parent = entity ? entity->parent() : nullptr;
  if (auto const walker = parent ? reactor(parent->entityId(out_, false, false, false)) : nullptr) {
    auto const& flow = walker->flowOut();
    if (flow && flow->hasResyncState() && flow->attrId() == entity->parentAttrId()) {
      walker->freeResyncState(flow);
    }
  }
  // A root is found again by its mount, and has no references. The mirror lets go of what it
  // announced in the root's tree when the root's id is released, as at an unmount: this end lets go
  // of the same, lent or not, and announces it anew as its own, not under the ids being released.
  if (!isOpen() || !entity) return;
  if (ledger_.rootOf(entity.get())) {
    if (!isMirror_ && bothEndsWrite_) dropPeersAnnouncementsIn(*entity);
    return;
  }
  // A read-only mirror writes no reference, and has none to write again.
  if (writes) ledger_.displaced(*entity);
}

void Demuxer::dropPeersAnnouncementsIn(Entity& root) {
  std::vector<Entity*> visited;
  for (auto const& adapter : onlyReachableFrom(root, &visited)) {
    if (adapter->announcer() == Announcer::peer && adapter->zorNotifierEntity()) displace(*adapter);
  }
  std::vector<EntityId> lent;
  for (auto const* entity : visited) {
    if (auto const* id = ledger_.lentIdOf(entity)) lent.push_back(*id);
  }
  for (auto const& id : lent) {
    if (auto const kept = ledger_.unlend(id); kept && kept->entity)
      ledger_.displaced(*kept->entity);
  }
}

void Demuxer::lendDescendants(Entity& entity, Ptr<Out> const& to) {
  if (!isOpen()) return;
  auto* const there = to ? demuxFor(to->reverseLog()) : nullptr;
  Entity::TargetVisitor const note = [&](AttributeId, Entity& target, bool owned) {
    if (!owned) return;
    auto* const adapter = reactorOf(target);
    if (!adapter) return;
    ledger_.movingAway(*adapter);
    // One that its host had moved here by itself from the link that the entity goes to leaves this
    // one with the entity, and so has no adapter that its host could move back: it comes back
    // there with the entity, as the descendants that left that link with it do.
    if (there && there != this) there->ledger_.goesBackWithAncestor(target);
    target.zorForEachTarget(note);
  };
  entity.zorForEachTarget(note);
}

void Demuxer::bringBackDescendants(Entity const& entity) {
  std::vector<Ptr<Entity>> back;
  entity.zorForEachTarget([&](AttributeId, Entity& target, bool owned) {
    auto const* id = owned ? ledger_.lentIdOf(&target) : nullptr;
    if (id && ledger_.lent(*id)->withAncestor) back.emplace_back(&target);
  });
  for (auto const& child : back) child->zorNboAttrLogSaIs(adapterFlags(), 1, out_, nullptr);
}

void Demuxer::detach(StreamAdapter& adapter) { adapter.StreamAdapter::doRemountSelf(nullptr); }

void Demuxer::displace(StreamAdapter& adapter) {
  Entity::TargetVisitor const note = [&](AttributeId, Entity& entity, bool owned) {
    if (!owned) return;
    ledger_.displaced(entity);
    entity.zorForEachTarget(note);
  };
  note(0, *adapter.zorNotifierEntity(), true);
  adapter.doRemountSelf(nullptr);
}

void Demuxer::forgetLeft(EntityId const& id, Entity const* held) {
  if (Ptr<StreamAdapter> const left = ledger_.leftWhileOff(id, held)) detach(*left);
}

bool Demuxer::removedHere(EntityId const& id, EntityId const& parent, Entity const* held) const {
  if (!bothEndsWrite_) return false;
  // A child that this end announced under this parent and whose host has removed it since, with
  // its release on its way: a new copy in its place would be announced back as this end's own, and
  // undo the removal at the peer. A child that the host took off, moved or switched is still in its
  // place; and where the place is empty because the parent came onto the link after the id was
  // given out, the id is not one of its children's: the peer has carried that child over into a
  // parent of its own that this end has just made.
  if (!held && ledger_.releasedUnder(id, parent)) return true;
  auto const known = ledger_.entry(id);
  if (!known.adapter || known.announcer != Announcer::peer || known.under != parent) return false;
  // A child that has left its parent has none until it dies: an owned child is never put back.
  return known.entity && known.entity != held && !known.entity->parent();
}

void Demuxer::sweptAway(Entity& child) {
  if (!ledger_.awaitsNoMore(child)) return;
  auto* const adapter = reactorOf(child);
  if (adapter && !adapter->isKnownToPeer() && !adapter->flowOut_)
    createFlowOut(adapter, {}, false, 0);
}

// An id that is lent or unfollowed still names what the link keeps for it: the peer may announce a
// lent entity again in its place, but nothing else under that id.
void Demuxer::checkAnnouncedId(EntityId const& id, Entity const* entity) const {
  bool free = id && id != orphanEntityId;
  if (auto const* known = reactor(id)) {
    free = free && entity && known->zorNotifierEntity() == entity;
  } else if (auto const* lent = ledger_.lent(id)) {
    free = free && entity && lent->entity == entity;
  } else {
    free = free && !ledger_.unfollowed(id);
  }
  if (free) return;
  throw AttrLogEntityException(
      format("entity id %llu is not free to be announced", 0ull + id.value()));
}

bool Demuxer::checkEphemeralEntityDeletion(Entity* child, EntityId const& id, bool isMember) const {
  if (!child) return false;
  auto const adapter = child->zorNboAttrLogSa(out_);
  // Another link's peer may have released its original, which says nothing of this one's.
  // An id that this end released names no entity here: the child keeps the id that it has.
  bool const another = adapter && adapter->isKnownToPeer()
                           ? adapter->entityId() != id && !ledger_.released(id)
                           : child->zorMarkedForDeletion() && ledger_.hasDied(*child);
  if (another && isMember) throw NameInUseException(child->fullName() + " is another entity");
  return another;
}

Ptr<FlowIn> Demuxer::flowIn(EntityId const& id) const {
  auto const* adapter = reactor(id);
  return adapter ? adapter->flowIn() : nullptr;
}

Ptr<FlowIn> Demuxer::flowInIs(EntityId const& id) {
  Ptr<StreamAdapter> const adapter = reactor(id);
  auto flow = ValidPtr(adapter)->flowIn();
  if (!flow) ledger_.flowInIs(*adapter, flow = make<FlowIn>());
  return flow;
}

void Demuxer::flowInDel(EntityId const& id) {
  if (auto* adapter = reactor(id)) ledger_.flowInIs(*adapter, nullptr);
}

void Demuxer::throwPeerMayNotWrite(Entity const* entity, char const* roles) const {
  throwInternalException(String8(roles) + "write-update from readonly proxy: " +
                         (entity ? entity->fullName() : "a new entity") +
                         " peerName: " + out_->peerName());
}

void Demuxer::fail(Entity const* entity, AttributeId id) noexcept {
  if (!isOpen()) return;
  auto where = "link to \"" + out_->peerName() + "\"";
  if (entity) where = where + ", " + entity->fullName();
  if (entity && depthOf(id) > Entity::zorDepth) where = where + ", " + entity->attributeString(id);

  auto const wrapped = [&](char const* text) {
    return std::make_exception_ptr(InternalException(where + ": " + text));
  };
  error_ = wrapped("unknown failure");
  try {
    if (auto const cause = std::current_exception()) std::rethrow_exception(cause);
  } catch (Exception& cause) {
    cause.addContext(where);
    error_ = std::current_exception();
  } catch (std::exception const& cause) {
    error_ = wrapped(cause.what());
  } catch (...) {
    // Nothing more can be said of it.
  }
  close();
}

void Demuxer::close() noexcept {
  if (!isOpen()) return;
  Ptr<Demuxer> const alive = this;
  state_ = closed;
  in_->demuxer_ = nullptr;
  std::erase(globalNboAttrLogDemuxerManager().demuxers_, this);
  ledger_.closed([this](StreamAdapter& adapter) { detach(adapter); });
}

void Demuxer::raiseError() const {
  if (error_) std::rethrow_exception(error_);
}

Demuxer::Activity::Activity(Demuxer& demuxer) : demuxer_(&demuxer) {
  demuxer.raiseError();
  if (std::exchange(demuxer.active_, true)) {
    throwInternalException("receive() or output() was called from a handler that the link runs");
  }
}

} // namespace Zor::NboAttrLog
