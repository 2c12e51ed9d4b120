#pragma once

#include "Zor/attrlog/AdapterTable.h"
#include "Zor/types/ZorType.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Zor::NboAttrLog {

class Demuxer;

/// What one link knows of each id, in one place: every id that it has given out or been told of
/// and still speaks of has one entry, and each entry stands in one way at a time. Each method that
/// changes it is one transition, and nothing else changes it; `audit()` says what does not hold.
///
/// - An id on the link has its adapter in the table. The adapter says who announced the entity
///   (nobody yet: the announcement is pending), the parent id under which the peer has it, and
///   whether the link holds the entity (only one that the peer announced).
/// - An id of the peer's whose adapter this end's host has taken off the link is lent: the entry
///   holds the entity until the peer releases the id or the adapter comes back, with what was on
///   its way in and, where this end writes, what the entity owes.
/// - An id of the owner's under a root that the mirror has unmounted is unfollowed: the entry keeps
///   its type, and the entity if it can be a referent, until the owner releases it.
/// - An id of this end's that has left the link is released, first in the queue of releases that
///   the peer is owed, then no more.
/// - An id of this end's that has left the link without a release, since the peer keeps it for a
///   copy of its own, is disowned until an adapter takes it again.
///
/// Beside the entries: what refers to each entity on the link (each adapter keeps its own half of
/// that list), what the peer wrote into a reference, which references one end could not place, the
/// entities whose references are to be written again, the copies whose originals the peer released
/// as dead, and the blocks of serials from which this end's ids came.
class ZOR_API Ledger {
public:
  using Announcer = StreamAdapter::Announcer;
  /// Why the end that announced an entity no longer speaks of it.
  enum class Release : std::uint8_t { withdrawn, died };
  /// How an id stands on the link.
  enum class Standing : std::uint8_t {
    unknown,
    pending,
    known,
    lent,
    unfollowed,
    released,
    disowned
  };

  /// One id's entry, as it is now.
  struct Entry {
    Standing standing = Standing::unknown;
    Announcer announcer = Announcer::nobody;
    /// The entity that the id names here, or null: one that is unfollowed and cannot be a
    /// referent, or one that has died.
    Entity* entity = nullptr;
    /// Whether the link keeps the entity alive for the peer.
    bool held = false;
    /// The parent's id under which the peer has the entity; null for an orphan or a root.
    EntityId under;
    StreamAdapter* adapter = nullptr;
  };

  /// What the link keeps for an id that has no adapter here: one of the peer's that is lent or
  /// unfollowed, or one of this end's that is disowned, which keeps nothing else.
  struct Kept {
    Standing standing;
    Ptr<Entity> entity;
    /// The type of an unfollowed entity, so that its children are known too.
    ZorType const* type = nullptr;
    EntityId under;
    /// What was on its way in, which the adapter that the host puts back goes on with.
    Ptr<FlowIn> flowIn = nullptr;
    /// Where this end writes: what the entity owes the peer, which the adapter kept here goes on
    /// noting. Without it, the entity owes everything when it is back.
    Ptr<FlowOut> owed = nullptr;
    Ptr<StreamAdapter> adapter = nullptr;
    /// Where it owes: each reference's referent when the entity left the link. A reference that
    /// changes since is owed anyway.
    std::vector<std::pair<AttributeId, Entity const*>> references = {};
    /// What the entity logs, by which a report about one of its references is checked.
    std::span<LoggedAttr const> attrs = {};
    /// It left the link with an ancestor that its host moved to another link, and comes back
    /// with it.
    bool withAncestor = false;
    /// Where the serials of the ids that this end gave out with the adapter on the link began: the
    /// adapter that comes back under the id goes on from there.
    std::uint64_t serialsSince = 0;
  };

  /// A reference on this link, by its holder's adapter and the attribute.
  struct Referrer {
    StreamAdapter* holder;
    AttributeId id;
  };
  /// For the reference in an attribute of an entity, a referent that one end does not know.
  using UnknownReferents = std::map<std::pair<EntityId, AttributeId>, EntityId>;
  /// For each copy whose original the peer released as dead, the reactor that keeps its note.
  using DeathNotes = std::unordered_map<Entity const*, Ptr<PtrInterface::NotifieeConst>>;

