#pragma once

#include "Zor/attrlog/Ledger.h"
#include "Zor/attrlog/Link.h"

#include <exception>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace Zor::NboAttrLog {

/// The engine of a Link. It holds the link's stream adapters by entity id, hands each record to the
/// one it addresses, and gives their flow-outs turns.
class ZOR_API Demuxer : public PtrInterface {
public:
  /// A link is established from the start, since its peer brackets what it sends again with
  /// markers. A host whose peer uses sync-mode records for that sets one of the earlier states.
  enum State : unsigned int { opening, synchronising, established, closed };

  using Release = Ledger::Release;

  explicit Demuxer(Link::Options const& options);

  State state() const { return state_; }
  void stateIs(State state);
  bool isMirror() const { return isMirror_; }
  bool bothEndsWrite() const { return bothEndsWrite_; }
  Ptr<Out> const& out() const { return out_; }
  /// The flags of an adapter that has no parent to take them from.
  ReactorFlags adapterFlags() const;

  /// How many enumerators have arrived that this build does not know.
  std::uint64_t unknownEnums() const { return unknownEnums_; }
  void unknownEnumsInc(unsigned int count) { unknownEnums_ += count; }

  // The adapters

  /// All of them as they are now, in the order of their ids.
  std::vector<Ptr<StreamAdapter>> reactor() const { return ledger_.adapters(); }
  /// Null if the id is not in use. No reference is added.
  StreamAdapter* reactor(EntityId const& id) const { return ledger_.adapter(id); }
  /// The adapter of the entity on this link, switched on or off, or null. No reference is added.
  StreamAdapter* reactorOf(Entity const& entity) const;
  /// The entity that the peer means by an id, or null.
  Entity* referent(EntityId const& id) const;
  /// What this link knows of each id.
  Ledger const& ledger() const { return ledger_; }
  /// What does not hold of what this link knows of its ids; empty if all is well. Tests run it
  /// after every step, and with `idle` once the links are idle.
  std::string audit(bool idle = false) const { return ledger_.audit(idle); }
  /// Enters an adapter under a new id, which the peer has yet to be told, or under the peer's own
  /// if the peer announced the entity and has not released it. Where this end writes, the adapter
  /// gets a flow-out that owes everything, and announces the entity in its first turn unless that
  /// has been done by then. Under the peer's id it owes only what changed while it was off the
  /// link, if the link heard every such change.
  void reactorIs(StreamAdapter& adapter);
  /// The host switches an adapter on this link on again: it notes its references anew, and owes
  /// everything where this end writes.
  void switchedOn(StreamAdapter& adapter);
  /// An adapter off its link hears a change of its entity, which the peer is owed once it is back.
  /// With 0 it may miss changes from now on, so the entity owes everything.
  void changedWhileOff(StreamAdapter const& adapter, AttributeId id);
  /// Tells the peer of an adapter's entity, if it does not know it: a root of this owner by its
  /// mount, another entity through its parent where an ancestor is on the link, else by itself.
  /// Raises EntityIdUnavailableException while that cannot be written yet.
  void announce(StreamAdapter& adapter);
  /// The peer knows the adapter's entity, under that parent's id where one is given; if nobody
  /// had announced it, this end has.
  void placed(StreamAdapter& adapter, std::optional<EntityId> const& under) {
    ledger_.placed(adapter, under);
  }
  /// The peer announces a child under a parent that is on the link: see
  /// `Ledger::announcedAgainUnder`.
  void announcedAgainUnder(EntityId const& id, EntityId const& parent) {
    ledger_.announcedAgainUnder(id, parent);
  }
  /// See `Ledger::lentAnew`.
  bool lentAnew(EntityId const& id, Entity& copy, EntityId const& parent) {
    return ledger_.lentAnew(id, copy, parent);
  }
  /// Enters an adapter under an id of the peer's, and has it hold its entity until the peer
  /// releases that. Raises AttrLogEntityException if the id is taken.
  void bind(StreamAdapter& adapter, EntityId const& id);
  /// The adapter of a child that the peer announced under a parent on the link has bound the id.
  void childBound(StreamAdapter& adapter, EntityId const& id, EntityId const& under) {
    ledger_.childBound(adapter, id, under);
  }
  /// Takes an adapter out. If this end announced the entity, the peer is told to release it.
  Ptr<StreamAdapter> reactorDel(EntityId const& id, Release why = Release::withdrawn);
  /// Takes an adapter out at its host's request. Since the peer makes a new copy of an entity that
  /// it hears of by itself again, every reference to this one is written again too.
  void withdraw(StreamAdapter& adapter);
  /// Before a move takes an entity's descendants off this link: keeps the id of each that the peer
  /// announced, as `withdraw` does for the entity, since the peer still names it by that id. Its
  /// adapter takes the id again when it comes back. A descendant whose adapter leaves this link
  /// with the move, and that another link lends, goes back there with the entity.
  void lendDescendants(Entity& entity, Ptr<Out> const& to);
  /// This end's host has taken a root's adapter off: the peer lets go of what it announced in the
  /// root's tree, and this end does the same.
  void dropPeersAnnouncementsIn(Entity& root);
  /// Writes the releases that are owed, before records that announce successors of their entities.
  void sendReleases() {
    while (ledger_.owesRelease()) sendRelease();
  }
  /// Takes out the adapters of an entity and its descendants so that they can be announced anew.
  /// Every reference to one of them is written again.
  void displace(StreamAdapter& adapter);

