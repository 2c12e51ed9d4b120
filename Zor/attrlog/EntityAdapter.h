#pragma once

#include "Zor/attrlog/StreamAdapter.h"
#include "Zor/entity/Forwarder.h"

namespace Zor {
namespace NboAttrLog {

class InboundRecord;

/// The writer of attribute A. It is defined with the writers.
template <class A>
void write(Entity::ZorNboAttrLogSa& adapter, auto const&... key);

} // namespace NboAttrLog

/// What the stream adapters of all entity types share: the guards of every writer, the decision to
/// write or defer, the announcing and binding of children, and the frame around a peer's record.
/// The members that start with `zor` are for the writers and readers of the attribute kinds.
class ZOR_API Entity::ZorNboAttrLogSa : public ForwarderOwner<StreamAdapter> {
public:
  using FlowOut = NboAttrLog::FlowOut;

  struct HandlingScheduledFlowOutAnchor : FlagScope {
    HandlingScheduledFlowOutAnchor(Ptr<StreamAdapter> adapter, bool on)
        : FlagScope(std::move(adapter), Zor_BitSet::handlingScheduledFlowOut, on) {}
  };

  using ForwarderOwner::ForwarderOwner;

  bool isStreamAdapter() const final { return true; }
  Entity* zorNotifierEntity() const final { return zorEntity(); }
  /// The type whose adapter this is.
  virtual ZorType* zorModelType() const = 0;

  /// A writer has failed, which closes the link.
  void onNotificationException(AttributeId id) override;
  using ForwarderOwner::onNotificationException;
  /// The peer is told to release the entity.
  void onZeroReferences() override;

  /// Whether the link lets both ends write. If so, the read-only flags go.
  bool convertedToWritable(bool);

  // Output

  AttributeId handleAttrFlowOut(AttributeId resumeAt) override;
  void doSerializeOrphan() override;
  /// Writes the owned children and the collections of children.
  virtual void zorInstantiateSerialize();
  /// The hook for a child's new adapter: it enters the link, with its whole state owed.
  virtual void zorOnInit();
  /// Whether a change may be written although there is a flow-out: only in that one's own turn.
  bool prepareImmediateTransmission(AttributeId, bool shortOfRoom) const {
    return zorInOwnTurn() && !shortOfRoom;
  }
  void sendTransactionMarker(AttributeId id, AttrTransactionType type, unsigned int detail);

  template <class A>
  void zorChanged(auto const&... key) {
    if constexpr (A::logged && isKeyed(A::kind) == (sizeof...(key) > 0)) {
      NboAttrLog::write<A>(*this, key...);
    }
  }

  /// What a writer is to do with a change. Only a local one is written or deferred.
  enum class Admission {
    suppressed, ///< the adapter is muted, or the peer is sending that attribute
    silent,     ///< the adapter has nowhere to write, or may not
    fromPeer,
    local,
  };
  /// The guards of every writer. It consumes the inbound flag, and raises ReadOnlyException.
  Admission zorAdmit(AttributeId id);
  /// The write-or-defer decision for a local change.
  bool zorMayWriteNow(AttributeId id) const;
  bool zorInOwnTurn() const { return flowOut_ && flags_.has(Zor_BitSet::handlingScheduledFlowOut); }
  /// The flow-out; a new one starts at the first attribute.
  FlowOut& zorDeferral();
  /// The decision for a single attribute, which also keeps its dirty bit.
  bool zorWriteOrDefer(AttributeId id);
  /// Guards and decision for a value or a reference.
  bool zorBeginWrite(AttributeId id) {
    using enum Zor_BitSet::Flag;
    constexpr auto obstacles =
        mute | inbound | resyncMark | writeHold | readOnlyProxy | alwaysDefer;
    constexpr auto needed = writeEnable | streaming;
    if ((flags_.value() & (obstacles | needed)) == needed && !flowIn() && zorEntity() &&
        out_->hasSufficientBuffer() && !(applyingMirror() && zorIsTwinsRecord())) {
      return true;
    }
    return zorAdmit(id) == Admission::local && zorWriteOrDefer(id);
  }
  /// Whether another mirror link is applying a record for the entity, which it has under this
  /// link's odd id: what changes comes from this link's owner too, and is owed to nobody.
  bool zorIsTwinsRecord() const;
  /// Runs a write that names other entities. False if one of them cannot be named yet: the flow-out
  /// is then blocked, and the caller marks what is owed.
  bool zorTryToWrite(std::function<void()> const& write);
  /// Notes the referent that the peer has written into a reference, or null once the reference
  /// changes otherwise. The peer cannot have lost a referent that it wrote there itself.
  void zorReferenceFromPeerIs(AttributeId id, Entity const* referent);
  /// Tells the link what the reference leads to now.
  void zorReferenceIs(AttributeId id, Entity const* referent);