  /// A root of the owner's on this link. The mirror keeps the id of one that it has unmounted,
  /// without the entity.
  struct Root {
    EntityId id;
    ZorType* type;
    Name name;
    Ptr<Entity> entity;
  };

  /// The values of a map, in its order, to be read in a loop.
  template <class Map>
  class Values {
  public:
    explicit Values(Map const& map) : map_(map) {}
    struct Iterator {
      typename Map::const_iterator at;
      auto const& operator*() const { return at->second; }
      Iterator& operator++() {
        ++at;
        return *this;
      }
      bool operator==(Iterator const&) const = default;
    };
    Iterator begin() const { return {map_.begin()}; }
    Iterator end() const { return {map_.end()}; }
    bool empty() const { return map_.empty(); }

  private:
    Map const& map_;
  };

  /// What the link does when its host puts an adapter on it.
  struct PutBack {
    /// Another adapter of the entity is on the link, whose place the adapter takes, and with it
    /// what the peer knows. Nothing else has been done.
    StreamAdapter* replaces = nullptr;
    /// The adapter has taken the id that the link lent.
    bool wasLent = false;
    /// What the entity owes, where the adapter that comes back heard every change meanwhile.
    Ptr<FlowOut> owed;
    /// What another adapter of the entity owed: the peer drops a text that it began first.
    Ptr<FlowOut> left;
    /// Whether the adapter gets a flow-out, which announces the entity unless the peer knows it.
    bool writes = false;
    /// Whether the descendants that left the link with the entity, when its host moved it away,
    /// come back with it: a read-only mirror writes no walk that would bring them back.
    bool bringsBackDescendants = false;
    /// The adapter stays off the link: a read-only mirror keeps its entity, in a copy that its
    /// host has unmounted, as the referent that the owner's id names.
    bool staysOff = false;
  };

  explicit Ledger(Demuxer& link);
  Ledger(Ledger const&) = delete;
  Ledger& operator=(Ledger const&) = delete;
  ~Ledger();

  Entry entry(EntityId const& id) const;

  // The events, each of which decides how the ids that it concerns stand afterwards, and tells the
  // link what to write. The link carries that out.

  /// The host puts an adapter on the link: it takes the place of another of the entity's, the id
  /// that the link lent, the owner's id of a referent that the mirror keeps unfollowed, or a new
  /// one. Raises what `Demuxer::bind` raises.
  PutBack putBack(StreamAdapter& adapter);
  /// The host takes the adapter off the link, whose flow-out the link has dropped. Where the peer
  /// announced the entity and the link is open, its id is lent, with what is on its way in and
  /// what the entity owes, if given; else the peer is owed a release if this end announced it.
  /// Whether the id is lent.
  bool takenOff(StreamAdapter& adapter, Ptr<FlowOut> owed);
  /// The host moves an entity to another output, which takes the adapter off this link: the id of
  /// the peer's is lent, while the adapter still stays for the move to take off.
  void movingAway(StreamAdapter& adapter);
  /// The host moves to this link an ancestor of an entity whose id this link lends, while the
  /// entity's adapter is on the link that the ancestor leaves: the entity comes back with it.
  void goesBackWithAncestor(Entity const& entity);
  /// The peer names an entity by an id that this end gave out, and has released, in what it sent
  /// before the release arrived: the adapter keeps the id that it has here, and nothing changes.
  bool bindsNothing(StreamAdapter const& adapter, EntityId const& id) const {
    return adapter.demuxer_ == &link_ && released(id);
  }
  /// The adapter, which is on no link, takes an id that the peer named: one that this end gave out
  /// names what this end announced, any other what the peer announced, which the link holds.
  void bound(StreamAdapter& adapter, EntityId const& id, Ptr<Entity> entity);
  /// The peer has released the id, which the adapter has if it is on the link. Raises
  /// AttrLogEntityException for an id that this end announced. Whether the id was a root's. A
  /// mirror's copy that its host has off, whose id the owner withdrew, waits for the owner.
  bool releasedByPeer(EntityId const& id, StreamAdapter const* adapter, bool died);
  /// The peer announces a child under an id that this end gave out to another entity, which has
  /// left its place while its parent was off the link: the peer keeps the id for its own copy, so
  /// the id is disowned without a release. The adapter that the link is to take off, if any.
  Ptr<StreamAdapter> leftWhileOff(EntityId const& id, Entity const* held);
  /// The mirror's host has unmounted a root in whose tree the adapter's entity is, and which
  /// takes it off the link: an id that the owner announced is unfollowed.
  void unfollowedAtUnmount(StreamAdapter const& adapter);
  /// The owner announces anew, in its place under that parent, a copy whose id it withdrew while
  /// the read-only mirror's host had the copy's adapter on another link: the copy stays off this
  /// one, and the new id is lent for it, which its adapter takes when its host moves it back.
  /// Whether it is.
  bool lentAnew(EntityId const& id, Entity& copy, EntityId const& parent);
  /// The peer announces a child under a parent that is on the link, by an id that this end left
  /// unfollowed when the peer announced the child under the same parent while its host had the
  /// parent off: that announcement was lost, and this one takes the id.
  void announcedAgainUnder(EntityId const& id, EntityId const& parent);

