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

/// A weak reactor of a copy whose original the peer released as dead. The last reference to the
/// copy going is the end of the copy in the trees, and its note goes then, before its address can
/// be another entity's.
class DeathNote final : public Entity::NotifieeConst {
public:
  DeathNote(Entity const& copy, Ledger::DeathNotes& notes) : copy_(copy), notes_(notes) {
    isWeakReferenceIs(true);
    notifierIs(&copy);
    isRegisteredNotifieeIs(true);
  }

  void onZeroReferences() override { notes_.erase(&copy_); }

private:
  Entity const& copy_;
  Ledger::DeathNotes& notes_;
};

} // namespace

Ledger::Ledger(Demuxer& link) : link_(link) {
  // Each block is larger than all before it, so this many hold every id there can be, and a link
  // that lives long does not grow for its ids.
  serials_.reserve(64);
}

Ledger::~Ledger() {
  for (auto const& [entity, id] : lentIds_) lendingIs(entity, false);
  globalNboAttrLogDemuxerManager().holdingLinks_.erase(&link_);
}

void Ledger::lendingIs(Entity const* entity, bool lends) {
  auto& lentBy = globalNboAttrLogDemuxerManager().lentBy_;
  auto& links = lentBy[entity];
  std::erase(links, &link_);
  if (lends) links.push_back(&link_);
  if (links.empty()) lentBy.erase(entity);
}

void Ledger::holdingIs(StreamAdapter const& adapter, bool holds) {
  if (holds ? !holding_.insert(&adapter).second : holding_.erase(&adapter) == 0) return;
  auto& links = globalNboAttrLogDemuxerManager().holdingLinks_;
  if (holding_.empty()) {
    links.erase(&link_);
  } else {
    links.insert(&link_);
  }
}

auto Ledger::entry(EntityId const& id) const -> Entry {
  if (auto* const adapter = adapters_[id]) {
    return {adapter->isKnownToPeer() ? Standing::known : Standing::pending,
            adapter->entry_.announcer_,
            adapter->zorNotifierEntity(),
            adapter->entry_.held_ != nullptr,
            adapter->entry_.under_,
            adapter};
  }
  auto const kept = kept_.find(id);
  Entry none{};
  if (kept == kept_.end()) {
    none.standing = gaveOut(id) ? Standing::released : Standing::unknown;
    return none;
  }
  auto const& found = kept->second;
  if (found.standing == Standing::disowned) {
    none.standing = Standing::disowned;
    return none;
  }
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
  if (isDisowned(id)) {
    kept_.erase(id);
    --disowned_;
  }
  adapter.id_ = id;
  adapters_.insert(id, &adapter);
  holdingIs(adapter, !adapter.isWeakReference());
  adapter.demuxer_ = &link_;
  adapter.flags_.flagIs(streaming, true);
  noteReferences(adapter);
}

void Ledger::replace(StreamAdapter& adapter, StreamAdapter& other) {
  adapter.id_ = other.id_;
  adapter.demuxer_ = &link_;
  adapter.flags_.flagIs(streaming, true);
  adapter.entry_.announcer_ = std::exchange(other.entry_.announcer_, Announcer::nobody);
  adapter.entry_.under_ = std::exchange(other.entry_.under_, {});
  adapter.entry_.flowIn_ = std::move(other.entry_.flowIn_);
  adapter.entry_.madeForOrphan_ = std::exchange(other.entry_.madeForOrphan_, false);
  adapter.entry_.held_ = std::move(other.entry_.held_);
  adapters_.replace(adapter.id_, &adapter);
  holdingIs(other, false);
  holdingIs(adapter, !adapter.isWeakReference());
  forgetReferences(other);
  noteReferences(adapter);
  other.flags_.flagIs(streaming, false);
  other.demuxer_ = nullptr;
}

void Ledger::announcedByPeer(StreamAdapter& adapter, Ptr<Entity> held) {
  peerAnnounced(adapter.id_);
  if (!awaiting_.empty()) awaiting_.erase(adapter.zorNotifierEntity());
  adapter.entry_.announcer_ = Announcer::peer;
  adapter.entry_.held_ = std::move(held);
}

