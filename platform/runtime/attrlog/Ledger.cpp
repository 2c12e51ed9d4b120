// What a link knows of each id.

#include "Zor/attrlog/Ledger.h"

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/types/ZorType.h"

namespace Zor::NboAttrLog {
namespace {

using enum ReactorFlags::Flag;

// The keys are pairs ordered by holder first, so the range from INT32_MIN to INT32_MAX takes in
// each attribute of this holder, negative ids too, and nothing of its neighbours.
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
          // Once true it stays true: a collection can report several referents under the same
          // attribute, and a later one must not undo the match. The entity is only compared by
          // address and never read, so a pointer to one that is gone does no harm here.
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
    // Weak before it is attached, since a counted reference from the note would keep the copy
    // alive, and the end that it waits for would not come.
    isWeakReferenceIs(true);
    notifierIs(&copy);
    isRegisteredNotifieeIs(true);
  }

  // The map may hold the last reference to this note, so nothing here may touch a member after the
  // erase.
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
  // The manager keeps plain pointers to the link in lentBy_ and holdingLinks_, and both have to go
  // before the link does. lendingIs leaves lentIds_ alone, so the loop may walk it.
  for (auto const& [entity, id] : lentIds_) lendingIs(entity, false);
  globalNboAttrLogDemuxerManager().holdingLinks_.erase(&link_);
}

void Ledger::lendingIs(Entity const* entity, bool lends) {
  auto& lentBy = globalNboAttrLogDemuxerManager().lentBy_;
  auto& links = lentBy[entity];
  // Taking the link out first keeps it listed once at most, however often this is called. The
  // lookup above creates an empty list for an entity that has none, and the last line removes it
  // again when nobody lends.
  std::erase(links, &link_);
  if (lends) links.push_back(&link_);
  if (links.empty()) lentBy.erase(entity);
}

void Ledger::holdingIs(StreamAdapter const& adapter, bool holds) {
  // Leaves early if nothing changes, so the calls need not be paired. The link is in the manager's
  // holdingLinks_ just as long as holding_ has an adapter in it.
  if (holds ? !holding_.insert(&adapter).second : holding_.erase(&adapter) == 0) return;
  auto& links = globalNboAttrLogDemuxerManager().holdingLinks_;
  if (holding_.empty()) {
    links.erase(&link_);
  } else {
    links.insert(&link_);
  }
}

auto Ledger::entry(EntityId const& id) const -> Entry {
  // An adapter on the link comes before any note in kept_. With neither, the id is released if
  // this link once gave it out, and unknown if not. A disowned id yields its standing alone. The
  // entity is a plain pointer that the entry does not keep alive.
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
  // On a mirror the peer's ids end in binary 01, and on the other end in 11: the reverse of what
  // newId gives out here. The two expressions have to change together.
  std::uint64_t const peers = !link_.isMirror() << 1 | 1;
  return (id.value() & 3) == peers;
}

// Bit 0 makes the id odd, and bit 1 keeps the two ends of a link apart. A block that a link takes
// follows its last one where no other link has taken one since, so that the ids of a tree are
// contiguous as long as the links take turns.
EntityId Ledger::newId() {
  auto& last = globalNboAttrLogDemuxerManager().lastSerial_;
  if (serials_.empty() || nextSerial_ == serials_.back().second) {
    // A new block is 64 plus all serials taken before, so the sizes run 64, 128, 256. If the last
    // block ends where the manager's count stands, it is extended instead of a new one begun: from
    // a count of 0, [1, 65) becomes [1, 193), and nextSerial_ goes on from 65.
    std::uint64_t size = 64;
    for (auto const& [first, end] : serials_) size += end - first;
    if (serials_.empty() || serials_.back().second != last + 1) {
      serials_.emplace_back(last + 1, last + 1);
      nextSerial_ = last + 1;
    }
    serials_.back().second += size;
    last += size;
  }
  // Serial 1 becomes id 5 on an end that is no mirror, and 7 on a mirror. Shifting the id right by
  // 2 gives the serial back.
  return EntityId::of(nextSerial_++ << 2 | link_.isMirror() << 1 | 1);
}

