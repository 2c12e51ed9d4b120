// What a link knows of each id, and the check that it holds together.

#include "Zor/attrlog/Ledger.h"

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/types/ZorType.h"

namespace Zor::NboAttrLog {
namespace {

using enum ReactorFlags::Flag;

void eraseHolder(auto& referents, EntityId const& holder) {
  referents.erase(referents.lower_bound({holder, INT32_MIN}),
                  referents.upper_bound({holder, INT32_MAX}));
}

/// Whether the reference in that attribute of the holder leads to the entity now.
bool leadsTo(Entity const* holder, AttributeId id, Entity const* entity) {
  std::tuple context{id, entity, false};
  if (holder) {
    holder->zorForEachReferent(
        [](void* given, AttributeId at, Entity const& referent) {
          auto& [id, entity, leads] = *static_cast<decltype(context)*>(given);
          leads = leads || (at == id && &referent == entity);
        },
        &context);
  }
  return std::get<2>(context);
}

} // namespace

Ledger::Ledger(Demuxer& link) : link_(link) {
  // Each block is larger than all before it, so this many hold every id there can be, and a link
  // that lives long does not grow for its ids.
  serials_.reserve(64);
}

auto Ledger::entry(EntityId const& id) const -> Entry {
  if (auto* const adapter = adapters_[id]) {
    return {adapter->isKnownToPeer() ? Standing::known : Standing::pending,
            adapter->announcer_,
            adapter->zorNotifierEntity(),
            adapter->held_ != nullptr,
            adapter->announcedUnder_,
            adapter};
  }
  auto const kept = kept_.find(id);
  if (kept == kept_.end()) return {};
  auto const& found = kept->second;
  return {found.standing, Announcer::peer, found.entity.get(), found.standing == Standing::lent,
          found.under,    nullptr};
}

bool Ledger::isPeers(EntityId const& id) const {
  std::uint64_t const peers = !link_.isMirror() << 1 | 1;
  return (id.value() & 3) == peers;
}

// Bit 0 makes the id odd, and bit 1 keeps the two ends of a link apart. A block that a link takes
// follows its last one where no other link has taken one since, so that the ids of a tree are
// contiguous as long as the links take turns.
EntityId Ledger::newId() {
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
  return EntityId::of(nextSerial_++ << 2 | link_.isMirror() << 1 | 1);
}

bool Ledger::gaveOut(EntityId const& id) const {
  auto const serial = id.value() >> 2;
  if (!id.isOdd() || isPeers(id) || serial >= nextSerial_) return false;
  return std::ranges::any_of(
      serials_, [&](auto const& block) { return block.first <= serial && serial < block.second; });
}

void Ledger::peerAnnounced(EntityId const& id) {
  if (isPeers(id)) highestPeersId_ = std::max(highestPeersId_, id.value());
}

bool Ledger::peerMayNotKnow(EntityId const& id) const {
  if (!id.isOdd() || id.value() >> 2 == 0) return false;
  auto const known = entry(id);
  // The peer cannot have lost an entity that it announced and has not released, nor one that it
  // never announced. The link keeps no list of what the peer released, only the highest id that
  // the peer announced: an id above it is one that the peer never announced here.
  if (isPeers(id)) return known.standing == Standing::unknown && id.value() <= highestPeersId_;
  // Nor one of another link's, whose report of it would make this end announce an entity anew.
  return gaveOut(id) && (!known.adapter || known.announcer == Announcer::thisEnd);
}

void Ledger::enter(StreamAdapter& adapter, EntityId const& id) {
  if (!disowned_.empty()) disowned_.erase(id);
  adapter.id_ = id;
  adapters_.insert(id, &adapter);
  adapter.demuxer_ = &link_;
  adapter.flags_.flagIs(streaming, true);
  noteReferences(adapter);
}

void Ledger::replace(StreamAdapter& adapter, StreamAdapter& other) {
  adapter.id_ = other.id_;
  adapter.demuxer_ = &link_;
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
}

void Ledger::announcedByPeer(StreamAdapter& adapter, Ptr<Entity> held) {
  peerAnnounced(adapter.id_);
  adapter.announcer_ = Announcer::peer;
  adapter.held_ = std::move(held);
}

void Ledger::placed(StreamAdapter& adapter, std::optional<EntityId> const& under) {
  if (!adapter.isKnownToPeer()) adapter.announcer_ = Announcer::thisEnd;
  if (under) adapter.announcedUnder_ = *under;
}

Ptr<StreamAdapter> Ledger::leave(EntityId const& id, Release why) {
  Ptr<StreamAdapter> adapter = adapters_[id];
  if (!adapter) return nullptr;
  if (adapter->announcer_ == Announcer::thisEnd && link_.state() != Demuxer::closed)
    releases_.emplace_back(id, why);
  eraseHolder(toReport_, id);
  eraseHolder(reported_, id);
  eraseHolder(peersReferences_, id);
  forgetReferences(*adapter);
  adapters_.remove(id);
  for (auto made = orphansMade_.begin(); made != orphansMade_.end();) {
    made->second.erase(id);
    made = made->second.empty() ? orphansMade_.erase(made) : std::next(made);
  }

  adapter->flags_.flagIs(streaming, false);
  adapter->demuxer_ = nullptr;
  adapter->flowIn_ = nullptr;
  adapter->announcer_ = Announcer::nobody;
  adapter->announcedUnder_ = {};
  adapter->held_ = nullptr;
  return adapter;
}

auto Ledger::lent(EntityId const& id) -> Kept* {
  auto const found = kept_.find(id);
  return found != kept_.end() && found->second.standing == Standing::lent ? &found->second
                                                                          : nullptr;
}

auto Ledger::lent(EntityId const& id) const -> Kept const* {
  return const_cast<Ledger*>(this)->lent(id);
}

EntityId const* Ledger::lentIdOf(Entity const* entity) const {
  auto const found = lentIds_.find(entity);
  return found == lentIds_.end() ? nullptr : &found->second;
}

void Ledger::lend(EntityId const& id, Kept kept) {
  unlend(id);
  kept.standing = Standing::lent;
  kept.references.clear();
  lentIds_[kept.entity.get()] = id;
  // A reference that does not change while the entity is off the link is written again when it
  // is back, if its referent is announced anew meanwhile.
  if (kept.owed) {
    kept.entity->zorForEachReferent(
        [](void* references, AttributeId attr, Entity const& referent) {
          static_cast<decltype(kept.references)*>(references)->emplace_back(attr, &referent);
        },
        &kept.references);
    for (auto const& [attr, referent] : kept.references)
      lentReferrers_[referent].emplace_back(id, attr);
  }
  kept_.insert_or_assign(id, std::move(kept));
}

auto Ledger::unlend(EntityId const& id) -> std::optional<Kept> {
  auto const found = kept_.find(id);
  if (found == kept_.end() || found->second.standing != Standing::lent) return std::nullopt;
  auto kept = std::move(kept_.extract(found).mapped());
  lentIds_.erase(kept.entity.get());
  for (auto const& [attr, referent] : kept.references) {
    auto const listed = lentReferrers_.find(referent);
    std::erase(listed->second, std::pair(id, attr));
    if (listed->second.empty()) lentReferrers_.erase(listed);
  }
  kept.references.clear();
  return kept;
}

auto Ledger::lentReferencesTo(Entity const* entity) const
    -> std::vector<std::pair<EntityId, AttributeId>> {
  std::vector<std::pair<EntityId, AttributeId>> found;
  auto const listed = lentReferrers_.find(entity);
  if (listed == lentReferrers_.end()) return found;
  for (auto const& [holder, attr] : listed->second) {
    if (leadsTo(lent(holder)->entity.get(), attr, entity)) found.emplace_back(holder, attr);
  }
  return found;
}

auto Ledger::unfollowed(EntityId const& id) const -> Kept const* {
  auto const found = kept_.find(id);
  return found != kept_.end() && found->second.standing == Standing::unfollowed ? &found->second
                                                                                : nullptr;
}

void Ledger::unfollow(EntityId const& id, ZorType const* type, Ptr<Entity> referent) {
  unlend(id);
  kept_.insert_or_assign(id, Kept{Standing::unfollowed, std::move(referent), type, {}});
}

void Ledger::unmountedWhileLent(EntityId const& id) {
  auto kept = unlend(id);
  if (!kept) return;
  auto const* type = kept->entity->fwkType();
  unfollow(id, type, type->zorHasLoggedState() ? nullptr : std::move(kept->entity));
}

bool Ledger::inUnfollowedTree(Entity const& entity) const {
  if (std::ranges::none_of(roots_, [](Root const& root) { return !root.entity; })) return false;
  auto const* top = &entity;
  while (auto const* parent = top->zorParent()) top = parent;
  if (top == &entity || rootOf(top) || receives(top)) return false;
  return std::ranges::any_of(roots_, [&](Root const& root) {
    return !root.entity && root.type == top->fwkType() && root.name == top->name();
  });
}

void Ledger::forget(EntityId const& id) {
  if (!unlend(id)) kept_.erase(id);
}

auto Ledger::rootOf(Entity const* entity) const -> Root const* {
  if (!entity) return nullptr;
  auto const found = std::ranges::find(roots_, entity, [](Root const& root) {
    return static_cast<Entity const*>(root.entity.get());
  });
  return found == roots_.end() ? nullptr : &*found;
}

void Ledger::rootIs(Root root) {
  auto const same = std::ranges::find(roots_, root.entity, &Root::entity);
  if (root.entity && same != roots_.end()) {
    *same = std::move(root);
  } else {
    roots_.push_back(std::move(root));
  }
}

bool Ledger::rootDel(EntityId const& id) {
  return std::erase_if(roots_, [&](Root const& root) { return root.id == id; }) > 0;
}

void Ledger::rootLeft(Entity const& entity) {
  bool mounted = false;
  for (auto& root : roots_) {
    if (root.entity != &entity) continue;
    root.entity = nullptr;
    mounted = true;
  }
  auto const* adapter = mounted ? nullptr : link_.reactorOf(entity);
  if (adapter && adapter->announcer_ == Announcer::peer && !entity.zorParent())
    roots_.push_back({adapter->id_, entity.fwkType(), entity.name(), nullptr});
}

bool Ledger::orphanArrivedLike(Entity const& root) const {
  auto const* type = root.fwkType();
  auto const made = orphansMade_.find(type);
  if (made == orphansMade_.end()) return false;
  return std::ranges::any_of(made->second, [&](EntityId const& id) {
    auto const* adapter = adapters_[id];
    auto const* entity = adapter ? adapter->zorNotifierEntity() : nullptr;
    return entity && !entity->zorParent() && entity->fwkType() == type &&
           type->zorSameKey(*entity, root);
  });
}

bool Ledger::receives(Entity const* entity) const {
  return std::ranges::count(receivers_, entity, &Ptr<Entity>::get) > 0;
}

std::vector<Entity const*> Ledger::trees() const {
  std::vector<Entity const*> trees;
  for (auto const& root : roots_) {
    if (root.entity) trees.push_back(root.entity.get());
  }
  for (auto const& root : receivers_) trees.push_back(root.get());
  return trees;
}

std::pair<EntityId, Ledger::Release> Ledger::nextRelease() {
  auto const release = releases_.back();
  releases_.pop_back();
  // An unmount of a large tree leaves nothing behind.
  if (releases_.empty() && releases_.capacity() > 256) releases_.shrink_to_fit();
  return release;
}

void Ledger::referenceIs(StreamAdapter& holder, AttributeId id, Entity const* referent) {
  auto& references = holder.references_;
  auto known = std::ranges::find(references, id, &StreamAdapter::Reference::id);
  if (known != references.end()) {
    if (known->referent == referent) return;
    unlist(holder, known - references.begin());
    if (!referent) {
      *known = references.back();
      references.pop_back();
      return;
    }
    known->referent = referent;
  } else if (!referent) {
    return;
  } else {
    known = references.insert(references.end(), {id, referent, 0});
  }
  auto& list = referrers_[referent];
  known->place = list.size();
  list.push_back({&holder, id});
}

void Ledger::noteReferences(StreamAdapter& holder) {
  forgetReferences(holder);
  auto const* entity = holder.zorNotifierEntity();
  if (!entity) return;
  std::pair context{this, &holder};
  entity->zorForEachReferent(
      [](void* given, AttributeId id, Entity const& referent) {
        auto const [ledger, holder] = *static_cast<decltype(context)*>(given);
        ledger->referenceIs(*holder, id, &referent);
      },
      &context);
}

void Ledger::forgetReferences(StreamAdapter& holder) {
  for (std::size_t at = 0; at < holder.references_.size(); ++at) unlist(holder, at);
  holder.references_.clear();
}

// The last in the list takes the place of the one that goes, and its holder learns of it.
void Ledger::unlist(StreamAdapter const& holder, std::size_t at) {
  auto const& reference = holder.references_[at];
  auto const found = referrers_.find(reference.referent);
  auto& list = found->second;
  auto const last = list.back();
  list[reference.place] = last;
  list.pop_back();
  if (reference.place < list.size()) {
    std::ranges::find(last.holder->references_, last.id, &StreamAdapter::Reference::id)->place =
        reference.place;
  }
  if (!list.empty()) return;
  referrers_.erase(found);
  if (referrers_.bucket_count() > 64 && 8 * referrers_.size() < referrers_.bucket_count())
    referrers_.rehash(0);
}

// An adapter that was switched off has not heard of every change, so each note is checked.
auto Ledger::referencesTo(Entity const* entity) const
    -> std::vector<std::pair<Ptr<StreamAdapter>, AttributeId>> {
  std::vector<std::pair<Ptr<StreamAdapter>, AttributeId>> found;
  auto const listed = referrers_.find(entity);
  if (listed == referrers_.end()) return found;
  for (auto const& [holder, id] : listed->second) {
    if (leadsTo(holder->zorNotifierEntity(), id, entity)) found.emplace_back(holder, id);
  }
  return found;
}

EntityId const* Ledger::peersReference(EntityId const& holder, AttributeId id) const {
  auto const found = peersReferences_.find({holder, id});
  return found == peersReferences_.end() ? nullptr : &found->second;
}

void Ledger::peersReferenceIs(EntityId const& holder, AttributeId id, EntityId const* referent) {
  if (!referent) {
    peersReferences_.erase({holder, id});
  } else {
    peersReferences_[{holder, id}] = *referent;
  }
}

auto Ledger::holdersToReport(EntityId const& holder) const -> UnknownReferents {
  return {toReport_.lower_bound({holder, INT32_MIN}), toReport_.upper_bound({holder, INT32_MAX})};
}

void Ledger::died(Entity const& copy) {
  // A copy whose removal has arrived has left the trees, and most have died since. Now and then
  // the notes of those go, at the cost of a walk of the trees for as many notes.
  if (dead_.size() > 2 * adapters_.size() + 64) {
    std::unordered_set<Entity const*> reachable;
    std::vector<Entity const*> order;
    auto const reach = [&](Entity const* entity) {
      if (entity && reachable.insert(entity).second) order.push_back(entity);
    };
    for (auto const* root : trees()) reach(root);
    for (std::size_t next = 0; next < order.size(); ++next) {
      order[next]->zorForEachTarget([&](AttributeId, Entity& target, bool) { reach(&target); });
    }
    std::erase_if(dead_, [&](Entity const* entity) { return !reachable.contains(entity); });
  }
  dead_.insert(&copy);
}

void Ledger::clear() {
  releases_.clear();
  orphansMade_.clear();
  disowned_.clear();
  displaced_.clear();
  referrers_.clear();
  dead_.clear();
  kept_.clear();
  lentIds_.clear();
  lentReferrers_.clear();
}

std::string Ledger::audit(bool idle) const {
  auto faults = adapters_.audit();
  auto const fault = [&](String8 const& text) { faults.append(text.view()).append("\n"); };
  auto const number = [](EntityId const& id) { return 0ull + id.value(); };
  std::size_t lentCount = 0;
  std::size_t lentReferences = 0;
  for (auto const& [id, kept] : kept_) {
    // What this end keeps for the peer's ids, it keeps only until the peer releases them.
    if (adapters_[id] || !id.isOdd())
      fault(format("kept id %llu is in use or not the peer's", number(id)));
    if (kept.standing == Standing::unfollowed) {
      if (!kept.type) fault(format("unfollowed id %llu has no type", number(id)));
      // Where the owner has announced the entity anew, its release of the old id is on its way.
      if (auto const* other = idle && kept.entity ? link_.reactorOf(*kept.entity) : nullptr)
        fault(format("unfollowed id %llu names an entity that has id %llu", number(id),
                     number(other->entityId())));
      continue;
    }
    ++lentCount;
    if (kept.standing != Standing::lent || !kept.entity) {
      fault(format("kept id %llu is neither lent nor unfollowed", number(id)));
      continue;
    }
    if (!isPeers(id)) fault(format("lent id %llu is not the peer's", number(id)));
    if (auto const* by = lentIdOf(kept.entity.get()); !by || *by != id)
      fault(format("lent id %llu is not found by its entity", number(id)));
    if (auto const* other = link_.reactorOf(*kept.entity))
      fault(format("lent id %llu names an entity that has id %llu", number(id),
                   number(other->entityId())));
    lentReferences += kept.references.size();
    for (auto const& [attr, referent] : kept.references) {
      auto const listed = lentReferrers_.find(referent);
      if (listed == lentReferrers_.end() ||
          std::ranges::count(listed->second, std::pair(id, attr)) != 1)
        fault(format("the reference %d of lent id %llu is not listed", attr, number(id)));
    }
  }
  std::size_t lentListed = 0;
  for (auto const& [referent, list] : lentReferrers_) lentListed += list.size();
  if (lentListed != lentReferences) fault("the lists of lent references and their notes differ");
  if (lentIds_.size() != lentCount) fault("the lent ids are not those of the lent entities");
  for (auto const& [id, why] : releases_) {
    if (!gaveOut(id)) fault(format("a release is owed for id %llu, which is not ours", number(id)));
  }
  bool const writes = !link_.isMirror() || link_.bothEndsWrite();
  bool const open = link_.state() != Demuxer::closed;
  std::size_t references = 0;
  for (auto const& adapter : adapters_.all()) {
    auto const id = adapter->id_;
    if (adapter->demuxer_ != &link_)
      fault(format("the adapter under id %llu is on another link", number(id)));
    if (adapter->announcer_ == Announcer::thisEnd && !gaveOut(id))
      fault(format("id %llu was not given out by this link", number(id)));
    // An id goes out only once the peer knows it, or in the record that announces it.
    if (!adapter->isKnownToPeer() && writes && open && !adapter->flowOut_ &&
        !(adapter->zorNotifierEntity() && ownersToAnnounce(*adapter->zorNotifierEntity())))
      fault(format("id %llu is unknown to the peer, and nothing will announce it", number(id)));
    if (adapter->held_ && adapter->announcer_ != Announcer::peer)
      fault(
          format("the entity of id %llu is held, though the peer did not announce it", number(id)));
    for (auto const& [attr, referent, place] : adapter->references_) {
      auto const listed = referrers_.find(referent);
      if (listed == referrers_.end() || place >= listed->second.size() ||
          listed->second[place].holder != adapter || listed->second[place].id != attr)
        fault(format("the reference %d of id %llu is not listed where it says", attr, number(id)));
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
  for (auto const* table : {&toReport_, &reported_}) {
    for (auto const& [reference, referent] : *table) {
      if (!adapters_[reference.first] && !lent(reference.first))
        fault(format("a report names holder %llu, which the link does not know",
                     number(reference.first)));
    }
  }
  return faults;
}

} // namespace Zor::NboAttrLog