  // Switches, closes and announced children: each decides how the ids that it concerns stand
  // afterwards, and tells the link what to write.

  /// The host switches an adapter on the link on again, which heard nothing while it was off: its
  /// references are noted anew. Whether it owes everything, which it does where this end writes,
  /// unless the mirror leaves its entity for the owner to announce and has not announced it.
  bool switchedOn(StreamAdapter& adapter);
  /// An adapter off the link hears a change of its entity, or may miss changes from now on (its
  /// host switches it off, or it leaves for another link or none): where its id is lent with this
  /// very adapter, the flow-out that notes what it owes, in which the link marks that. Else null.
  FlowOut* changedWhileOff(StreamAdapter const& adapter) const;
  /// The link closes: every id comes to be unknown, with nothing held and nothing owed. Each
  /// adapter leaves through `detach`, which takes it off its entity, and no entity that the link
  /// kept goes before every adapter has.
  void closed(std::function<void(StreamAdapter&)> const& detach);
  /// What the link does with a child that the peer announces under a parent on the link.
  struct ChildAnnounced {
    /// The id is lent for that child, whose adapter its host has off: the child stays off the
    /// link, in its place, until the host puts the adapter back, and nothing is bound.
    bool staysOff = false;
  };
  /// The peer announces a child by an id under a parent on the link.
  ChildAnnounced childAnnounced(EntityId const& id, Entity const& child) const;
  /// The adapter of a child that the peer announced under a parent on the link has bound the id
  /// (`Demuxer::bind`): the peer has the child under the parent's id, unless the adapter keeps an
  /// id of this end's that the peer named before its release arrived.
  void childBound(StreamAdapter& adapter, EntityId const& id, EntityId const& under);
  /// This end announces a child under a parent on the link, and the peer knows the child's adapter
  /// already: whether that adapter leaves the link first, and the child is announced anew.
  bool announcesChildAnew(StreamAdapter const& parent, StreamAdapter const& child) const;
  /// What the mirror does with a child that the owner announces under a parent that it does not
  /// follow.
  struct UnfollowedChild {
    /// The child in the lent parent's place that takes the id, which the link binds to it under
    /// the parent; else nothing is bound.
    Entity* inPlace = nullptr;
  };
  /// The owner announces a child of that type by an id, in an attribute of a parent whose id
  /// (`parentId`) is unfollowed or lent (`parent`), and `made` is the child that the record
  /// describes. An unfollowed child of a lent parent remembers the parent, under which a later
  /// announcement takes the id. Raises what `Demuxer::checkAnnouncedId` raises.
  UnfollowedChild unfollowedChild(EntityId const& parentId, Kept const& parent, AttributeId attr,
                                  ZorType const* type, Ptr<Entity> const& made, EntityId const& id);

  // The ids

  /// An id for an entity that this end announces, which no link of the process has given out.
  EntityId newId();
  /// Whether this link has given out the id, for an entity of this end's.
  bool gaveOut(EntityId const& id) const;
  /// Notes an id by which the peer announces an entity.
  void peerAnnounced(EntityId const& id);
  /// Whether a reference that this end wrote can name that id and still be unknown to the peer:
  /// the id is one that this link gave out, or one that the peer has released.
  bool peerMayNotKnow(EntityId const& id) const;

  // On the link

