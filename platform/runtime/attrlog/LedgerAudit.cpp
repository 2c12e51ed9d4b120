// The check that what a link knows of each id holds together.

#include "Zor/attrlog/Ledger.h"

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/types/ZorType.h"

namespace Zor::NboAttrLog {

// Cross-checks the link's tables of kept ids, adapters, references, roots, receivers and reports
// against the indexes that lead back into them, and changes none of them. Each mismatch adds a
// line to the text that adapters_.audit() started, so one call shows all that it finds. Most
// tables are checked in two steps: each entry is looked up in its index, then totals are compared,
// which shows index entries that no longer have an owner. Pass idle as true only when nothing is
// in transit on the link, since one check on unfollowed ids can fail until a release arrives.
std::string Ledger::audit(bool idle) const {
  auto faults = adapters_.audit();
  auto const fault = [&](String8 const& text) { faults.append(text.view()).append("\n"); };
  // Adding 0ull widens the value to unsigned long long, the type that %llu reads from the argument
  // list.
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
      // A disowned entry is a bare marker, so the checks for lent and unfollowed ids below do not
      // apply and the loop moves on.
      if (kept.entity || kept.type || kept.adapter || kept.owed || kept.flowIn)
        fault(format("disowned id %llu keeps an entity or what it owes", number(id)));
      continue;
    }
    // What this end keeps for the peer's ids, it keeps only until the peer releases them.
    if (adapters_[id] || !id.isOdd())
      fault(format("kept id %llu is in use or not the peer's", number(id)));
    if (kept.standing == Standing::unfollowed) {
      if (!kept.type) fault(format("unfollowed id %llu has no type", number(id)));
      // An unfollowed id may be known by its type alone. Only one with an entity can be in
      // unfollowedIds_, so only those are counted for the comparison of sizes below.
      if (kept.entity) ++unfollowedCount;
      // The lookup has to lead back to this very id: if the entity kept under 7 is found under 9,
      // that is a fault just as if it were not found.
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
    // The entry is already counted as lent here, so one without an entity also counts in the
    // comparison with lentIds_.
    if (kept.standing != Standing::lent || !kept.entity) {
      fault(format("kept id %llu is neither lent nor unfollowed", number(id)));
      continue;
    }
    if (!isPeers(id)) fault(format("lent id %llu is not the peer's", number(id)));
    if (auto const* by = lentIdOf(kept.entity.get()); !by || *by != id)
      fault(format("lent id %llu is not found by its entity", number(id)));
    // An entity has one id on a link, and a lent one has its adapter off. An adapter found here
    // would name it a second time, whether the link is idle or not.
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
  // The loop showed that each note is listed. Equal totals show the reverse: with three notes and
  // four listed entries, one entry has outlived its holder or its reference.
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
    // The link has to be listed exactly once for the entity. Both a missing entry and a repeated
    // one are faults.
    if (lentBy == manager.lentBy_.end() || std::ranges::count(lentBy->second, &link_) != 1)
      fault(format("the process does not know that lent id %llu is lent here", number(id)));
  }
  // These are plain pointers that are followed here, so an adapter has to leave holding_ before it
  // is destroyed.
  for (auto const* adapter : holding_) {
    if (adapter->demuxer_ != &link_ || adapters_[adapter->id_] != adapter)
      fault(format("id %llu holds its entity, but is not on the link", number(adapter->id_)));
  }
  // The two sides must be opposites, so equality is the fault: nothing held while the manager
  // lists the link, or something held while it does not.
  if (holding_.empty() == manager.holdingLinks_.contains(&link_))
    fault("the process does not know whether adapters on the link hold their entities");
  for (auto const& [id, why] : releases_) {
    if (!gaveOut(id)) fault(format("a release is owed for id %llu, which is not ours", number(id)));
  }
  // A read-only mirror announces nothing itself, and a closed link sends nothing more, so an
  // adapter unknown to the peer is a fault only where this end writes and the link is open.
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
      // An adapter without an entity has no type to look under, so it takes the end iterator and
      // is reported as well.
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
      // The place is an index into the referent's list, so whatever moves an entry in that list
      // has to update its holder's note. The bound is tested before the list is read: place 2 in a
      // list of two is reported, not followed.
      if (listed == referrers_.end() || place >= listed->second.size() ||
          listed->second[place].holder != adapter || listed->second[place].id != attr)
        fault(format("the reference %d of id %llu is not listed where it says", attr, number(id)));
    }
    references += adapter->entry_.references_.size();
    // One that heard every change knows what each of its references leads to.
    auto const* entity = adapter->zorNotifierEntity();
    // While notifications are off, changed references go unnoted until switchedOn() calls
    // noteReferences(), so the notes may lag behind the entity.
    if (!entity || !adapter->hasNotificationActive()) continue;
    // The callback captures nothing and gets its state through a void pointer. The pair lives on
    // this stack frame, which is enough as it is used only during the walk.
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
    // Several roots may share an id, so the range is searched for the entry that leads to this
    // place.
    auto const [first, last] = rootById_.equal_range(root.id);
    bool const byId =
        std::any_of(first, last, [&](auto const& entry) { return entry.second == at; });
    // A root may have no entity. It is then missing from rootAt_ but still in the other three
    // indexes, which is why rootAt_ is compared with withEntity and the others with roots_.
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
  // The indexes by name and by type are compared by size alone; only receiverAt_ is looked up
  // entry by entry.
  if (receiverAt_.size() != receivers_.size() || receiverByName_.size() != receivers_.size() ||
      receiverByType_.size() != receivers_.size())
    fault("the index of the receivers holds more than the receivers");
  for (auto const* table : {&toReport_, &reported_}) {
    for (auto const& [reference, referent] : *table) {
      // A holder may be off the link and still have reports, provided its id is lent: takenOff()
      // puts them back once it has lent the id.
      if (!adapters_[reference.first] && !lent(reference.first))
        fault(format("a report names holder %llu, which the link does not know",
                     number(reference.first)));
    }
  }
  return faults;
}

} // namespace Zor::NboAttrLog