void Ledger::placed(StreamAdapter& adapter, std::optional<EntityId> const& under) {
  if (!adapter.isKnownToPeer()) adapter.entry_.announcer_ = Announcer::thisEnd;
  if (under) adapter.entry_.under_ = *under;
}

Ptr<StreamAdapter> Ledger::leave(EntityId const& id, Release why) {
  Ptr<StreamAdapter> adapter = adapters_[id];
  if (!adapter) return nullptr;
  if (adapter->entry_.announcer_ == Announcer::thisEnd && link_.state() != Demuxer::closed)
    releases_.emplace_back(id, why);
  eraseHolder(toReport_, id);
  eraseHolder(reported_, id);
  eraseHolder(peersReferences_, id);
  forgetReferences(*adapter);
  adapters_.remove(id);
  holdingIs(*adapter, false);
  if (std::exchange(adapter->entry_.madeForOrphan_, false)) {
    for (auto made = orphansMade_.begin(); made != orphansMade_.end();) {
      made->second.erase(id);
      made = made->second.empty() ? orphansMade_.erase(made) : std::next(made);
    }
  }

  adapter->flags_.flagIs(streaming, false);
  adapter->demuxer_ = nullptr;
  adapter->entry_.flowIn_ = nullptr;
  adapter->entry_.announcer_ = Announcer::nobody;
  adapter->entry_.under_ = {};
  adapter->entry_.held_ = nullptr;
  return adapter;
}

void Ledger::disown(StreamAdapter& adapter) {
  adapter.entry_.announcer_ = Announcer::nobody;
  Kept disowned{};
  disowned.standing = Standing::disowned;
  if (kept_.try_emplace(adapter.id_, std::move(disowned)).second) ++disowned_;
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
  unindexUnfollowed(id);
  kept.standing = Standing::lent;
  kept.references.clear();
  if (lentIds_.insert_or_assign(kept.entity.get(), id).second) lendingIs(kept.entity.get(), true);
  // A reference that does not change while the entity is off the link is written again when it
  // is back, if its referent is announced anew meanwhile.
  if (kept.owed) {
    kept.entity->zorForEachReferent(
        [](void* references, AttributeId attr, Entity const& referent) {
          static_cast<decltype(kept.references)*>(references)->emplace_back(attr, &referent);
        },
        &kept.references);
    // A collection may hold the same referent twice: it is one reference to the link.
    auto const key = [](auto const& reference) {
      return std::pair(reference.first, reinterpret_cast<std::uintptr_t>(reference.second));
    };
    std::ranges::sort(kept.references, {}, key);
    kept.references.erase(
        std::unique(kept.references.begin(), kept.references.end(),
                    [&](auto const& a, auto const& b) { return key(a) == key(b); }),
        kept.references.end());
    for (auto const& [attr, referent] : kept.references) lentReferrers_[referent].emplace(id, attr);
  }
  kept_.insert_or_assign(id, std::move(kept));
}

