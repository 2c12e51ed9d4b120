// The guards of the writers, the write-or-defer decision, texts, and the turn of a flow-out.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/EntityAdapter.h"
#include "Zor/attrlog/NboAttrLogFlow.h"
#include "Zor/types/ZorType.h"

namespace Zor {
namespace {

using namespace NboAttrLog;
using Adapter = Entity::ZorNboAttrLogSa;
using enum ReactorFlags::Flag;

/// A queue leaves this much of the output to other changes before it defers its own.
constexpr std::size_t queueHeadroom = 49152;
constexpr std::size_t removalEstimate = 33;

/// A record that fails this often will not get through.
constexpr int maxAttempts = 2;

/// A queue's text keeps its index beside it; a text attribute has none.
void park(Ptr<FlowOut> const& flow, std::optional<unsigned int> index,
          String8::IteratorConst const& rest) {
  zorFlowOutValueEnq(flow, rest);
  if (index) zorFlowOutValueKeyEnq(flow, *index);
}

} // namespace

void Adapter::onNotificationException(AttributeId id) {
  if (demuxer_) demuxer_->fail(zorEntity(), id);
}

void Adapter::onZeroReferences() {
  if (demuxer_) demuxer_->reactorDel(id_, Demuxer::Release::died);
}

bool Adapter::convertedToWritable(bool) {
  if (!demuxer_ || !demuxer_->bothEndsWrite()) return false;
  flags_.flagIs(readOnlyProxy | readOnlyRemote, false);
  return true;
}

bool Adapter::zorIsTwinsRecord() const {
  auto const* link = demuxer_ ? demuxer_ : offLink();
  return link && link->isTwinsRecord(*this);
}

auto Adapter::zorAdmit(AttributeId id) -> Admission {
  if (flags_.has(mute)) return Admission::suppressed;
  if (isInboundFor(id)) {
    flags_.flagIs(inbound, false);
    return demuxer_ && zorEntity() ? Admission::fromPeer : Admission::silent;
  }
  // No change of the host's, and nothing that the owner is owed.
  if (applyingMirror() && zorIsTwinsRecord()) return Admission::silent;
  if (!demuxer_ || !zorEntity() || flags_.has(writeHold) || !flags_.has(writeEnable)) {
    // Off its link, the adapter notes what the peer is owed once it is back.
    if (auto* const link = offLink()) link->changedWhileOff(*this, id);
    return Admission::silent;
  }
  // An entity that is being taken down removes its children itself: no change of the host's, and
  // the peer hears of the end by the release.
  if (zorEntity()->countWord() & disposingBit) return Admission::silent;
  // Before the next guard, which would let a read-only mirror go wrong without a word.
  if (flags_.has(readOnlyProxy) && !convertedToWritable(false)) {
    doThrowReadOnly(zorModelType()->attr(zorEntity()->attributeString(id)));
  }
  // Until the peer confirms the entity, it may yet remove it: what is owed waits, in a turn too.
  if (flags_.has(resyncMark)) return Admission::silent;
  // While the peer sends a collection again it is silent here, but not in the flow-out's own turn:
  // what was owed before the peer began is still sent, or two ends that began to send the same
  // collection at once would each wait for the other's end marker.
  if (zorInOwnTurn()) return Admission::local;
  return handlingFlowInFor(id) ? Admission::suppressed : Admission::local;
}

bool Adapter::zorMayWriteNow(AttributeId id) const {
  bool const sufficient = out_->hasSufficientBuffer();
  if (!flags_.has(streaming)) return prepareImmediateTransmission(id, !sufficient);
  return flags_.has(handlingScheduledFlowOut) || (sufficient && !flags_.has(alwaysDefer));
}

auto Adapter::zorDeferral() -> FlowOut& {
  if (!flowOut_) {
    demuxer_->createFlowOut(this, {}, false, FlowOut::startBeyondAll);
    // Its first turn, like every later one, goes through what is dirty in the order of the ids.
    flowOut_->attrIdIs(0);
  }
  return *flowOut_;
}

bool Adapter::zorWriteOrDefer(AttributeId id) {
  bool const now = zorMayWriteNow(id);
  if (!now || flowOut_) zorDeferral().dirtyIs(id, !now);
  return now;
}

bool Adapter::zorTryToWrite(std::function<void()> const& write) {
  for (int attempt = 1;; ++attempt) {
    try {
      Expect const expect(Exception::attrLogRecordId);
      write();
      return true;
    } catch (AttrLogRecordException const&) {
      if (attempt == maxAttempts) throw;
    } catch (EntityIdUnavailableException const&) {
      if (!demuxer_) throw;
      zorDeferral().blockedIs(true);
      return false;
    }
  }
}

void Adapter::zorReferenceFromPeerIs(AttributeId id, Entity const* referent) {
  if (demuxer_) demuxer_->referenceFromPeerIs(id_, id, referent);
}

void Adapter::zorReferenceIs(AttributeId id, Entity const* referent) {
  if (demuxer_) demuxer_->referenceIs(*this, id, referent);
}

void Adapter::sendTransactionMarker(AttributeId id, AttrTransactionType type, unsigned int detail) {
  if (demuxer_) writeRecord(out_, {id_, markerAttrId}, id, type, detail);
}

void Adapter::writePiece(AttributeId id, std::optional<unsigned int> index,
                         String8::IteratorConst& at) {
  out_->nextHeaderIs({id_, id});
  out_ << Out::transactOpen;
  if (index) out_ << *index;
  ConnectionOutSizeAnchor const limit(*out_, pieceLimit);
  out_->putPiece(at);
  out_ << Out::transactClose;
}

void Adapter::zorWriteText(AttributeId id, String8 const& text) {
  String8::IteratorConst rest(text);
  if (zorInOwnTurn()) {
    zorWritePieces(id, std::nullopt, rest);
    return;
  }
  // Outside a turn only an adapter without a flow-out writes. The first piece goes at once and
  // the rest while the output has room; what is left waits for the flow-out's first turn, which
  // begins with it. So no text takes more of the output than its capacity.
  do {
    writePiece(id, std::nullopt, rest);
  } while (rest && out_->hasSufficientBuffer());
  if (!rest) return;
  auto& flow = zorDeferral();
  flow.attrIdIs(id);
  park(&flow, std::nullopt, rest);
}

void Adapter::zorSupersedeParkedText(AttributeId id) {
  if (flowOut_ && flowOut_->attrId() == id && flowOut_->isDirty(id)) flowOut_->abortParkedText();
}

bool Adapter::zorWritePieces(AttributeId id, std::optional<unsigned int> index,
                             String8::IteratorConst rest) {
  do {
    if (!continueFlowOut()) {
      park(flowOut_, index, rest);
      return false;
    }
    writePiece(id, index, rest);
  } while (rest);
  return true;
}

bool Adapter::zorResumeParkedText(AttributeId id) {
  if (!flowOut_->hasParkedText()) return true;
  std::optional<unsigned int> index;
  if (flowOut_->valueIterKey().has_value())
    index = valueInSlot<unsigned int>(flowOut_->valueIterKey());
  flowOut_->valueIterKeyIs({});
  return zorWritePieces(id, index, zorFlowOutValueDeq<String8::IteratorConst>(flowOut_));
}

bool Adapter::zorWriteElement(AttributeId id, unsigned int index, String8 const& text, bool removed,
                              bool replayable) {
  auto const admission = zorAdmit(id);
  if (admission != Admission::local) return admission != Admission::suppressed;

  String8::IteratorConst rest(text);
  if (flowOut_) {
    if (flowOut_->attrId() == id && zorFlowOutValueKeyMatches(flowOut_, index)) {
      flowOut_->abortParkedText();
      if (!removed) park(flowOut_, index, rest);
      if (!removed && replayable) return false;
    }
  } else if (replayable && !flags_.has(alwaysDefer)) {
    if (!removed) {
      // One piece goes at once. The rest needs no walk, as long as nothing else changes.
      if (out_->freeSpace() >= queueHeadroom) {
        writePiece(id, index, rest);
        if (!rest) return true;
      }
      auto& flow = zorDeferral();
      // The parked text belongs to this attribute, so the first turn begins with it.
      flow.attrIdIs(id);
      park(&flow, index, rest);
      return false;
    }
    if (out_->freeSpace() >= queueHeadroom + removalEstimate) {
      writeRecord(out_, {id_, -id}, index);
      return true;
    }
  }
  zorDeferral().dirtyIs(id, true);
  return false;
}

AttributeId Adapter::handleAttrFlowOut(AttributeId resumeAt) {
  auto const flow = flowOut_;
  HandlingScheduledFlowOutAnchor const anchor(this, bool(flow));
  if (!flow) return 0;

  flow->blockedIs(false);
  // No record goes under an id before the peer has heard of it.
  if (!isKnownToPeer()) {
    if (!zorTryToWrite([this] { demuxer_->announce(*this); })) return resumeAt;
    resumeAt = 0;
  }
  while (!flow->pendingAbort().empty()) {
    auto const id = flow->pendingAbort().front();
    sendTransactionMarker(id, attrTransactionAbort, 0);
    flow->pendingAbortDel(id);
  }
  // A bookmark or a parked text belongs to the attribute that the flow-out stands at.
  if (flow->hasResyncState()) resumeAt = flow->attrId();

  // The room is tested before the first attribute too, since the aborts may have used it up. A walk
  // begun without room would defer its members, and its end marker would have the peer remove them.
  for (auto const& attr : zorLoggedAttrs()) {
    if (attr.id < resumeAt) continue;
    // What the peer is in the middle of sending waits until it has arrived: sent now, this end's
    // state from before would undo it at the peer. Once begun here, it goes on.
    if (handlingFlowInFor(attr.id) && !(flow->hasResyncState() && flow->attrId() == attr.id))
      continue;
    flow->attrIdIs(attr.id);
    if (!continueFlowOut() || !zorServe(attr.id) || flow->isBlocked()) return attr.id;
  }
  return 0;
}

void Adapter::zorInstantiateSerialize() {
  for (auto const& attr : zorLoggedAttrs()) {
    if (ownsEntities(attr.kind)) zorInstantiate(attr.id);
  }
}

} // namespace Zor