  /// Null if the id is not in use. No reference is added.
  StreamAdapter* adapter(EntityId const& id) const { return adapters_[id]; }
  /// All of them as they are now, in the order of their ids.
  std::vector<Ptr<StreamAdapter>> adapters() const { return adapters_.all(); }
  std::size_t size() const { return adapters_.size(); }
  /// The adapter comes onto the link under a free id, which it is to announce or the peer has.
  void enter(StreamAdapter& adapter, EntityId const& id);
  /// The adapter takes the place of another of the same entity, and what the peer knows of that.
  void replace(StreamAdapter& adapter, StreamAdapter& other);
  /// The peer has announced the entity of an adapter on the link under its id.
  void announcedByPeer(StreamAdapter& adapter, Ptr<Entity> held);
  /// The peer knows the adapter's entity, and has it under that parent's id where one is given. If
  /// nobody had announced it, this end has.
  void placed(StreamAdapter& adapter, std::optional<EntityId> const& under);
  /// What is on its way in for the adapter's entity, which goes on where an adapter comes back.
  void flowInIs(StreamAdapter& adapter, Ptr<FlowIn> flow) {
    adapter.entry_.flowIn_ = std::move(flow);
  }
  /// The adapter leaves the link: the peer is owed a release if this end announced the entity, and
  /// what the link knew of its references goes. The caller drops its flow-out first. Letting go
  /// of the entity comes last, since that may be its end, and its handlers may do anything.
  Ptr<StreamAdapter> leave(EntityId const& id, Release why);
  /// The peer keeps the id for another entity: the adapter leaves without a release.
  void disown(StreamAdapter& adapter);
  /// Whether the id is one of this end's that has left the link with a release, sent or owed: the
  /// peer may name it in what it sent before the release arrived, and lets go of it then.
  bool released(EntityId const& id) const {
    return !adapters_[id] && gaveOut(id) && !isDisowned(id);
  }
  /// Whether the id is one of this end's that has left the link with a release, and that this end
  /// gave out while the parent had its id here, on the link or lent: it can be a child that this
  /// end announced under the parent. One from before names an entity that was never there.
  bool releasedUnder(EntityId const& id, EntityId const& parent) const;

  // Lent and unfollowed

