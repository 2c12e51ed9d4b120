#pragma once

#include "Zor/attrlog/FlowIn.h"
#include "Zor/attrlog/FlowOut.h"
#include "Zor/attrlog/MsgChannel.h"
#include "Zor/attrlog/Out.h"

namespace Zor {

/// One entity on one link, as the link's demultiplexer sees it. The demultiplexer holds it, under
/// the entity's id, and it holds the entity only if the peer announced that.
///
/// Switched off with hasNotificationActiveIs(false), the adapter stays on the link, under the same
/// id, but hears nothing. What the peer sends still arrives and is applied. A change made here
/// meanwhile is not sent then; where this end writes, switching the adapter on again owes the
/// entity's whole state, so the peer catches up. On a read-only mirror such a change is not
/// refused.
class ZOR_API StreamAdapter : public PtrInterface::Notifiee {
public:
  using DeserializationOptions = unsigned int;

  enum SyncMode : unsigned int {
    syncModeNone = 0,
    syncModeSynchronised = 1,
    syncModeContinuous = 2, ///< a child that is announced again sends its state again
  };
  /// Raises RangeException for any other number.
  static SyncMode SyncModeInstance(unsigned int number);

  enum AttrTransactionType : unsigned int {
    attrTransactionBegin = 0, ///< what is not sent again before the end is gone
    attrTransactionAbort = 1, ///< the text in flight will not be finished
    attrTransactionEnd = 2,
  };

  /// Which end has told the other of the entity.
  enum class Announcer : std::uint8_t { nobody, thisEnd, peer };

  /// While it lives, the next change of that attribute is the peer's; with 0, of any attribute.
  class InboundScope {
  public:
    InboundScope(StreamAdapter& adapter, AttributeId id)
        : adapter_(adapter), wasInbound_(adapter.isInbound()), keptId_(adapter.inboundAttrId_) {
      adapter.inboundIs(true, id);
    }
    InboundScope(InboundScope const&) = delete;
    ~InboundScope() { adapter_.inboundIs(wasInbound_, keptId_); }

  private:
    StreamAdapter& adapter_;
    bool const wasInbound_;
    AttributeId const keptId_;
  };

  /// Gives a flag a value for as long as it lives, and holds the adapter.
  class FlagScope {
  public:
    FlagScope(Ptr<StreamAdapter> adapter, Zor_BitSet::Flag flag, bool on)
        : adapter_(std::move(adapter)), flag_(flag), wasOn_(adapter_->flags_.has(flag)) {
      adapter_->flags_.flagIs(flag, on);
    }
    FlagScope(FlagScope const&) = delete;
    ~FlagScope() { adapter_->flags_.flagIs(flag_, wasOn_); }

  private:
    Ptr<StreamAdapter> const adapter_;
    Zor_BitSet::Flag const flag_;
    bool const wasOn_;
  };

  /// `msgChannelEntry` is a MsgChannel::Constrainer::ZorEntry, or null.
  StreamAdapter(Zor_BitSet flags, Ptr<NboAttrLog::Out> out, PtrInterface* msgChannelEntry);

  Ptr<NboAttrLog::Out> const& nboAttrLogOut() const { return out_; }
  /// Null while the adapter is on no link. It then neither writes nor reads.
  NboAttrLog::Demuxer* streamDemuxer() const { return demuxer_; }
  EntityId entityId() const { return id_; }
  /// Whether another link knows the same entity by the same id.
  bool hasUnifiedEntityId() const;
  Announcer announcer() const { return entry_.announcer(); }
  bool isKnownToPeer() const { return entry_.announcer() != Announcer::nobody; }
  /// The id of the parent under which the peer has the entity; null for an orphan.
  EntityId const& announcedUnder() const { return entry_.under(); }

  /// Leaves the streaming flag alone.
  void zor_bitSetIs(Zor_BitSet flags) override;
  /// Switched on again where this end writes, it owes what it did not hear meanwhile. Switched off
  /// while its host has it off the link, it owes everything once it is back.
  void hasNotificationActiveIs(bool on) override;
  /// Given another notifier while its host has it off the link, it owes everything once it is back.
  void notifierIs(Ptr<PtrInterface const> const& notifier) override;

  SyncMode syncMode() const { return syncMode_; }
  virtual void syncModeIs(SyncMode mode) { syncMode_ = mode; }
  MsgChannel::Constrainer::ZorEntry* msgChannel() const { return msgChannel_.get(); }
  void msgChannelIs(MsgChannel::Constrainer::ZorEntry* entry) { msgChannel_ = entry; }
  /// Tells the message-channel entry, if there is one.
  void msgChannelModeIs(MsgChannel::Mode mode) const {
    if (msgChannel_) msgChannel_->modeIs(mode);
  }

  bool isInbound() const { return flags_.has(Zor_BitSet::inbound); }
  void inboundIs(bool on, AttributeId id) {
    flags_.flagIs(Zor_BitSet::inbound, on);
    inboundAttrId_ = id;
  }
  bool hasResyncMark() const { return flags_.has(Zor_BitSet::resyncMark); }
  void resyncMarkIs(bool on) { flags_.flagIs(Zor_BitSet::resyncMark, on); }

  /// What is owed to the peer, or null. The streaming flag is set exactly while there is none.
  Ptr<NboAttrLog::FlowOut> const& flowOut() const { return flowOut_; }
  Ptr<NboAttrLog::FlowIn> const& flowIn() const { return entry_.flowIn(); }
  bool continueFlowOut() const { return demuxer_ && out_->hasRoomForATurn(); }
  /// Schedules the entity's whole state.
  void doThis();