  /// Whether a reference that this end wrote can name that id and still be unknown to the peer:
  /// the id is one that this link gave out, or one that the peer has released.
  bool peerMayNotKnow(EntityId const& id) const { return ledger_.peerMayNotKnow(id); }
  /// Where the peer announces a child by an id that this end gave out to another entity than
  /// `held`, the one there: that entity has left its place while its parent was off the link, and
  /// the peer has kept the id for its own copy of it. The id now names the child that is made
  /// there, and the entity that had it leaves the link without a release.
  void forgetLeft(EntityId const& id, Entity const* held);
  /// Whether the peer announces again, under the parent that it had, a child of its own that this
  /// end's host has taken out of that place, where `held` is now, or a child of this end's that
  /// this end released after giving out its id under this parent, with nothing in its place now:
  /// the peer has yet to hear of that. Where both ends write, this end's removal is on its way or
  /// owed, and settles the child at both ends, so the announcement is one that the removal
  /// overtakes.
  bool removedHere(EntityId const& id, EntityId const& parent, Entity const* held) const;
  /// The peer's walk has left out a child, which has left its place here: a copy that waited for
  /// the owner to announce it anew waits no more, and one that its host has put an adapter on is
  /// the host's own, announced as one that the host put back outside a tree would be.
  void sweptAway(Entity& child);
  /// Raises AttrLogEntityException unless the peer may announce `entity`, or a new one, by that id.
  void checkAnnouncedId(EntityId const& id, Entity const* entity) const;
  /// Before the peer's child announcement is applied: raises NameInUseException if it shows a
  /// second owner under a parent that another open mirror link has by the same odd id. `held` is
  /// the child in that place that would take the id, or null.
  void checkOneOwnerUnder(StreamAdapter const& parent, EntityId const& id,
                          Entity const* held) const;
  /// Whether another mirror link is applying a record for the adapter's entity, which it has under
  /// the same odd id as this link: what changes is that owner's, and this link's peer's too.
  bool isTwinsRecord(StreamAdapter const& adapter) const;
  /// Whether a child is another entity than the one the peer announces in its place: it is bound to
  /// another id, or its original has died. For a member that raises NameInUseException.
  bool checkEphemeralEntityDeletion(Entity* child, EntityId const& id, bool isMember) const;
  /// A referent outside the tree has no place by which a mirror could find it again on a new link.
  /// If `held` can be the copy of what was `announced`, which only the link and the caller hold so
  /// far, it takes over that one's id and the answer is true.
  bool standIn(Entity& held, Entity& announced);

  // Deferred output

  /// Gives the adapter a flow-out, unless it has one, and a place at the end of the schedule.
  void createFlowOut(Ptr<StreamAdapter> const& adapter, ConnectDesc const& desc, bool,
                     AttributeId start);
  std::size_t flowOutCount() const { return schedule_.size(); }
  /// Asks the peer to write a reference again, because this end does not know the referent.
  void reportUnknownReferent(EntityId const& holder, AttributeId id, EntityId const& referent);
  /// Where both ends write: the referent that the peer wrote into a reference, while it is there.
  void referenceFromPeerIs(EntityId const& holder, AttributeId id, Entity const* referent);
  /// Notes what a reference of an adapter's entity leads to now, or null, so that what refers to an
  /// entity on this link is known without a walk.
  void referenceIs(StreamAdapter& holder, AttributeId id, Entity const* referent) {
    ledger_.referenceIs(holder, id, referent);
  }
  /// Notes every reference of the adapter's entity anew, after it heard nothing for a while.
  void noteReferences(StreamAdapter& holder) { ledger_.noteReferences(holder); }

  // What is on its way in