  /// The id's entry if it is lent, else null.
  Kept* lent(EntityId const& id);
  Kept const* lent(EntityId const& id) const;
  /// Whether the id is lent for that entity: the peer names it, and its adapter stays off until
  /// the host puts it back.
  bool keptOff(EntityId const& id, Entity const& entity) const {
    auto const* kept = lent(id);
    return kept && kept->entity == &entity;
  }
  /// The id under which the entity is lent, or null.
  EntityId const* lentIdOf(Entity const* entity) const;
  void lend(EntityId const& id, Kept kept);
  /// Takes the lent entry out, if there is one.
  std::optional<Kept> unlend(EntityId const& id);
  /// Calls `f(id, entry)` for each lent id, in their order.
  void forEachLent(auto const& f) const {
    for (auto const& [id, kept] : kept_) {
      if (kept.standing == Standing::lent) f(id, kept);
    }
  }
  /// Calls `f(id, entry)` for each lent or unfollowed id, in their order.
  void forEachKept(auto const& f) const {
    for (auto const& [id, kept] : kept_) {
      if (kept.standing != Standing::disowned) f(id, kept);
    }
  }
  Kept const* unfollowed(EntityId const& id) const;
  /// The owner's id under which the mirror keeps the entity unfollowed, or null. A reference that
  /// this end writes to it names that id: the owner still has the entity under it.
  EntityId const* unfollowedIdOf(Entity const* entity) const;
  /// With the parent under which the owner announced the entity while the host had the parent off
  /// the link, where it did.
  void unfollow(EntityId const& id, ZorType const* type, Ptr<Entity> referent,
                EntityId const& under = {});
  /// The mirror's host has unmounted the root of an entity that it had taken off the link: the
  /// owner's id for it is unfollowed, as if the adapter had been on the link, and what comes back
  /// onto the link later is the host's and not the owner's. The entity stays only if it can be a
  /// referent.
  void unmountedWhileLent(EntityId const& id);
  /// Whether the entity is a copy of a root that the mirror's host has unmounted and not mounted
  /// again, or is in one, whether the owner still has the root on the link or has let go of it
  /// since: a copy that stays as it is, and that the mirror does not announce.
  bool inUnfollowedTree(Entity const& entity) const;
  /// Whether the mirror leaves the entity for the owner to announce, even where its host puts an
  /// adapter on it: a root that it receives the owner's into, or what is in an unmounted copy.
  bool ownersToAnnounce(Entity const& entity) const {
    return receives(&entity) || inUnfollowedTree(entity) || awaitsOwner(entity);
  }
  /// The owner has withdrawn the id of a copy that is still in its place at a writing mirror,
  /// because the owner's host took the entity's adapter off, or of one that a mirror's host had
  /// taken off the link: the owner announces its entity anew once its own host puts it back, and
  /// the copy takes that id where the owner places it, rather than go out as an entity of a writing
  /// mirror's that would cross the owner's announcement and replace the owner's entity. At a
  /// read-only mirror the copy stays off the link meanwhile (`lentAnew`).
  void awaitOwner(Ptr<Entity> copy, EntityId const& withdrawn) {
    auto const* at = copy.get();
    awaiting_.insert_or_assign(at, Awaiting{std::move(copy), withdrawn});
  }
  /// One that has left its place since has none for the owner to announce it in.
  bool awaitsOwner(Entity const& copy) const { return withdrawnIdOf(copy) != nullptr; }
  /// The id that the owner withdrew from a copy that waits for it, by which a walk of the copy's
  /// parent names it: the owner keeps its entity there and announces it anew.
  EntityId const* withdrawnIdOf(Entity const& copy) const;
  /// Whether it waits in a root that is on the link still: one whose root the owner has unmounted
  /// or taken off since may be announced as the mirror's, as a referent, for its root may never
  /// come back.
  bool awaitsOwnerOnLink(Entity const& copy) const;
  /// A copy that waited for the owner has left its place: the owner has none to announce it in, and
  /// the copy is its host's from now on. Whether the link announces it: where it waited and the
  /// mirror writes; a read-only mirror announces nothing.
  bool awaitsNoMore(Entity const& copy);
  /// Lets go of the copies that have left their places since they began to wait: none of them
  /// waits any more, and one that its host let go of dies with its subtree and its adapters.
  void letGoOfCopiesThatLeft() {
    if (!awaiting_.empty())
      std::erase_if(awaiting_, [](auto const& at) { return !at.second.copy->parent(); });
  }
  /// The peer has released the id: whatever is kept for it goes.
  void forget(EntityId const& id);

  // Roots

  /// In the order in which they were first mounted.
  Values<std::map<std::uint64_t, Root>> roots() const {
    return Values<std::map<std::uint64_t, Root>>(roots_);
  }
  /// The root with that entity, or null.
  Root const* rootOf(Entity const* entity) const;
  /// Whether a root has that type and name.
  bool rootNamed(ZorType const* type, Name const& name) const;
  /// Whether a root may have the key of an entity of that type and name, by `f(root)`: it is called
  /// for the roots of that type, or only for those of that name where the type's key has the name.
  bool anyRootLike(ZorType const* type, Name const& name, auto const& f) const {
    return anyLike(type, name, rootByName_, rootByType_,
                   [&](std::uint64_t at) { return f(roots_.at(at)); });
  }
  /// The roots with those entities, in the order of `roots()`.
  std::vector<Root> rootsAmong(std::unordered_set<Entity const*> const& entities) const;
  /// The owner has published a root, or has published it again under another id; or the mirror
  /// has heard of a root's mount.
  void rootIs(Root root);
  /// The root under that id is no longer mounted. Whether it was.
  bool rootDel(EntityId const& id);
  /// The mirror's host has unmounted the root: its id stays, without the entity. So it does where
  /// the owner's root has arrived into the entity and its mount record is still on its way.
  void rootLeft(Entity const& entity);
  /// The mirror has made the adapter's entity for an orphan that the owner announced, which no root
  /// of the host's took in: a root whose mount record is on its way, or a referent.
  void orphanMade(StreamAdapter& adapter);
  /// Whether such an orphan, of the same type and key as the entity, is on the link as an orphan
  /// still: the owner does not send it again.
  bool orphanArrivedLike(Entity const& root) const;
  /// The roots that the mirror's host has mounted to receive the owner's into, in the order of
  /// their mounts.
  Values<std::map<std::uint64_t, Ptr<Entity>>> receivers() const {
    return Values<std::map<std::uint64_t, Ptr<Entity>>>(receivers_);
  }
  bool receives(Entity const* entity) const { return receiverAt_.contains(entity); }
  /// The same for the receivers.
  bool anyReceiverLike(ZorType const* type, Name const& name, auto const& f) const {
    return anyLike(type, name, receiverByName_, receiverByType_,
                   [&](std::uint64_t at) { return f(receivers_.at(at)); });
  }
  void receiverIs(Ptr<Entity> root);
  /// Whether it was one.
  bool receiverDel(Entity const& root);
  /// The entities of the roots and the receivers.
  std::vector<Entity const*> trees() const;

