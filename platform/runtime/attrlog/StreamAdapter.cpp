/*
 * Ties an entity to the output of a link and leaves most of the work to that link's demuxer. While
 * demuxer_ is set the adapter is on the link; with out_ alone it is off it, and changes to its
 * notifier or its notification are reported to the demuxer as made while off. A remount leaves the
 * old link first, then takes an id on the new one.
 */
#include "Zor/attrlog/StreamAdapter.h"

#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/types/ZorAttr.h"

namespace Zor {

constinit thread_local NboAttrLog::Demuxer const* StreamAdapter::applyingMirror_ = nullptr;
constinit thread_local EntityId StreamAdapter::applyingTo_;

auto StreamAdapter::SyncModeInstance(unsigned int number) -> SyncMode {
  if (number > syncModeContinuous) throw RangeException(format("%u is no sync mode", number));
  return static_cast<SyncMode>(number);
}

StreamAdapter::StreamAdapter(Zor_BitSet flags, Ptr<NboAttrLog::Out> out,
                             PtrInterface* msgChannelEntry)
    : out_(std::move(out)),
      msgChannel_(dynamic_cast<MsgChannel::Constrainer::ZorEntry*>(msgChannelEntry)) {
  flags_ = flags;
  // Streaming is not the caller's to set: it starts off here, and zor_bitSetIs keeps its present
  // value whatever flags it is given.
  flags_.flagIs(Zor_BitSet::streaming, false);
  isWeakReferenceIs(flags.has(Zor_BitSet::weakReference));
}

bool StreamAdapter::hasUnifiedEntityId() const {
  return globalNboAttrLogDemuxerManager().adaptersOf(zorNotifierEntity(), id_).size() > 1;
}

void StreamAdapter::zor_bitSetIs(Zor_BitSet flags) {
  flags.flagIs(Zor_BitSet::streaming, flags_.has(Zor_BitSet::streaming));
  flags_ = flags;
}

void StreamAdapter::hasNotificationActiveIs(bool on) {
  // Read before the base class changes it, so that switching to the same state again reports
  // nothing.
  bool const wasOn = hasNotificationActive();
  Notifiee::hasNotificationActiveIs(on);
  if (on && !wasOn && demuxer_) demuxer_->switchedOn(*this);
  if (auto* const link = !on && wasOn ? offLink() : nullptr) link->changedWhileOff(*this, 0);
}

void StreamAdapter::notifierIs(Ptr<PtrInterface const> const& notifier) {
  // The link is told while the old notifier is still attached, and only if the notifier really
  // changes.
  if (auto* const link = notifier.get() != zorRawNotifier() ? offLink() : nullptr) {
    link->changedWhileOff(*this, 0);
  }
  Notifiee::notifierIs(notifier);
}

// Gives the demuxer only to an adapter that has an output but is not on the link; otherwise null,
// which callers take as nothing to report.
NboAttrLog::Demuxer* StreamAdapter::offLink() const {
  return demuxer_ || !out_ ? nullptr : demuxFor(out_->reverseLog());
}

// Marks the attribute that the flow stood at as dirty, since dropping the resync state loses how
// far it had come. An attribute that is no longer logged is left alone.
void StreamAdapter::freeResyncState(Ptr<NboAttrLog::FlowOut> const& flow) {
  if (!flow || !flow->hasResyncState()) return;
  flow->freeResyncState();
  for (auto const& attr : zorLoggedAttrs()) {
    if (attr.id == flow->attrId()) flow->dirtyIs(attr.id, true);
  }
}

// Starts the attributes over from the first. The resync state has to go before attrIdIs(0),
// because freeResyncState reads from the flow which attribute to mark.
void StreamAdapter::doThis() {
  if (!demuxer_) return;
  if (!flowOut_) return demuxer_->createFlowOut(this, {}, false, 0);
  freeResyncState(flowOut_);
  flowOut_->oweFrom(zorLoggedAttrs(), 0);
  flowOut_->attrIdIs(0);
}

void StreamAdapter::doAssignEntityId() {
  if (demuxer_ || !out_) return;
  if (auto* demuxer = demuxFor(out_->reverseLog())) demuxer->reactorIs(*this);
}

void StreamAdapter::doEntityIdIs(EntityId const& id, Ptr<NboAttrLog::Demuxer> const& demuxer,
                                 bool) {
  ValidPtr(demuxer)->bind(*this, id);
  flags_.flagIs(Zor_BitSet::writeEnable, true);
}

void StreamAdapter::doFixChildFlags(Ptr<StreamAdapter> const& child) const {
  child->flags_.flagIs(Zor_BitSet::writeEnable, flags_.has(Zor_BitSet::writeEnable));
  child->flags_.flagIs(Zor_BitSet::inbound | Zor_BitSet::resyncMark | Zor_BitSet::mute, false);
}

void StreamAdapter::doThrowReadOnly(Ptr<ZorAttr const> const& attr) const {
  throw ReadOnlyException("cannot change " + (attr ? attr->name() : Name("an attribute")) +
                          " of a read-only mirror");
}

void StreamAdapter::doRemountSelf(Ptr<NboAttrLog::Out> const& out) {
  if (out == out_) return;
  // Leaving the link may drop the last other references to the adapter and its entity, so both are
  // held until the end.
  Ptr<StreamAdapter> const alive = this;
  Ptr<Entity> const entity = zorNotifierEntity();
  // Moved to another link by its host, it leaves references to it on this one.
  if (demuxer_) out ? demuxer_->withdraw(*this) : void(demuxer_->reactorDel(id_));
  // What changes on another link, or on none, is not heard for the peer of this one.
  if (auto* const link = offLink()) link->changedWhileOff(*this, 0);
  // Changed only after the old link has been told, as offLink() finds that link through out_. With
  // a null out, the notifierIs below therefore reports nothing more.
  out_ = out;
  if (out_) return doAssignEntityId();
  notifierIs(nullptr);
}

} // namespace Zor