auto Ledger::unlend(EntityId const& id) -> std::optional<Kept> {
  auto const found = kept_.find(id);
  if (found == kept_.end() || found->second.standing != Standing::lent) return std::nullopt;
  auto kept = std::move(kept_.extract(found).mapped());
  if (lentIds_.erase(kept.entity.get()) > 0) lendingIs(kept.entity.get(), false);
  for (auto const& [attr, referent] : kept.references) {
    auto const listed = lentReferrers_.find(referent);
    if (listed == lentReferrers_.end()) continue;
    listed->second.erase(std::pair(id, attr));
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

Ptr<Entity> Ledger::lentReferentLike(Entity const& announced) const {
  auto const* type = announced.fwkType();
  for (auto const& listed : lentReferrers_) {
    auto const* referent = listed.first;
    // Only a referent that a holder still leads to is alive for certain.
    auto const leads = [&](auto const& holder) {
      return leadsTo(lent(holder.first)->entity.get(), holder.second, referent);
    };
    if (!std::ranges::any_of(listed.second, leads)) continue;
    if (referent->fwkType() == type && !referent->parent() && !referent->zorMarkedForDeletion() &&
        type->zorSameKey(*referent, announced) && !hasDied(*referent) &&
        !link_.reactorOf(*referent) && !lentIdOf(referent))
      return const_cast<Entity*>(referent);
  }
  return nullptr;
}

auto Ledger::unfollowed(EntityId const& id) const -> Kept const* {
  auto const found = kept_.find(id);
  return found != kept_.end() && found->second.standing == Standing::unfollowed ? &found->second
                                                                                : nullptr;
}

EntityId const* Ledger::unfollowedIdOf(Entity const* entity) const {
  auto const found = unfollowedIds_.find(entity);
  return found == unfollowedIds_.end() ? nullptr : &found->second;
}

void Ledger::unindexUnfollowed(EntityId const& id) {
  auto const* kept = unfollowed(id);
  if (!kept || !kept->entity) return;
  auto const found = unfollowedIds_.find(kept->entity.get());
  if (found == unfollowedIds_.end() || found->second != id) return;
  unfollowedIds_.erase(found);
  // A link that has let go of a large tree holds nothing in proportion to it.
  if (unfollowedIds_.bucket_count() > 64 &&
      8 * unfollowedIds_.size() < unfollowedIds_.bucket_count())
    unfollowedIds_.rehash(0);
}

void Ledger::unfollow(EntityId const& id, ZorType const* type, Ptr<Entity> referent) {
  unlend(id);
  unindexUnfollowed(id);
  if (referent) unfollowedIds_.insert_or_assign(referent.get(), id);
  kept_.insert_or_assign(id, Kept{Standing::unfollowed, std::move(referent), type, {}});
}

void Ledger::unmountedWhileLent(EntityId const& id) {
  auto kept = unlend(id);
  if (!kept) return;
  auto const* type = kept->entity->fwkType();
  unfollow(id, type, type->zorHasLoggedState() ? nullptr : std::move(kept->entity));
}

bool Ledger::inUnfollowedTree(Entity const& entity) const {
  auto const* top = &entity;
  while (auto const* parent = top->zorParent()) top = parent;
  if (top == &entity || rootOf(top) || receives(top)) return false;
  return anyRootLike(top->fwkType(), top->name(), [&](Root const& root) {
    return !root.entity && root.type == top->fwkType() && root.name == top->name();
  });
}

void Ledger::forget(EntityId const& id) {
  if (unlend(id) || isDisowned(id)) return;
  unindexUnfollowed(id);
  kept_.erase(id);
}

namespace {

std::pair<ZorType const*, std::string> nameKey(ZorType const* type, Name const& name) {
  return {type, std::string(name.view())};
}

} // namespace

auto Ledger::rootOf(Entity const* entity) const -> Root const* {
  auto const found = entity ? rootAt_.find(entity) : rootAt_.end();
  return found == rootAt_.end() ? nullptr : &roots_.at(found->second);
}

bool Ledger::rootNamed(ZorType const* type, Name const& name) const {
  auto const key = nameKey(type, name);
  auto const found = rootByName_.lower_bound({key, 0});
  return found != rootByName_.end() && found->first == key;
}

auto Ledger::rootsAmong(std::unordered_set<Entity const*> const& entities) const
    -> std::vector<Root> {
  std::vector<std::uint64_t> found;
  for (auto const* entity : entities) {
    if (auto const at = rootAt_.find(entity); at != rootAt_.end()) found.push_back(at->second);
  }
  std::ranges::sort(found);
  std::vector<Root> among;
  for (auto const at : found) among.push_back(roots_.at(at));
  return among;
}

// A root that is published again under another id keeps its place among the others.
void Ledger::rootIs(Root root) {
  std::uint64_t at = nextMount_;
  if (auto const same = root.entity ? rootAt_.find(root.entity.get()) : rootAt_.end();
      same != rootAt_.end()) {
    at = same->second;
    unindex(at);
  } else {
    ++nextMount_;
    if (root.entity) rootAt_.emplace(root.entity.get(), at);
  }
  rootById_.emplace(root.id, at);
  rootByName_.emplace(nameKey(root.type, root.name), at);
  rootByType_.emplace(root.type, at);
  roots_.insert_or_assign(at, std::move(root));
}

// Takes the root's id and name out of their indexes.
void Ledger::unindex(std::uint64_t at) {
  auto const& root = roots_.at(at);
  auto [first, last] = rootById_.equal_range(root.id);
  for (; first != last; ++first) {
    if (first->second == at) {
      rootById_.erase(first);
      break;
    }
  }
  rootByName_.erase({nameKey(root.type, root.name), at});
  rootByType_.erase({root.type, at});
}

bool Ledger::rootDel(EntityId const& id) {
  auto [first, last] = rootById_.equal_range(id);
  if (first == last) return false;
  std::vector<std::uint64_t> places;
  for (; first != last; ++first) places.push_back(first->second);
  for (auto const at : places) {
    unindex(at);
    auto const found = roots_.find(at);
    if (auto const* entity = found->second.entity.get()) rootAt_.erase(entity);
    roots_.erase(found);
  }
  return true;
}

void Ledger::rootLeft(Entity const& entity) {
  auto const found = rootAt_.find(&entity);
  if (found != rootAt_.end()) {
    roots_.at(found->second).entity = nullptr;
    rootAt_.erase(found);
    return;
  }
  auto const* adapter = link_.reactorOf(entity);
  if (adapter && adapter->entry_.announcer_ == Announcer::peer && !entity.zorParent())
    rootIs({adapter->id_, entity.fwkType(), entity.name(), nullptr});
}

void Ledger::orphanMade(StreamAdapter& adapter) {
  auto const* entity = adapter.zorNotifierEntity();
  if (!entity || adapters_[adapter.id_] != &adapter) return;
  adapter.entry_.madeForOrphan_ = true;
  orphansMade_[entity->fwkType()].insert(adapter.id_);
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

void Ledger::receiverIs(Ptr<Entity> root) {
  auto const at = nextMount_++;
  receiverAt_.emplace(root.get(), at);
  receiverByName_.emplace(nameKey(root->fwkType(), root->name()), at);
  receiverByType_.emplace(root->fwkType(), at);
  receivers_.emplace(at, std::move(root));
}

bool Ledger::receiverDel(Entity const& root) {
  auto const found = receiverAt_.find(&root);
  if (found == receiverAt_.end()) return false;
  auto const at = found->second;
  receiverByName_.erase({nameKey(root.fwkType(), root.name()), at});
  receiverByType_.erase({root.fwkType(), at});
  receivers_.erase(at);
  receiverAt_.erase(found);
  return true;
}

std::vector<Entity const*> Ledger::trees() const {
  std::vector<Entity const*> trees;
  for (auto const& root : roots()) {
    if (root.entity) trees.push_back(root.entity.get());
  }
  for (auto const& root : receivers()) trees.push_back(root.get());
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
  auto& references = holder.entry_.references_;
  auto known = std::ranges::find(references, id, &StreamAdapter::LinkEntry::Reference::id);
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
  for (std::size_t at = 0; at < holder.entry_.references_.size(); ++at) unlist(holder, at);
  holder.entry_.references_.clear();
}

// The last in the list takes the place of the one that goes, and its holder learns of it.
void Ledger::unlist(StreamAdapter const& holder, std::size_t at) {
  auto const& reference = holder.entry_.references_[at];
  auto const found = referrers_.find(reference.referent);
  auto& list = found->second;
  auto const last = list.back();
  list[reference.place] = last;
  list.pop_back();
  if (reference.place < list.size()) {
    std::ranges::find(last.holder->entry_.references_, last.id,
                      &StreamAdapter::LinkEntry::Reference::id)
        ->place = reference.place;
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
  if (!dead_.contains(&copy)) dead_.emplace(&copy, make<DeathNote>(copy, dead_));
}

void Ledger::clear() {
  releases_.clear();
  orphansMade_.clear();
  disowned_ = 0;
  displaced_.clear();
  referrers_.clear();
  dead_.clear();
  kept_.clear();
  unfollowedIds_.clear();
  for (auto const& [entity, id] : lentIds_) lendingIs(entity, false);
  lentIds_.clear();
  for (auto const* adapter : std::vector(holding_.begin(), holding_.end()))
    holdingIs(*adapter, false);
  lentReferrers_.clear();
  awaiting_.clear();
}

std::string Ledger::audit(bool idle) const {
  auto faults = adapters_.audit();
  auto const fault = [&](String8 const& text) { faults.append(text.view()).append("\n"); };
  auto const number = [](EntityId const& id) { return 0ull + id.value(); };
  std::size_t lentCount = 0;
  std::size_t unfollowedCount = 0;
  std::size_t lentReferences = 0;
  std::size_t disownedCount = 0;
  for (auto const& [id, kept] : kept_) {
    // An id that this end disowned is its own, and only until an adapter takes it again.
    if (kept.standing == Standing::disowned) {
      ++disownedCount;
      if (adapters_[id] || !gaveOut(id))
        fault(format("disowned id %llu is in use or not given out by this link", number(id)));
      if (kept.entity || kept.type || kept.adapter || kept.owed || kept.flowIn)
        fault(format("disowned id %llu keeps an entity or what it owes", number(id)));
      continue;
    }
    // What this end keeps for the peer's ids, it keeps only until the peer releases them.
    if (adapters_[id] || !id.isOdd())
      fault(format("kept id %llu is in use or not the peer's", number(id)));
    if (kept.standing == Standing::unfollowed) {
      if (!kept.type) fault(format("unfollowed id %llu has no type", number(id)));
      if (kept.entity) ++unfollowedCount;
      if (auto const* by = kept.entity ? unfollowedIdOf(kept.entity.get()) : nullptr;
          kept.entity && (!by || *by != id))
        fault(format("unfollowed id %llu is not found by its entity", number(id)));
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
      if (listed == lentReferrers_.end() || !listed->second.contains(std::pair(id, attr)))
        fault(format("the reference %d of lent id %llu is not listed", attr, number(id)));
    }
  }
  std::size_t lentListed = 0;
  for (auto const& [referent, list] : lentReferrers_) lentListed += list.size();
  if (lentListed != lentReferences) fault("the lists of lent references and their notes differ");
  if (lentIds_.size() != lentCount) fault("the lent ids are not those of the lent entities");
  if (disownedCount != disowned_) fault("the count of disowned ids is not that of their entries");
  if (unfollowedIds_.size() != unfollowedCount)
    fault("the unfollowed ids are not those of the unfollowed entities");
  for (auto const& [copy, note] : dead_) {
    // A note outlives its copy only if the copy went unheard, and its address may be reused.
    if (note->notifier().get() != copy) fault("a dead copy's note has lost the copy");
  }
  // The process finds this link from what it lends and what holds its entity.
  auto const& manager = globalNboAttrLogDemuxerManager();
  for (auto const& [entity, id] : lentIds_) {
    auto const lentBy = manager.lentBy_.find(entity);
    if (lentBy == manager.lentBy_.end() || std::ranges::count(lentBy->second, &link_) != 1)
      fault(format("the process does not know that lent id %llu is lent here", number(id)));
  }
  for (auto const* adapter : holding_) {
    if (adapter->demuxer_ != &link_ || adapters_[adapter->id_] != adapter)
      fault(format("id %llu holds its entity, but is not on the link", number(adapter->id_)));
  }
  if (holding_.empty() == manager.holdingLinks_.contains(&link_))
    fault("the process does not know whether adapters on the link hold their entities");
  for (auto const& [id, why] : releases_) {
    if (!gaveOut(id)) fault(format("a release is owed for id %llu, which is not ours", number(id)));
  }
  bool const writes = !link_.isMirror() || link_.bothEndsWrite();
  bool const open = link_.state() != Demuxer::closed;
  std::size_t references = 0;
  std::size_t madeForOrphans = 0;
  for (auto const& adapter : adapters_.all()) {
    auto const id = adapter->id_;
    // An entity made for an orphan is found among those of its type.
    if (adapter->entry_.madeForOrphan_) {
      ++madeForOrphans;
      auto const* entity = adapter->zorNotifierEntity();
      auto const made = entity ? orphansMade_.find(entity->fwkType()) : orphansMade_.end();
      if (made == orphansMade_.end() || !made->second.contains(id))
        fault(format("id %llu was made for an orphan, but is not found by its type", number(id)));
    }
    if (adapter->demuxer_ != &link_)
      fault(format("the adapter under id %llu is on another link", number(id)));
    if (adapter->entry_.announcer_ == Announcer::thisEnd && !gaveOut(id))
      fault(format("id %llu was not given out by this link", number(id)));
    // An id goes out only once the peer knows it, or in the record that announces it.
    if (!adapter->isKnownToPeer() && writes && open && !adapter->flowOut_ &&
        !(adapter->zorNotifierEntity() && ownersToAnnounce(*adapter->zorNotifierEntity())))
      fault(format("id %llu is unknown to the peer, and nothing will announce it", number(id)));
    if (adapter->entry_.held_ && adapter->entry_.announcer_ != Announcer::peer)
      fault(
          format("the entity of id %llu is held, though the peer did not announce it", number(id)));
    for (auto const& [attr, referent, place] : adapter->entry_.references_) {
      auto const listed = referrers_.find(referent);
      if (listed == referrers_.end() || place >= listed->second.size() ||
          listed->second[place].holder != adapter || listed->second[place].id != attr)
        fault(format("the reference %d of id %llu is not listed where it says", attr, number(id)));
    }
    references += adapter->entry_.references_.size();
    // One that heard every change knows what each of its references leads to.
    auto const* entity = adapter->zorNotifierEntity();
    if (!entity || !adapter->hasNotificationActive()) continue;
    std::pair context{adapter.get(), &faults};
    entity->zorForEachReferent(
        [](void* given, AttributeId id, Entity const& referent) {
          auto const [adapter, faults] = *static_cast<decltype(context)*>(given);
          auto const& known = adapter->entry_.references_;
          auto const note = std::ranges::find(known, id, &StreamAdapter::LinkEntry::Reference::id);
          if (note == known.end() || note->referent != &referent)
            faults->append(format("the link does not know where reference %d of id %llu leads\n",
                                  id, 0ull + adapter->entityId().value())
                               .view());
        },
        &context);
  }
  std::size_t orphansListed = 0;
  for (auto const& [type, ids] : orphansMade_) orphansListed += ids.size();
  if (orphansListed != madeForOrphans)
    fault("the index of the orphans made holds others than the entries made for orphans");
  std::size_t listed = 0;
  for (auto const& [referent, list] : referrers_) listed += list.size();
  if (listed != references) fault("the lists of references and the adapters' notes differ");
  // Each root and each receiver is found by what it is found by.
  std::size_t withEntity = 0;
  for (auto const& [place, root] : roots_) {
    auto const at = place;
    auto const [first, last] = rootById_.equal_range(root.id);
    bool const byId =
        std::any_of(first, last, [&](auto const& entry) { return entry.second == at; });
    if (root.entity) {
      ++withEntity;
      if (auto const found = rootAt_.find(root.entity.get());
          found == rootAt_.end() || found->second != at)
        fault(format("the root of id %llu is not found by its entity", number(root.id)));
    }
    if (!byId || !rootByName_.contains({nameKey(root.type, root.name), at}) ||
        !rootByType_.contains({root.type, at}))
      fault(format("the root of id %llu is not found by its id and name", number(root.id)));
  }
  if (rootAt_.size() != withEntity || rootById_.size() != roots_.size() ||
      rootByName_.size() != roots_.size() || rootByType_.size() != roots_.size())
    fault("the indexes of the roots hold more than the roots");
  for (auto const& [at, root] : receivers_) {
    if (auto const found = receiverAt_.find(root.get());
        found == receiverAt_.end() || found->second != at)
      fault("a receiver is not found by its entity");
  }
  if (receiverAt_.size() != receivers_.size() || receiverByName_.size() != receivers_.size() ||
      receiverByType_.size() != receivers_.size())
    fault("the index of the receivers holds more than the receivers");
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