  // The mounts and unmounts, each of which decides how the ids in the root's tree stand afterwards,
  // and tells the link what to do. The link carries that out.

  /// The host mounts a root. The mirror's waits to receive the owner's, unless it does already;
  /// it raises NameInUseException where the owner's root has arrived on this link already, also
  /// where only its announcement has. Whether the link publishes it: the owner's that is not
  /// mounted yet, which owes its releases first and then the mount record that announces it.
  bool rootMounted(Ptr<Entity> const& root);
  /// What the link does when the owner's host unmounts a root.
  struct OwnerUnmount {
    /// The root's id, if it was mounted.
    EntityId id;
    /// The adapters that leave the link, in the order of their ids: the link takes each off, and
    /// holds its entity until all have left, which owes the peer a release for one that this
    /// end announced.
    std::vector<Ptr<StreamAdapter>> leaving;
    /// What the ledger kept for the lent ids that it has let go of: the link lets go of it once
    /// the adapters have left.
    std::vector<Kept> letGo;
    /// Whether the link writes the mount record that says the root is unmounted: another root
    /// leads to it, so it stays on the link.
    bool writesMount = false;
  };
  /// The owner's host unmounts a root. The root is no longer mounted; what only its tree leads to
  /// leaves the link, or everything that no remaining root leads to where the link is due a walk,
  /// with the lent ids among it. Nothing is done for a root that is not mounted.
  OwnerUnmount ownerUnmounted(Entity& root);
  /// The mirror's host unmounts a root that it receives the owner's into, or that it follows: the
  /// root's id stays, without the entity, and the lent ids in its tree are unfollowed. The
  /// adapters that leave the link with it, in the order of their ids: for each whose entity is
  /// still there, the link calls `unfollowedAtUnmount` and takes it off, which owes a release for
  /// one that this end announced. None for a root that is neither.
  std::vector<Ptr<StreamAdapter>> mirrorUnmounted(Entity& root);
  /// The mirror has the owner's mount record for the adapter's root. Mounted, the root is listed,
  /// and AttrLogEntityException is raised for a child, NameInUseException for a second id of one
  /// root or a root that has arrived into another entity. Unmounted, it is not: the answer is
  /// false, and the link takes off the adapters of `ownAnnouncementsIn` the root.
  bool mountReceived(StreamAdapter& adapter, bool mounted);
  /// The adapters of what this end announced that only the root leads to, in the order of their
  /// ids: they leave the link where the owner has taken the root off it.
  std::vector<Ptr<StreamAdapter>> ownAnnouncementsIn(Entity& root) const;
  /// A root that the mirror's host has mounted to receive the owner's into, which has the type and
  /// key of the one announced and which the owner does not know; or null.
  Ptr<Entity> mountedRootLike(Entity const& announced) const;
  /// The adapters of what no root leads to, in the order of their ids.
  std::vector<Ptr<StreamAdapter>> unreachableFromRoots() const;
  /// The adapters of what the root leads to and no other root does, in the order of their ids.
  /// Where given, `visited` gets every entity that the walk reached, the root first; if the root
  /// is in another root's tree, the walk reaches none.
  std::vector<Ptr<StreamAdapter>> onlyReachableFrom(Entity& root,
                                                    std::vector<Entity*>* visited = nullptr) const;

  // Releases

  bool owesRelease() const { return !releases_.empty(); }
  /// The releases that the peer is owed, in the order in which they go.
  std::vector<std::pair<EntityId, Release>> const& releases() const { return releases_; }
  /// The next release that the peer is owed, which leaves the queue.
  std::pair<EntityId, Release> nextRelease();