  /// Enters the adapter into its output's link under a new id, if it is not there yet.
  void doAssignEntityId();
  /// Binds the adapter to the id by which the peer has announced its entity.
  void doEntityIdIs(EntityId const& id, Ptr<NboAttrLog::Demuxer> const& demuxer, bool);
  /// Gives a child's adapter the flags that the notification mask keeps from it.
  void doFixChildFlags(Ptr<StreamAdapter> const& child) const;
  [[noreturn]] void doThrowReadOnly(Ptr<ZorAttr const> const& attr) const;

  virtual Entity* zorNotifierEntity() const = 0;
  /// The logged attributes of the entity's type, in ascending order of id.
  virtual std::span<NboAttrLog::LoggedAttr const> zorLoggedAttrs() const { return {}; }

  /// One turn of the flow-out. Returns the id at which to go on, or 0 after the last attribute.
  virtual AttributeId handleAttrFlowOut(AttributeId resumeAt) = 0;
  /// A new flow-out of this adapter's class, which owes everything from `start` on.
  virtual Ptr<NboAttrLog::FlowOut> flowOutIs(Ptr<NboAttrLog::Out> const&, ConnectDesc const&, bool,
                                             AttributeId start) = 0;
  /// Gives up the walk or the text that is under way. Its attribute is then owed whole.
  virtual void freeResyncState(Ptr<NboAttrLog::FlowOut> const& flow);
  /// Runs the writer of an attribute. For a collection or a queue `key` points at the key, and the
  /// id may be negated.
  virtual void doNotification(AttributeId, void* /*key*/) {}
  /// Announces the entity by itself, and schedules its state.
  virtual void doSerializeOrphan() = 0;
  /// Takes the adapters of all descendants off the link, then moves this one to another output or
  /// to none. On another output the entity is announced there, with what it has now, and changes
  /// go to that link. With none, the entity and its descendants leave this link for good: the
  /// peer is told to release those that this end announced, what changes here is no longer sent,
  /// and what the peer sends for them is dropped. An entity that the peer announced does not keep
  /// its id, as it does with Entity::zorNboAttrLogSaDel: an adapter put back later does not join
  /// it to the peer's entity again, and it hears nothing more from the peer on this link.
  virtual void doRemountSelf(Ptr<NboAttrLog::Out> const& out);

  /// Applies one record from the reverse log. Given an input, it reads the record from there, drops
  /// it and writes the entity's own value instead.
  virtual void handleAttrDeserialization(AttributeId id, DeserializationOptions options,
                                         unsigned int size, Ptr<NboAttrLog::In> const& in) = 0;
  virtual void handleAttrTransaction(AttributeId id, AttrTransactionType type, unsigned int) = 0;
  /// Gets a record that the type does not know. The link skips what this leaves unread.
  virtual void doBaseZorNboAttrLogSaMsg(AttributeId, DeserializationOptions, unsigned int /*size*/,
                                        Ptr<NboAttrLog::In> const&) {}
  /// Whether a record is taken from a peer that may not write. No type of ours has one.
  virtual bool readOnlyRemoteOk(AttributeId) const { return false; }

  virtual void zorDoZombieReactors(bool zombie) = 0;

  /// While a mirror link applies a record in this thread: that link, and the id that the record is
  /// for. Null at all other times, which is all that a change of the host's looks at. Each thread
  /// has its own, so that a tree on no link may change outside the lock of the links.
  static NboAttrLog::Demuxer const* applyingMirror() { return applyingMirror_; }
  static EntityId const& applyingTo() { return applyingTo_; }

protected:
  /// The next change of this attribute is the peer's.
  bool isInboundFor(AttributeId id) const {
    return isInbound() && (inboundAttrId_ == 0 || inboundAttrId_ == id);
  }
  /// The link that its host has taken the adapter off, which it has still for its output; or null.
  NboAttrLog::Demuxer* offLink() const;

  Ptr<NboAttrLog::Out> out_;
  NboAttrLog::Demuxer* demuxer_ = nullptr;
  Ptr<NboAttrLog::FlowOut> flowOut_;
  EntityId id_;

private:
  friend class NboAttrLog::Demuxer;
  friend class NboAttrLog::Ledger;

  static constinit thread_local NboAttrLog::Demuxer const* applyingMirror_;
  static constinit thread_local EntityId applyingTo_;

  SyncMode syncMode_ = syncModeContinuous;
  AttributeId inboundAttrId_ = 0;
  Ptr<MsgChannel::Constrainer::ZorEntry> msgChannel_;

  /// The half of the link's entry for the id that is kept here, where a record finds it without a
  /// look-up. Only the ledger writes it; everything else reads it through the accessors above.
  class LinkEntry {
  public:
    Announcer announcer() const { return announcer_; }
    EntityId const& under() const { return under_; }
    Ptr<NboAttrLog::FlowIn> const& flowIn() const { return flowIn_; }
    bool holds() const { return held_ != nullptr; }

  private:
    friend class NboAttrLog::Ledger;
    /// The link's note of each reference of the entity: what it leads to, and where the link
    /// lists it under that referent.
    struct Reference {
      AttributeId id;
      Entity const* referent; // only compared, never followed
      std::size_t place;
    };

    Announcer announcer_ = Announcer::nobody;
    /// Whether the mirror made the entity for an orphan that the owner announced, which no root
    /// of its host's took in.
    bool madeForOrphan_ = false;
    EntityId under_;
    /// What was on its way in from the peer, or null.
    Ptr<NboAttrLog::FlowIn> flowIn_;
    /// The entity, where the link keeps it alive for the peer.
    Ptr<Entity> held_;
    std::vector<Reference> references_;
    /// The serial from which this end's ids were given out after the entity had its id here (its
    /// adapter on the link, or the id lent): a child that this end announced under the entity has
    /// one of those.
    std::uint64_t serialsSince_ = 0;
  };
  LinkEntry entry_;
};

} // namespace Zor