bool Ledger::gaveOut(EntityId const& id) const {
  auto const serial = id.value() >> 2;
  // The test against nextSerial_ rules out serials that are taken but not yet used. The search
  // through the blocks then rules out those in the gaps between them, which went to other links.
  if (!id.isOdd() || isPeers(id) || serial >= nextSerial_) return false;
  return std::ranges::any_of(
      serials_, [&](auto const& block) { return block.first <= serial && serial < block.second; });
}

bool Ledger::releasedUnder(EntityId const& id, EntityId const& parent) const {
  auto const* const adapter = adapters_[parent];
  // Serials only grow on a link, and enter marks where they stood when the parent came on it. An
  // id below that mark was given out earlier, and cannot have been made under this parent.
  return adapter && released(id) && id.value() >> 2 >= adapter->entry_.serialsSince_;
}

void Ledger::peerAnnounced(EntityId const& id) {
  // An id of this end's own kind must not raise the mark, since peerMayNotKnow takes anything of
  // the peer's up to it as possibly announced.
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
  // An id that comes on the link again is no longer disowned. The count goes down here as it went
  // up in disown.
  if (isDisowned(id)) {
    kept_.erase(id);
    --disowned_;
  }
  adapter.id_ = id;
  adapter.entry_.serialsSince_ = nextSerial_;
  adapters_.insert(id, &adapter);
  holdingIs(adapter, !adapter.isWeakReference());
  adapter.demuxer_ = &link_;
  adapter.flags_.flagIs(streaming, true);
  noteReferences(adapter);
}

// The id passes from one adapter to the other without leaving the link, so no release is queued,
// as leave would do. What the link noted under the id moves along. serialsSince_ is taken over and
// not set anew, or releasedUnder would miss the ids that were given out while the other adapter
// stood here.
void Ledger::replace(StreamAdapter& adapter, StreamAdapter& other) {
  adapter.id_ = other.id_;
  adapter.demuxer_ = &link_;
  adapter.flags_.flagIs(streaming, true);
  adapter.entry_.announcer_ = std::exchange(other.entry_.announcer_, Announcer::nobody);
  adapter.entry_.under_ = std::exchange(other.entry_.under_, {});
  adapter.entry_.flowIn_ = std::move(other.entry_.flowIn_);
  adapter.entry_.madeForOrphan_ = std::exchange(other.entry_.madeForOrphan_, false);
  adapter.entry_.serialsSince_ = other.entry_.serialsSince_;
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
  // An adapter that the peer knows already keeps its announcer, so what the peer announced does
  // not become this end's by being placed. Without a new parent, the one noted before stays.
  if (!adapter.isKnownToPeer()) adapter.entry_.announcer_ = Announcer::thisEnd;
  if (under) adapter.entry_.under_ = *under;
}

Ptr<StreamAdapter> Ledger::leave(EntityId const& id, Release why) {
  // The Ptr keeps the adapter alive while the link lets go of it, and passes it to the caller.
  // Null means that the id has no adapter here, and nothing has changed.
  Ptr<StreamAdapter> adapter = adapters_[id];
  if (!adapter) return nullptr;
  // Tested before the announcer is reset below. Only what this end announced is owed a release,
  // and a closed link owes none.
  if (adapter->entry_.announcer_ == Announcer::thisEnd && link_.state() != Demuxer::closed)
    releases_.emplace_back(id, why);
  eraseHolder(toReport_, id);
  eraseHolder(reported_, id);
  eraseHolder(peersReferences_, id);
  forgetReferences(*adapter);
  adapters_.remove(id);
  holdingIs(*adapter, false);
  if (std::exchange(adapter->entry_.madeForOrphan_, false)) {
    // Goes through the set of each type instead of asking the entity for its type, so an adapter
    // whose entity is gone is taken out as well. Sets that become empty go too, and erase returns
    // the next position to carry on from.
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
  // Comes last, since this may be the final reference to the copy: by now the adapter is off the
  // link and out of its indexes.
  adapter->entry_.held_ = nullptr;
  return adapter;
}

void Ledger::disown(StreamAdapter& adapter) {
  // With nobody as the announcer, a later leave queues no release for this id. A note that is
  // there already stays as it is, and the count rises only for a new one.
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
  // Points into lentIds_, so the id has to be copied before anything that ends the loan, such as
  // unlend. Null means that the entity is not lent.
  return found == lentIds_.end() ? nullptr : &found->second;
}

void Ledger::lend(EntityId const& id, Kept kept) {
  // An earlier note of this id goes first, together with its entries in the indexes; the insert at
  // the end would replace the note alone and leave those behind. The entity must not be null. The
  // manager hears of the loan only if the entity was not lent yet.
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
      // As integers, because the built-in < gives no dependable order for pointers to unrelated
      // objects, and unique needs equal pairs side by side.
      return std::pair(reference.first, reinterpret_cast<std::uintptr_t>(reference.second));
    };
    std::ranges::sort(kept.references, {}, key);
    kept.references.erase(
        std::unique(kept.references.begin(), kept.references.end(),
                    [&](auto const& a, auto const& b) { return key(a) == key(b); }),
        kept.references.end());
    // The reverse of kept.references: unlend walks the same list to take these out, so the two
    // have to be filled from the same pairs, after the duplicates are gone.
    for (auto const& [attr, referent] : kept.references) lentReferrers_[referent].emplace(id, attr);
  }
  kept_.insert_or_assign(id, std::move(kept));
}