  // References

  /// Notes what a reference of an adapter's entity leads to now, or null.
  void referenceIs(StreamAdapter& holder, AttributeId id, Entity const* referent);
  /// Notes every reference of the adapter's entity anew, after it heard nothing for a while.
  void noteReferences(StreamAdapter& holder);
  void forgetReferences(StreamAdapter& holder);
  /// The holders on this link whose reference leads to the entity now, which is only compared.
  std::vector<std::pair<Ptr<StreamAdapter>, AttributeId>> referencesTo(Entity const* entity) const;
  /// The lent holders that owe what they hear, whose reference leads to the entity now.
  std::vector<std::pair<EntityId, AttributeId>> lentReferencesTo(Entity const* entity) const;
  /// An orphan that a lent holder that owes what it hears refers to, which is on no link here and
  /// has the type and key of the one announced; or null. The peer has announced its original anew,
  /// and what it wrote meanwhile into the holder's reference did not arrive.
  Ptr<Entity> lentReferentLike(Entity const& announced) const;
  /// For a reference, the id of the referent that the peer wrote into it, or null.
  EntityId const* peersReference(EntityId const& holder, AttributeId id) const;
  void peersReferenceIs(EntityId const& holder, AttributeId id, EntityId const* referent);

  // What one end could not place

  void toReportIs(EntityId const& holder, AttributeId id, EntityId const& referent) {
    toReport_[{holder, id}] = referent;
  }
  void reportedIs(EntityId const& holder, AttributeId id, EntityId const& referent) {
    reported_[{holder, id}] = referent;
  }
  UnknownReferents const& toReport() const { return toReport_; }
  UnknownReferents const& reported() const { return reported_; }
  /// The first of them, which leaves the list.
  UnknownReferents::node_type nextToReport() { return toReport_.extract(toReport_.begin()); }
  UnknownReferents::node_type nextReported() { return reported_.extract(reported_.begin()); }
  /// Those that this end is to report of a holder.
  UnknownReferents holdersToReport(EntityId const& holder) const;
  void toReportAre(UnknownReferents asks) { toReport_.merge(asks); }

  // What is to be written again, and what has died

  /// The references to the entity are to be written again, which announces it anew.
  void displaced(Entity const& entity) { displaced_.insert(&entity); }
  bool anyDisplaced() const { return !displaced_.empty(); }
  std::unordered_set<Entity const*> takeDisplaced() { return std::exchange(displaced_, {}); }
  /// The peer released the original of a copy in a tree as dead. The note goes when the last
  /// reference to the copy does, or when the link closes.
  void died(Entity const& copy);
  bool hasDied(Entity const& copy) const { return dead_.contains(&copy); }

  /// The link has closed: nothing is held, and nothing is owed.
  void clear();
  /// What does not hold; empty if all is well. With `idle`, also what holds once both ends have
  /// sent and received all.
  std::string audit(bool idle = false) const;

private:
  /// Whether an id is of the peer's role.
  bool isPeers(EntityId const& id) const;
  bool isDisowned(EntityId const& id) const {
    if (disowned_ == 0) return false;
    auto const found = kept_.find(id);
    return found != kept_.end() && found->second.standing == Standing::disowned;
  }
  void unlist(StreamAdapter const& holder, std::size_t at);
  /// The id's entry, if it is unfollowed, is no longer found by its entity.
  void unindexUnfollowed(EntityId const& id);
  void unindex(std::uint64_t root);
  /// Tells the process whether this link lends the entity, or carries the adapter, which holds
  /// its entity by a counted reference.
  void lendingIs(Entity const* entity, bool lends);
  void holdingIs(StreamAdapter const& adapter, bool holds);
  using NameKey = std::pair<ZorType const*, std::string>;
  static NameKey nameKey(ZorType const* type, Name const& name);
  /// By a key and then by place, so that each leaves without a walk of those of the same key.
  using ByName = std::set<std::pair<NameKey, std::uint64_t>>;
  using ByType = std::set<std::pair<ZorType const*, std::uint64_t>>;
  /// Whether `f(at)` holds for the place of one of the same type, and of the same name where the
  /// type's key has the name. In the order of their places.
  static bool anyLike(ZorType const* type, Name const& name, ByName const& byName,
                      ByType const& byType, auto const& f) {
    auto const any = [&](auto const& index, auto const& key) {
      for (auto at = index.lower_bound({key, 0}); at != index.end() && at->first == key; ++at) {
        if (f(at->second)) return true;
      }
      return false;
    };
    return type->zorKeyHasName() ? any(byName, NameKey(type, name.view())) : any(byType, type);
  }

