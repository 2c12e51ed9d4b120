// The table of adapters, and the end of a link.

#include "Zor/attrlog/Demuxer.h"

#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/attrlog/EntityAdapter.h"

namespace Zor::NboAttrLog {
namespace {

using enum ReactorFlags::Flag;
using Announcer = StreamAdapter::Announcer;

void eraseHolder(auto& referents, EntityId const& holder) {
  referents.erase(referents.lower_bound({holder, INT32_MIN}),
                  referents.upper_bound({holder, INT32_MAX}));
}

} // namespace

Demuxer::Demuxer(Link::Options const& options)
    : isMirror_(options.role == Link::Role::mirror), bothEndsWrite_(options.mirrorWrites),
      in_(make<In>()), out_(make<Out>(options.outputCapacity, options.peerName, in_)) {
  globalNboAttrLogDemuxerManager().demuxers_.push_back(this);
  in_->demuxer_ = this;
  // Each block is larger than all before it, so this many hold every id there can be, and a link
  // that lives long does not grow for its ids.
  serials_.reserve(64);
}

StreamAdapter* Demuxer::reactorOf(Entity const& entity) const {
  auto const adapter = entity.zorNboAttrLogSa(out_);
  return adapter && adapter->streamDemuxer() == this ? adapter.get() : nullptr;
}

std::string Demuxer::audit() const {
  auto faults = adapters_.audit();
  auto const fault = [&](String8 const& text) { faults.append(text.view()).append("\n"); };
  if (lentIds_.size() != lent_.size()) fault("the lent ids are not those of the lent entities");
  for (auto const& [id, lent] : lent_) {
    if (reactor(id)) fault(format("lent id %llu is in use", 0ull + id.value()));
    if (auto const by = lentIds_.find(lent.entity.get()); by == lentIds_.end() || by->second != id)
      fault(format("lent id %llu is not found by its entity", 0ull + id.value()));
    if (auto const* other = lent.entity ? reactorOf(*lent.entity) : nullptr)
      fault(format("lent id %llu names an entity that has id %llu", 0ull + id.value(),
                   0ull + other->entityId().value()));
  }
  // What this end keeps for the peer's ids, it keeps only until the peer releases them.
  std::uint64_t const ours = isMirror_ << 1 | 1;
  auto const peers = [&](EntityId const& id) { return id.isOdd() && (id.value() & 3) != ours; };
  for (auto const& [id, lent] : lent_) {
    if (!peers(id)) fault(format("lent id %llu is not the peer's", 0ull + id.value()));
  }
  for (auto const& [id, unfollowed] : unfollowed_) {
    if (reactor(id) || !id.isOdd())
      fault(format("unfollowed id %llu is in use or not the peer's", 0ull + id.value()));
  }
  bool const writes = !isMirror_ || bothEndsWrite_;
  std::size_t references = 0;
  for (auto const& adapter : adapters_.all()) {
    auto const id = adapter->id_.value();
    if (adapter->demuxer_ != this)
      fault(format("the adapter under id %llu is on another link", 0ull + id));
    if (adapter->announcer_ == Announcer::thisEnd && !gaveOut(adapter->id_))
      fault(format("id %llu was not given out by this link", 0ull + id));
    // An id goes out only once the peer knows it, or in the record that announces it.
    if (!adapter->isKnownToPeer() && writes && isOpen() && !adapter->flowOut_)
      fault(format("id %llu is unknown to the peer, and nothing will announce it", 0ull + id));
    if (adapter->held_ && adapter->announcer_ != StreamAdapter::Announcer::peer)
      fault(
          format("the entity of id %llu is held, though the peer did not announce it", 0ull + id));
    for (auto const& [id, referent, place] : adapter->references_) {
      auto const listed = referrers_.find(referent);
      if (listed == referrers_.end() || place >= listed->second.size() ||
          listed->second[place].holder != adapter || listed->second[place].id != id)
        fault(format("the reference %d of id %llu is not listed where it says", id,
                     0ull + adapter->id_.value()));
    }
    references += adapter->references_.size();
    // One that heard every change knows what each of its references leads to.
    auto const* entity = adapter->zorNotifierEntity();
    if (!entity || !adapter->hasNotificationActive()) continue;
    std::pair context{adapter.get(), &faults};
    entity->zorForEachReferent(
        [](void* given, AttributeId id, Entity const& referent) {
          auto const [adapter, faults] = *static_cast<decltype(context)*>(given);
          auto const& known = adapter->references_;
          auto const note = std::ranges::find(known, id, &StreamAdapter::Reference::id);
          if (note == known.end() || note->referent != &referent)
            faults->append(format("the link does not know where reference %d of id %llu leads\n",
                                  id, 0ull + adapter->entityId().value())
                               .view());
        },
        &context);
  }
  std::size_t listed = 0;
  for (auto const& [referent, list] : referrers_) listed += list.size();
  if (listed != references) fault("the lists of references and the adapters' notes differ");
  return faults;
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
  // An entity has one id on a link: an adapter that its host brings here, while another serves the
  // entity, takes that one's place, and with it what the peer knows.
  if (auto* const entity = adapter.zorNotifierEntity()) {
    if (auto* const other = reactorOf(*entity); other && other != &adapter) {
      return takeOver(adapter, *other);
    }
  }
  // What the peer announced is the peer's to name, for as long as it has not released it.
  Ptr<FlowOut> owed;
  Ptr<FlowOut> left; // what another adapter of the entity owed
  if (auto const lent = lentIds_.find(adapter.zorNotifierEntity()); lent != lentIds_.end()) {
    auto const id = lent->second;
    auto const known = unlend(id);
    bind(adapter, id);
    adapter.announcedUnder_ = known->under;
    adapter.flowIn_ = known->flowIn;
    // The peer knows the rest, if the adapter that comes back heard every change meanwhile.
    (known->adapter == &adapter ? owed : left) = known->owed;
  } else {
    EntityId id;
    do {
      id = newId();
    } while (reactor(id));
    enter(adapter, id);
  }
  // Until the peer has been told of the entity, what changes is owed instead of written, and the
  // flow-out's turn announces it first. Most callers announce it at once; a host that puts an
  // adapter back on a link, or moves it to another, does not. Either way the entity may have
  // changed while it was off the link, so it owes everything; an entity that the peer announced,
  // only what changed.
  if (isMirror_ && !bothEndsWrite_) return;
  if (!owed) {
    createFlowOut(&adapter, {}, false, 0);
    // The peer drops a text that the other adapter began before it takes one from this.
    if (left && adapter.flowOut_) {
      for (auto const id : left->pendingAbort()) adapter.flowOut_->pendingAbortIs(id, true);
    }
    return;
  }
  if (!owed->hasDirtyAttributes()) return;
  owed->attrIdIs(0);
  owed->place_ = schedule_.insert(schedule_.end(), &adapter);
  adapter.flowOut_ = std::move(owed);
  adapter.flags_.flagIs(streaming, false);
}

void Demuxer::changedWhileOff(StreamAdapter const& adapter, AttributeId id) {
  auto const lent = lent_.find(adapter.id_);
  if (lent == lent_.end() || lent->second.adapter != &adapter || !lent->second.owed) return;
  if (id == 0) return lent->second.owed->oweFrom(adapter.zorLoggedAttrs(), 0);
  lent->second.owed->dirtyIs(id, true);
}

void Demuxer::rewriteWhenBack(EntityId const& holder, AttributeId id) {
  auto const lent = lent_.find(holder);
  if (lent == lent_.end() || !lent->second.owed) return;
  auto const isReference = [&](LoggedAttr const& attr) {
    return attr.id == id && attr.kind == AttrKind::reference;
  };
  if (std::ranges::any_of(lent->second.adapter->zorLoggedAttrs(), isReference))
    lent->second.owed->dirtyIs(id, true);
}

void Demuxer::takeOver(StreamAdapter& adapter, StreamAdapter& other) {
  Ptr<StreamAdapter> const old = &other;
  dropFlowOut(other);
  adapter.id_ = other.id_;
  adapter.demuxer_ = this;
  adapter.flags_.flagIs(streaming, true);
  adapter.announcer_ = std::exchange(other.announcer_, Announcer::nobody);
  adapter.announcedUnder_ = std::exchange(other.announcedUnder_, {});
  adapter.flowIn_ = std::move(other.flowIn_);
  adapter.held_ = std::move(other.held_);
  adapters_.replace(adapter.id_, &adapter);
  forgetReferences(other);
  noteReferences(adapter);
  other.flags_.flagIs(streaming, false);
  other.demuxer_ = nullptr;
  // Off its entity too, as the one that comes last: the link no longer knows it.
  detach(other);
  if (!isMirror_ || bothEndsWrite_) createFlowOut(&adapter, {}, false, 0);
}

// A block that a link takes follows its last one where no other link has taken one since, so that
// the ids of a tree are contiguous as long as the links take turns.
EntityId Demuxer::newId() {
  auto& last = globalNboAttrLogDemuxerManager().lastSerial_;
  if (serials_.empty() || nextSerial_ == serials_.back().second) {
    std::uint64_t size = 64;
    for (auto const& [first, end] : serials_) size += end - first;
    if (serials_.empty() || serials_.back().second != last + 1) {
      serials_.emplace_back(last + 1, last + 1);
      nextSerial_ = last + 1;
    }
    serials_.back().second += size;
    last += size;
  }
  return EntityId::of(nextSerial_++ << 2 | isMirror_ << 1 | 1);
}

bool Demuxer::gaveOut(EntityId const& id) const {
  std::uint64_t const ours = isMirror_ << 1 | 1;
  auto const serial = id.value() >> 2;
  if ((id.value() & 3) != ours || serial >= nextSerial_) return false;
  return std::ranges::any_of(
      serials_, [&](auto const& block) { return block.first <= serial && serial < block.second; });
}

void Demuxer::peerAnnounced(EntityId const& id) {
  std::uint64_t const peers = !isMirror_ << 1 | 1;
  if ((id.value() & 3) == peers) highestPeersId_ = std::max(highestPeersId_, id.value());
}

bool Demuxer::peerMayNotKnow(EntityId const& id) const {
  std::uint64_t const ours = isMirror_ << 1 | 1;
  auto const* known = reactor(id);
  if (!id.isOdd() || id.value() >> 2 == 0) return false;
  // The peer cannot have lost an entity that it announced and has not released, nor one that it
  // never announced. The link keeps no list of what the peer released, only the highest id that
  // the peer announced: an id above it is one that the peer never announced here.
  if ((id.value() & 3) != ours) {
    return !known && !lent_.contains(id) && !unfollowed_.contains(id) &&
           id.value() <= highestPeersId_;
  }
  // Nor one of another link's, whose report of it would make this end announce an entity anew.
  return gaveOut(id) && (!known || known->announcer_ == Announcer::thisEnd);
}

void Demuxer::bind(StreamAdapter& adapter, EntityId const& id) {
  if (adapter.isKnownToPeer() && adapter.id_ == id) return;
  Ptr<StreamAdapter> const alive = &adapter;
  Ptr<Entity> entity = adapter.zorNotifierEntity();
  // An entity mirrors one owner at a time.
  if (isMirror_ && entity && !gaveOut(id)) checkMirrorsNoOtherLink(*entity, id);
  if (adapter.demuxer_) adapter.demuxer_->reactorDel(adapter.id_);
  checkAnnouncedId(id, nullptr);
  enter(adapter, id);
  // An id that this link gave out names an entity that this end announced, also where the peer
  // names it in an announcement that crossed this end's release of it: the peer lets go of the id
  // when the release arrives, so this end holds nothing for it.
  if (gaveOut(id)) {
    adapter.announcer_ = Announcer::thisEnd;
    return;
  }
  peerAnnounced(id);
  adapter.announcer_ = Announcer::peer;
  adapter.held_ = std::move(entity);
}

void Demuxer::enter(StreamAdapter& adapter, EntityId const& id) {
  adapter.id_ = id;
  adapters_.insert(id, &adapter);
  adapter.demuxer_ = this;
  adapter.flags_.flagIs(streaming, true);
  noteReferences(adapter);
}

Ptr<StreamAdapter> Demuxer::reactorDel(EntityId const& id, Release why) {
  Ptr<StreamAdapter> adapter = reactor(id);
  if (!adapter) return nullptr;
  if (adapter->announcer_ == Announcer::thisEnd && isOpen()) releases_.emplace_back(id, why);
  eraseHolder(toReport_, id);
  eraseHolder(reported_, id);
  eraseHolder(peersReferences_, id);
  dropFlowOut(*adapter);
  forgetReferences(*adapter);
  adapters_.remove(id);

  adapter->flags_.flagIs(streaming, false);
  adapter->demuxer_ = nullptr;
  adapter->flowIn_ = nullptr;
  adapter->announcer_ = Announcer::nobody;
  adapter->announcedUnder_ = {};
  // Last, since this may be the end of the entity, and its handlers may do anything.
  adapter->held_ = nullptr;
  return adapter;
}

void Demuxer::withdraw(StreamAdapter& adapter) {
  Ptr<Entity> const entity = adapter.zorNotifierEntity();
  bool const announcedByPeer = adapter.announcer_ == Announcer::peer;
  auto const under = adapter.announcedUnder_;
  // Where this end writes, what the entity owes leaves with it, and the adapter stays to note what
  // changes while it is off, even if its host lets go of it. One in its own turn may yet drop what
  // it owes, and so owes everything.
  Ptr<FlowOut> owed;
  UnknownReferents asks;
  if (announcedByPeer && entity && !adapter.flags_.has(handlingScheduledFlowOut) &&
      (!isMirror_ || bothEndsWrite_)) {
    owed = adapter.flowOut_ ? adapter.flowOut_
                            : adapter.flowOutIs(out_, {}, false, FlowOut::startBeyondAll);
    adapter.freeResyncState(owed);
    // A reference that the peer has asked for is written once the adapter is back, and one that
    // this end is to ask for is still asked for: the peer knows the holder by its id.
    for (auto at = reported_.lower_bound({adapter.id_, INT32_MIN});
         at != reported_.end() && at->first.first == adapter.id_; ++at) {
      owed->dirtyIs(at->first.second, true);
    }
    asks.insert(toReport_.lower_bound({adapter.id_, INT32_MIN}),
                toReport_.upper_bound({adapter.id_, INT32_MAX}));
    // One that its host has switched off may have missed a change.
    if (!adapter.hasNotificationActive()) owed->oweFrom(adapter.zorLoggedAttrs(), 0);
  }
  auto const flowIn = adapter.flowIn_;
  reactorDel(adapter.id_);
  // A move takes the descendants off this link too, and the ids that this end gave them with them.
  // What refers to those here is written again, which announces them anew: the peer's copy may
  // have left the link. A descendant that is still here keeps its own id, and one that the peer
  // announced is lent: the peer still has it by its id.
  Entity::TargetVisitor const note = [&](AttributeId, Entity& target, bool owned) {
    if (!owned || reactorOf(target)) return;
    if (!lentIds_.contains(&target)) displaced_.insert(&target);
    target.zorForEachTarget(note);
  };
  // An entity that the peer announced keeps its id, and the peer its copy and what that holds: a
  // descendant without an adapter here is one that the peer has yet to announce, or one that this
  // end made, which the entity owes.
  bool const writes = !isMirror_ || bothEndsWrite_;
  if (isOpen() && entity && writes && !announcedByPeer) entity->zorForEachTarget(note);
  // The peer still names the entity by its id, and its adapter takes that id again, and with it
  // the text that is partly here: the rest of it would pass for a whole one.
  if (announcedByPeer && isOpen() && entity) {
    lend(adapter.id_, {entity, under, flowIn, owed, owed ? &adapter : nullptr});
    toReport_.merge(asks);
    return;
  }
  // The peer would take a member without an id at the end of a walk for one that has gone. The
  // walk is begun again instead, and names the member under its next id.
  auto const parent = entity ? entity->parent() : nullptr;
  if (auto const walker = parent ? reactor(parent->entityId(out_, false, false, false)) : nullptr) {
    auto const& flow = walker->flowOut();
    if (flow && flow->hasResyncState() && flow->attrId() == entity->parentAttrId()) {
      walker->freeResyncState(flow);
    }
  }
  // A root is found again by its mount, and has no references.
  if (!isOpen() || !entity || std::ranges::count(roots_, entity, &Root::entity) > 0) return;
  displaced_.insert(entity.get());
}

void Demuxer::lendDescendants(Entity& entity) {
  if (!isOpen()) return;
  Entity::TargetVisitor const note = [&](AttributeId, Entity& target, bool owned) {
    if (!owned) return;
    auto* const adapter = reactorOf(target);
    if (!adapter) return;
    if (adapter->announcer_ == Announcer::peer)
      lend(adapter->id_, {&target, adapter->announcedUnder_, adapter->flowIn_});
    target.zorForEachTarget(note);
  };
  entity.zorForEachTarget(note);
}

void Demuxer::lend(EntityId const& id, Lent lent) {
  unlend(id);
  lentIds_[lent.entity.get()] = id;
  lent_.emplace(id, std::move(lent));
}

auto Demuxer::unlend(EntityId const& id) -> std::optional<Lent> {
  auto found = lent_.extract(id);
  if (!found) return std::nullopt;
  lentIds_.erase(found.mapped().entity.get());
  return std::move(found.mapped());
}

void Demuxer::detach(StreamAdapter& adapter) { adapter.StreamAdapter::doRemountSelf(nullptr); }

void Demuxer::displace(StreamAdapter& adapter) {
  Entity::TargetVisitor const note = [&](AttributeId, Entity& entity, bool owned) {
    if (!owned) return;
    displaced_.insert(&entity);
    entity.zorForEachTarget(note);
  };
  note(0, *adapter.zorNotifierEntity(), true);
  adapter.doRemountSelf(nullptr);
}

void Demuxer::forgetLeft(EntityId const& id, Entity const* held) {
  auto* const known = reactor(id);
  if (!known || known->announcer_ != Announcer::thisEnd) return;
  auto const* entity = known->zorNotifierEntity();
  // One whose parent is on the link is where the peer will hear of it.
  if (!entity || entity == held) return;
  if (auto const parent = entity->parent(); parent && reactorOf(*parent)) return;
  if (std::ranges::count(roots_, entity, [](Root const& root) { return root.entity.get(); }) > 0 ||
      std::ranges::count(receivers_, entity, &Ptr<Entity>::get) > 0)
    return;
  // The peer keeps the id, for the child that it has there, so it is not released.
  Ptr<StreamAdapter> const alive = known;
  known->announcer_ = Announcer::nobody;
  detach(*known);
}

void Demuxer::checkAnnouncedId(EntityId const& id, Entity const* entity) const {
  auto const* known = reactor(id);
  if (id && id != orphanEntityId && (!known || (entity && known->zorNotifierEntity() == entity)))
    return;
  throw AttrLogEntityException(
      format("entity id %llu is not free to be announced", 0ull + id.value()));
}

bool Demuxer::checkEphemeralEntityDeletion(Entity* child, EntityId const& id, bool isMember) const {
  if (!child) return false;
  auto const adapter = child->zorNboAttrLogSa(out_);
  // Another link's peer may have released its original, which says nothing of this one's.
  bool const another = adapter && adapter->isKnownToPeer()
                           ? adapter->entityId() != id
                           : child->zorMarkedForDeletion() && dead_.contains(child);
  if (another && isMember) throw NameInUseException(child->fullName() + " is another entity");
  return another;
}

Ptr<FlowIn> Demuxer::flowIn(EntityId const& id) const {
  auto const* adapter = reactor(id);
  return adapter ? adapter->flowIn_ : nullptr;
}

Ptr<FlowIn> Demuxer::flowInIs(EntityId const& id) {
  auto& flow = ValidPtr(Ptr<StreamAdapter>(reactor(id)))->flowIn_;
  if (!flow) flow = make<FlowIn>();
  return flow;
}

void Demuxer::flowInDel(EntityId const& id) {
  if (auto* adapter = reactor(id)) adapter->flowIn_ = nullptr;
}

void Demuxer::throwPeerMayNotWrite(Entity const* entity) const {
  throwInternalException(
      "write-update from readonly proxy: " + (entity ? entity->fullName() : "a new entity") +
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

  // No entity goes, and so no handler runs, before every adapter has.
  std::vector<Ptr<Entity>> entities;
  for (auto& adapter : reactor()) {
    entities.emplace_back(adapter->zorNotifierEntity());
    detach(*std::exchange(adapter, nullptr));
  }
  releases_.clear();
  displaced_.clear();
  referrers_.clear();
  dead_.clear();
  unfollowed_.clear();
  lent_.clear();
  lentIds_.clear();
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
