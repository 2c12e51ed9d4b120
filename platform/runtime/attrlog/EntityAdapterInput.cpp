// The frame around a peer's record, texts in pieces, transactions and the sync-mode record.

#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/attrlog/InboundRecord.h"
#include "Zor/attrlog/NboAttrLogFlow.h"
#include "Zor/entity/Dir.h"

namespace Zor {
namespace {

using namespace NboAttrLog;
using Adapter = Entity::ZorNboAttrLogSa;
using enum ReactorFlags::Flag;

bool isQueue(Adapter const& adapter, AttributeId id) {
  return std::ranges::any_of(adapter.zorLoggedAttrs(), [&](LoggedAttr const& attr) {
    return attr.id == id && attr.kind == AttrKind::queue;
  });
}

void dropParkedText(Ptr<FlowIn> const& flow) {
  zorFlowInIteratorDel<String8::Iterator>(flow.get(), flow->aid());
  zorFlowInIdxDeq<unsigned int>(flow);
}

} // namespace

void Adapter::handleAttrDeserialization(AttributeId id, DeserializationOptions options,
                                        unsigned int size, Ptr<In> const& given) {
  // Handlers may take the adapter off its link, which lets go of both of these.
  Ptr<Entity> const entity = zorEntity();
  Ptr<In> const in = given || !demuxer_ ? given : out_->reverseLog();
  if (!in || !entity) return;

  InboundRecord record(*this, *in, id, size, !given);
  std::optional<In::LinkScope> onOurLink;
  if (record.applies) {
    if (isInbound()) throwInternalException("entity reactor is already active");
    if (flags_.has(readOnlyRemote) && !readOnlyRemoteOk(id) && !convertedToWritable(false))
      demuxer_->throwPeerMayNotWrite(entity.get());
  } else {
    onOurLink.emplace(*in, demuxer_);
  }
  if (record.attrId() == wrapperAttrId) record.unwrap(zorLoggedAttrs());

  std::optional<InboundScope> scope;
  if (record.applies) scope.emplace(*this, record.attrId());
  if (id == syncModeAttrId) return applySyncMode(*in);
  if (!zorApply(record)) doBaseZorNboAttrLogSaMsg(record.id(), options, size, given);
}

std::optional<String8> Adapter::zorReadPiece(AttributeId id, std::optional<unsigned int> index,
                                             In& in, std::size_t size) {
  if (!demuxer_) return std::nullopt;
  auto flow = flowIn();
  bool const continues = flow && flow->aid() == id && (!index || zorFlowInIdxMatches(flow, *index));
  String8::Iterator fresh;
  auto& text = continues ? *zorFlowInIterator<String8::Iterator>(flow.get(), id, true) : fresh;
  if (size > 0) {
    ConnectionInSizeAnchor const anchor(in, size);
    in >> text;
  }

  if (text.remaining() == 0) {
    auto whole = text.text();
    if (continues) dropParkedText(flow);
    if (continues && flow->isEmpty()) demuxer_->flowInDel(id_);
    return whole;
  }
  if (!continues) {
    flow = demuxer_->flowInIs(id_);
    if (flow->aid())
      throw AttrLogRecordException("a text was begun while another is still in flight");
    zorFlowInIteratorIs(flow.get(), id, fresh);
    if (index) zorFlowInIdxEnq(flow, *index);
  }
  return std::nullopt;
}

void Adapter::handleAttrTransaction(AttributeId id, AttrTransactionType type, unsigned int) {
  Ptr<Entity> const entity = zorEntity();
  if (!demuxer_ || !entity) return;

  if (type == attrTransactionBegin && !flags_.has(mute)) {
    demuxer_->flowInIs(id_)->transactionIs(id);
  } else if (flowIn()) {
    // The rest of a text that is dropped by mistake would pass for a whole one.
    if (type == attrTransactionAbort && (isQueue(*this, id) || flowIn()->aid() == id))
      dropParkedText(flowIn());
    // Before the sweep, so that what its handlers change is a local change like any other.
    if (type == attrTransactionEnd && flowIn()->transaction() == id)
      flowIn()->transactionIs(std::nullopt);
    if (flowIn()->isEmpty()) demuxer_->flowInDel(id_);
  }
  if (type != attrTransactionAbort) zorResync(id, type == attrTransactionBegin);
}

void Adapter::syncModeIs(SyncMode mode) {
  StreamAdapter::syncModeIs(mode);
  zorRunTransactionStep();
}

void Adapter::zorRunTransactionStep() {
  if (!demuxer_ || demuxer_->state() > Demuxer::synchronising || !isInbound()) return;
  Ptr<Adapter> const alive = this;
  auto const type = syncMode() == syncModeContinuous ? attrTransactionBegin : attrTransactionEnd;
  // The base model's collections too: one adapter serves the whole entity, and a deviation that
  // the peer does not send again would otherwise outlive the resynchronisation.
  for (auto const& attr : zorLoggedAttrs()) {
    if (attr.kind == AttrKind::child || isKeyed(attr.kind)) handleAttrTransaction(attr.id, type, 0);
  }
}

void Adapter::applySyncMode(In& in) {
  Ptr<Entity> const entity = zorEntity();
  auto const mode = SyncModeInstance(in.nextU32());
  if (id_.isOdd()) {
    for (auto const& adapter : globalNboAttrLogDemuxerManager().adaptersOf(entity.get(), id_)) {
      FlagScope const muted(adapter, mute, true);
      adapter->syncModeIs(mode);
    }
  }
  msgChannelModeIs(MsgChannel::modeSynchronised);

  auto const dir = dynamicCast<Dir>(entity->parent());
  if (mode != syncModeSynchronised || !dir) return;
  // What the entry's owner changes in answer is not the peer's doing.
  flags_.flagIs(inbound, false);
  auto const entry = dir->entry(entity->name());
  if (entry && entry->entity() == entity) entry->stateIs(Dir::Entry::synchronised);
}

} // namespace Zor