  Demuxer& link_;
  AdapterTable adapters_;
  std::map<EntityId, Kept> kept_;
  /// The roots by the order of their first mount, and where to find each by its entity, its id,
  /// and its type and name, so that no call looks at the other roots.
  std::map<std::uint64_t, Root> roots_;
  std::unordered_map<Entity const*, std::uint64_t> rootAt_; // keys only compared
  std::multimap<EntityId, std::uint64_t> rootById_;
  ByName rootByName_;
  ByType rootByType_;
  std::map<std::uint64_t, Ptr<Entity>> receivers_;
  std::unordered_map<Entity const*, std::uint64_t> receiverAt_; // keys only compared
  ByName receiverByName_;
  ByType receiverByType_;
  /// The type and name of each root that the mirror's host has unmounted, and whose id the owner
  /// has let go of since, until the host mounts it again: its copy stays as it is.
  std::set<NameKey> unmountedCopies_;
  /// What the next root or receiver is numbered.
  std::uint64_t nextMount_ = 0;
  /// The ids of the entries on the link that were made for orphans, by type, since a root is
  /// looked for among those of its own.
  std::map<ZorType const*, std::set<EntityId>> orphansMade_;
  /// How many of the entries are disowned, so that an id that comes onto the link looks for its
  /// entry only if there can be one.
  std::size_t disowned_ = 0;
  struct Awaiting {
    Ptr<Entity> copy;
    EntityId withdrawn;
  };
  /// The copies that wait for the owner to announce them anew (`awaitOwner`). Each is held until
  /// the link's next receive or output after it left its place (`letGoOfCopiesThatLeft`), so the
  /// list holds no more than the copies in the link's trees whose ids the owner withdrew, and keeps
  /// no copy that its host removed and let go of alive, nor its subtree or their adapters.
  std::map<Entity const*, Awaiting> awaiting_;
  std::unordered_map<Entity const*, EntityId> lentIds_; // keys only compared
  /// The unfollowed entries that keep their entities, by entity.
  std::unordered_map<Entity const*, EntityId> unfollowedIds_; // keys only compared
  /// The adapters on this link that hold their entities by counted references.
  std::unordered_set<StreamAdapter const*> holding_;
  /// For each referent, the lent holders that note their references, and the attribute: a set, so
  /// that a holder leaves it without a walk of the others.
  std::unordered_map<Entity const*, std::set<std::pair<EntityId, AttributeId>>> lentReferrers_;
  std::vector<std::pair<EntityId, Release>> releases_;
  UnknownReferents toReport_;
  UnknownReferents reported_; // by the peer
  /// It counts only while the reference still leads there: the host may have written it meanwhile
  /// unheard.
  std::map<std::pair<EntityId, AttributeId>, EntityId> peersReferences_;
  std::unordered_set<Entity const*> displaced_; // only compared, never followed
  /// For each referent, the references on this link that led to it when their adapters last
  /// heard, with the place of each in its adapter's notes.
  std::unordered_map<Entity const*, std::vector<Referrer>> referrers_; // keys are only compared
  /// The serials of this end's ids: blocks taken from the process, [first, end) each, which double
  /// in size, so that a link that lives long keeps few. It has given out those below `nextSerial_`.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> serials_;
  std::uint64_t nextSerial_ = 0;
  /// The highest id of the peer's role by which it has announced an entity on this link.
  std::uint64_t highestPeersId_ = 0;
  /// Copies in a tree whose originals the peer has released as dead: what it announces in their
  /// place is another entity. The mark on the entity says whether it still holds, and this says
  /// that it is this link's. Each copy's weak reactor takes its note away when the copy goes.
  DeathNotes dead_;
  /// The adapters that the last unmount which walked the link left on it.
  std::size_t collectedAt_ = 0;
};

} // namespace Zor::NboAttrLog