auto Ledger::unlend(EntityId const& id) -> std::optional<Kept> {
  auto const found = kept_.find(id);
  if (found == kept_.end() || found->second.standing != Standing::lent) return std::nullopt;
  // Extracted whole, so that the entity stays referenced in the result while the indexes are
  // cleared by its address. If the caller drops the result, that reference goes with it.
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
    // An entity may change while it is off the link, so each note is checked against where the
    // reference leads now. lent(holder) needs no test for null: lend and unlend keep only lent
    // holders in this index.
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
    // This has to come before the tests below, which read the referent. leadsTo only compares its
    // address, so a pointer that no holder vouches for is passed over unread.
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
  // The index keeps one id for each entity, the latest. If an entity was noted under 5 and then
  // under 9, taking out 5 must leave the entry, which now belongs to 9.
  if (found == unfollowedIds_.end() || found->second != id) return;
  unfollowedIds_.erase(found);
  // A link that has let go of a large tree holds nothing in proportion to it.
  if (unfollowedIds_.bucket_count() > 64 &&
      8 * unfollowedIds_.size() < unfollowedIds_.bucket_count())
    unfollowedIds_.rehash(0);
}

void Ledger::unfollow(EntityId const& id, ZorType const* type, Ptr<Entity> referent,
                      EntityId const& under) {
  // Both clear the indexes through the note that is still in kept_, so they have to run before it
  // is replaced. The referent may be null; the note then has only the type and the parent's id to
  // go by.
  unlend(id);
  unindexUnfollowed(id);
  if (referent) unfollowedIds_.insert_or_assign(referent.get(), id);
  kept_.insert_or_assign(id, Kept{Standing::unfollowed, std::move(referent), type, under});
}

void Ledger::unmountedWhileLent(EntityId const& id) {
  auto kept = unlend(id);
  if (!kept) return;
  // Read before the entity is moved away. A copy whose type has logged state is not kept: the note
  // then holds its type alone, and the loan's reference to it ends with this call.
  auto const* type = kept->entity->fwkType();
  unfollow(id, type, type->zorHasLoggedState() ? nullptr : std::move(kept->entity));
}

bool Ledger::inUnfollowedTree(Entity const& entity) const {
  auto const* top = &entity;
  while (auto const* parent = top->zorParent()) top = parent;
  // A top that is a root of this link, or that the link receives, settles it. Otherwise type and
  // name decide, since a root without an entity has no address to compare.
  if (rootOf(top) || receives(top)) return false;
  return unmountedCopies_.contains(nameKey(top->fwkType(), top->name())) ||
         anyRootLike(top->fwkType(), top->name(), [&](Root const& root) {
           return !root.entity && root.type == top->fwkType() && root.name == top->name();
         });
}