  /// Writes a text in as many pieces as it takes. What the output has no room for is parked, and
  /// the flow-out's turns go on with it.
  void zorWriteText(AttributeId id, String8 const& text);
  /// A text whose newer value is owed drops what is parked of the older one: the peer is told to
  /// drop its part, and the turn sends the new value whole.
  void zorSupersedeParkedText(AttributeId id);
  /// Writes or defers one change of a queue. True if nothing of it is left to do.
  bool zorWriteElement(AttributeId id, unsigned int index, String8 const& text, bool removed,
                       bool replayable);
  /// In the flow-out's turn, writes pieces while there is room. False if the rest had to be parked.
  /// A queue's text has an index.
  bool zorWritePieces(AttributeId id, std::optional<unsigned int> index,
                      String8::IteratorConst rest);
  /// The same for the text that is parked, if one is.
  bool zorResumeParkedText(AttributeId id);

  /// The flags that this adapter hands to those of its children.
  Zor_BitSet zorChildFlags() const;
  /// Finds or makes a child's adapter and announces the child.
  Ptr<ZorNboAttrLogSa> zorChildAdapterIs(AttributeId id, Zor_BitSet flags, Entity& child,
                                         unsigned int number, PtrInterface* msgChannelEntry);
  /// The child's adapter, taken off the link with those of its descendants; null if it has none.
  Ptr<ZorNboAttrLogSa> zorChildAdapterDel(Entity* child);
  /// Before a move to `out` takes the children's adapters off this link: keeps the peer's ids of
  /// what the peer announced below the entity, which the adapters take again when they come back.
  void zorLendDescendants(Ptr<NboAttrLog::Out> const& out);
  /// What a writer does with a child that is there. False if it is blocked.
  bool zorAnnounceChild(AttributeId id, Entity& child);
  /// Binds a child, if there is one, to the id that is next in the peer's record.
  void zorBindChild(Entity* child);

  // Input

  void handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned int size,
                                 Ptr<NboAttrLog::In> const& in) override;
  void handleAttrTransaction(AttributeId id, AttrTransactionType type, unsigned int) override;
  void syncModeIs(SyncMode mode) override;
  /// Whether the peer is in the middle of sending that attribute.
  bool handlingFlowInFor(AttributeId id) const { return flowIn() && flowIn()->concerns(id); }
  /// On a link that is not established yet, an inbound adapter begins a transaction on each child,
  /// collection and queue in continuous mode, and ends it in any other.
  void zorRunTransactionStep();
  /// Reads a piece of a text that fills `size` bytes; a queue's has an index. Returns the text once
  /// it is complete.
  std::optional<String8> zorReadPiece(AttributeId id, std::optional<unsigned int> index,
                                      NboAttrLog::In& in, std::size_t size);

protected:
  // Each level of a model chain answers for its own attributes, and passes the others to its base.

  /// Writes what is owed of one attribute. False if there is more than the turn had room for.
  virtual bool zorServe(AttributeId) { return true; }
  /// Runs the writer of an owned child or of a collection.
  virtual void zorInstantiate(AttributeId) {}
  /// False, with nothing read, if the type has no such record.
  virtual bool zorApply(NboAttrLog::InboundRecord&) { return false; }
  /// Marks what an attribute holds, or removes what is still marked.
  virtual void zorResync(AttributeId, bool /*begin*/) {}
  /// Calls `beginRecord` once the peer knows their referents, then writes the constructor
  /// arguments.
  virtual void zorWriteArgs(std::function<void()> const& beginRecord) = 0;

private:
  void writePiece(AttributeId id, std::optional<unsigned int> index, String8::IteratorConst& at);
  void applySyncMode(NboAttrLog::In& in);
};

} // namespace Zor