  /// Null if nothing is.
  Ptr<FlowIn> flowIn(EntityId const& id) const;
  /// Finds or makes the state. Raises RangeException if the id is not in use.
  Ptr<FlowIn> flowInIs(EntityId const& id);
  void flowInDel(EntityId const& id);

  // Failure

  /// Closes the link with the exception that is being handled.
  void fail(Entity const* entity, AttributeId id) noexcept;
  /// `roles`, if not empty, says which ends' roles show the fault, and comes first.
  [[noreturn]] void throwPeerMayNotWrite(Entity const* entity, char const* roles = "") const;

private:
  friend class Link;
  friend class DemuxerManager;

  using Root = Ledger::Root;

  class ApplyingScope;
  /// Refuses a closed link and a second entry while it lives, and holds the demultiplexer.
  class Activity {
  public:
    explicit Activity(Demuxer& demuxer);
    Activity(Activity const&) = delete;
    ~Activity() { demuxer_->active_ = false; }

  private:
    Ptr<Demuxer> const demuxer_;
  };

  bool isOpen() const { return state_ != closed; }
  void raiseError() const;
  void close() noexcept;
  /// Puts an adapter in the place of another of the same entity.
  void takeOver(StreamAdapter& adapter, StreamAdapter& other);
  /// Takes an adapter out, and off its entity.
  void detach(StreamAdapter& adapter);
  /// Has a holder whose adapter is off the link write a reference again once it is back, if the
  /// peer announced the holder.
  void rewriteWhenBack(EntityId const& holder, AttributeId id);

  void mount(Ptr<Entity> const& root);
  void unmount(Ptr<Entity> const& root);
  /// Writes the owner's mount record for a root, and returns its id.
  EntityId publish(Entity& root);
  /// The adapters of what the root leads to and no other root does (`Ledger::onlyReachableFrom`).
  std::vector<Ptr<StreamAdapter>> onlyReachableFrom(Entity& root,
                                                    std::vector<Entity*>* visited = nullptr) const {
    return ledger_.onlyReachableFrom(root, visited);
  }
  /// Takes off the link what this end has announced that only the owner's root leads to.
  void withdrawOwnAnnouncements(Entity& root);
  /// Puts adapters back on the children of the entity that left the link with it, lent.
  void bringBackDescendants(Entity const& entity);
  Ptr<Entity> mountedRootLike(Entity const& announced) const {
    return ledger_.mountedRootLike(announced);
  }
  /// Whether another open mirror link mirrors this entity from its owner under another id.
  bool mirrorsAnotherLinksOwner(Entity const& entity, EntityId const& id) const;
  /// Whether the peer has the entity of the adapter in its own tree: it announced it, or this end
  /// announced it below what the peer announced.
  bool inOwnersTree(StreamAdapter const& adapter) const;
  /// Whether another open mirror link waits to receive its owner's root into this entity again,
  /// with the tree below it from that owner.
  bool waitsForItsOwnersRoot(Entity const& root) const;
  /// Raises NameInUseException if so.
  void checkMirrorsNoOtherLink(Entity const& entity, EntityId const& id) const;

  std::span<std::byte const> output();
  bool owesOutput() const;
  bool serveControlRecord();
  void serveTurn();
  void dropFlowOut(StreamAdapter& adapter);
  void sendRelease();
  void rewriteUnknownReferent();
  void rewriteDisplaced();

  void receive(std::span<std::byte const> bytes);
  bool receiveRecord();
  void dispatch(MsgHeader const& header, StreamAdapter* adapter);
  void receiveOrphan();
  void receiveMarker(StreamAdapter& adapter);
  void receiveRelease(EntityId const& id, StreamAdapter* adapter);
  void receiveMount(StreamAdapter& adapter);
  /// A report about a holder's reference, whose adapter is on the link or lent.
  void receiveUnknownReferent(EntityId const& holder, Entity const* entity,
                              std::span<LoggedAttr const> attrs);
  void receiveUnfollowedChild(EntityId const& parent, AttributeId id);
  /// Takes what the peer sends for an entity that the host has taken off the link, if it goes on
  /// with what was on its way in then. False if it does not.
  bool receiveWhileLent(EntityId const& id, AttributeId attrId);

  bool const isMirror_;
  bool const bothEndsWrite_;
  /// Links that opened earlier have lower numbers.
  std::uint64_t const opened_;
  State state_ = established;
  bool active_ = false;
  std::exception_ptr error_;
  std::uint64_t unknownEnums_ = 0;

  Ptr<In> const in_;
  Ptr<Out> const out_;
  Ledger ledger_;
  std::list<StreamAdapter*> schedule_; // the adapters with a flow-out, next turn first
};

} // namespace Zor::NboAttrLog