EntityId const* Ledger::withdrawnIdOf(Entity const& copy) const {
  if (awaiting_.empty() || !copy.parent()) return nullptr;
  auto const found = awaiting_.find(&copy);
  return found == awaiting_.end() ? nullptr : &found->second.withdrawn;
}

bool Ledger::awaitsOwnerOnLink(Entity const& copy) const {
  if (!awaitsOwner(copy)) return false;
  auto const* top = &copy;
  while (auto const* parent = top->zorParent()) top = parent;
  return rootOf(top) != nullptr;
}

void Ledger::forget(EntityId const& id) {
  // unlend has already taken out a lent note. A disowned one stays, so that the id is not mistaken
  // for one that is merely released or unknown.
  if (unlend(id) || isDisowned(id)) return;
  unindexUnfollowed(id);
  kept_.erase(id);
}

void Ledger::orphanMade(StreamAdapter& adapter) {
  auto const* entity = adapter.zorNotifierEntity();
  // An adapter that is not the one on the link under its id is passed over: leave would not find
  // it there, and the note would stay behind.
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
    // Checked again on each call, since an orphan may have been given a parent after it was noted,
    // and then no longer stands for a root.
    return entity && !entity->zorParent() && entity->fwkType() == type &&
           type->zorSameKey(*entity, root);
  });
}

std::pair<EntityId, Ledger::Release> Ledger::nextRelease() {
  // Takes the newest first: of 5 and then 9, the release of 9 goes out before that of 5. There
  // must be one, which serveControlRecord makes sure of through owesRelease.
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
    // The last note fills the gap, so the order is not kept. A place counts within the lists of
    // referrers_ and not within this vector, so the note that moves stays right.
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
  // Holder and list point at each other: the note knows its place in the list, and the list entry
  // names the holder and attribute. That lets unlist work without searching the list, which may be
  // long for a popular referent.
  known->place = list.size();
  list.push_back({&holder, id});
}

void Ledger::noteReferences(StreamAdapter& holder) {
  // Starts from nothing, so that a holder can be noted again and references that it has since
  // given up do not stay listed.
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
  // The notes stay in the vector until the loop is through. If two attributes of this holder lead
  // to the same referent, unlisting one can move the other's list entry, and unlist then has to
  // find that note to correct its place.
  for (std::size_t at = 0; at < holder.entry_.references_.size(); ++at) unlist(holder, at);
  holder.entry_.references_.clear();
}

// The last in the list takes the place of the one that goes, and its holder learns of it.
void Ledger::unlist(StreamAdapter const& holder, std::size_t at) {
  auto const& reference = holder.entry_.references_[at];
  auto const found = referrers_.find(reference.referent);
  auto& list = found->second;
  auto const last = list.back();
  // Taking place 0 out of A, B, C leaves C, B, and C's note is set to 0. If the last one itself
  // goes, this writes it over itself, and the test below finds no place to correct.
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
  // Holds the adapters by Ptr and apart from referrers_, so that the caller can write through them
  // even if that changes the lists.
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
  // Tested before the note is made, since making one attaches it to the copy, even if emplace then
  // had no use for it.
  if (!dead_.contains(&copy)) dead_.emplace(&copy, make<DeathNote>(copy, dead_));
}

void Ledger::clear() {
  // Empties the notes but leaves serials_ and nextSerial_, so an id that was given out before is
  // not given out again.
  releases_.clear();
  orphansMade_.clear();
  disowned_ = 0;
  displaced_.clear();
  referrers_.clear();
  // The death notes go before kept_, whose clearing may drop the last reference to a copy and so
  // call on its note.
  dead_.clear();
  kept_.clear();
  unfollowedIds_.clear();
  // The entities may be gone by now, but lendingIs uses them only as keys. It needs lentIds_ still
  // filled to take this link out of the manager's lists.
  for (auto const& [entity, id] : lentIds_) lendingIs(entity, false);
  lentIds_.clear();
  // Walks a copy, because holdingIs erases from holding_ and would invalidate the position of a
  // loop over the set itself.
  for (auto const* adapter : std::vector(holding_.begin(), holding_.end()))
    holdingIs(*adapter, false);
  lentReferrers_.clear();
  awaiting_.clear();
  unmountedCopies_.clear();
}

} // namespace Zor::NboAttrLog
