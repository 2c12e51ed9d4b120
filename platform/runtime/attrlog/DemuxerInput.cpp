// Cuts the peer's stream into records, and applies those that are for the link itself.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/DemuxerManager.h"
#include "Zor/attrlog/EntityAdapter.h"
#include "Zor/attrlog/NboAttrLogFlow.h"
#include "Zor/entity/Path.h"
#include "Zor/types/ZorType.h"

namespace Zor::NboAttrLog {
namespace {

/// Runs `read` on the next section of an orphan announcement, and skips what it leaves.
auto readSection(In& in, Out::PayloadSection section, auto const& read) {
  if (in.nextU8() != section) {
    throw AttrLogRecordException(format("an orphan announcement lacks its section %d", section));
  }
  ConnectionInSizeAnchor anchor(in, in.nextU32());
  auto result = read();
  anchor.skipTheRest();
  return result;
}

/// Whether the orphan announcement that comes next gives its entity an id of an owner's, which
/// only an owner does. It reads nothing, and says no for one that is cut short.
bool announcesUnderAnOwnersId(In const& in) {
  std::vector<std::byte> payload(in.unread());
  if (payload.empty()) return false;
  in.peek(payload.data(), payload.size());
  std::byte const* at = payload.data();
  std::byte const* const end = at + payload.size();
  // Skip the type names and the constructor arguments, then the entity id's code and length.
  for (int section = 0; section < 2; ++section) {
    if (end - at < 5) return false;
    ++at;
    auto const length = load<std::uint32_t>(at);
    if (static_cast<std::size_t>(end - at) < length) return false;
    at += length;
  }
  if (end - at < 9) return false;
  at += 5;
  return (load<std::uint32_t>(at) & 3) == 1;
}

} // namespace

// Another mirror link that has the entity, or its parent, under the same odd id hears the change
// as its owner's too (`isTwinsRecord`). A record that a handler's `receive()` of another link
// applies inside this one's restores this one's when it ends.
class Demuxer::ApplyingScope {
public:
  ApplyingScope(Demuxer const* mirror, EntityId const& id)
      : outer_(StreamAdapter::applyingMirror_), outerId_(StreamAdapter::applyingTo_) {
    StreamAdapter::applyingMirror_ = mirror;
    StreamAdapter::applyingTo_ = id;
  }
  ApplyingScope(ApplyingScope const&) = delete;
  ~ApplyingScope() {
    StreamAdapter::applyingMirror_ = outer_;
    StreamAdapter::applyingTo_ = outerId_;
  }

private:
  Demuxer const* const outer_;
  EntityId const outerId_;
};

void Demuxer::receive(std::span<std::byte const> bytes) {
  ledger_.letGoOfCopiesThatLeft();
  Activity const activity(*this);
  try {
    in_->append(bytes);
    while (isOpen() && receiveRecord()) continue;
    in_->trim();
  } catch (...) {
    fail(nullptr, 0);
  }
  raiseError();
}

bool Demuxer::receiveRecord() {
  std::byte bytes[MsgHeader::size + sizeof(std::uint32_t)];
  if (in_->unread() < MsgHeader::size) return false;
  in_->peek(bytes, MsgHeader::size);
  std::byte const* at = bytes;
  MsgHeader const header{{load<std::uint32_t>(at), load<std::uint32_t>(at)},
                         load<AttributeId>(at),
                         load<std::uint8_t>(at),
                         load<std::uint32_t>(at),
                         load<std::uint32_t>(at),
                         load<std::uint8_t>(at)};
  if (header.variableSize > 1) {
    throw AttrLogRecordException(
        format("variableSize %u is neither 0 nor 1", unsigned(header.variableSize)));
  }

  std::size_t headerSize = MsgHeader::size;
  std::size_t payloadSize = header.fixedSize;
  if (header.variableSize) {
    headerSize = sizeof bytes;
    if (in_->unread() < headerSize) return false;
    in_->peek(bytes, headerSize);
    payloadSize = load<std::uint32_t>(at);
  }
  if (payloadSize > maxRecordSize - headerSize) {
    throw AttrLogRecordException(
        format("a payload of %zu bytes is over the limit of %zu for a record", payloadSize,
               maxRecordSize));
  }
  if (in_->unread() < headerSize + payloadSize) return false;

  in_->nextBytes(headerSize);
  ConnectionInSizeAnchor payload(*in_, payloadSize);
  Ptr<StreamAdapter> const adapter = reactor(header.entityId);
  try {
    ApplyingScope const applying(isMirror_ ? this : nullptr, header.entityId);
    dispatch(header, adapter && adapter->isKnownToPeer() ? adapter.get() : nullptr);
  } catch (...) {
    auto const attrId = std::max<std::int64_t>(header.attrId, -std::int64_t{header.attrId});
    fail(adapter ? adapter->zorNotifierEntity() : nullptr, static_cast<AttributeId>(attrId));
  }
  payload.skipTheRest();
  return true;
}

void Demuxer::dispatch(MsgHeader const& header, StreamAdapter* adapter) {
  // The adapters guard attribute records themselves. The link's own records are guarded here.
  auto const guard = [&] {
    if (!isMirror_ && !bothEndsWrite_)
      throwPeerMayNotWrite(adapter ? adapter->zorNotifierEntity() : nullptr);
  };
  if (header.attrId == orphanAttrId && header.entityId == orphanEntityId) {
    if (!isMirror_ && !bothEndsWrite_ && announcesUnderAnOwnersId(*in_)) {
      throwPeerMayNotWrite(nullptr, "both ends are owners, since the peer announces an entity "
                                    "under an owner's id: ");
    }
    return guard(), receiveOrphan();
  }
  if (header.attrId == releaseAttrId) return guard(), receiveRelease(header.entityId, adapter);
  if (!adapter && receiveWhileLent(header.entityId, header.attrId)) return;
  if (auto const* lent = adapter || header.attrId != unknownReferentAttrId
                             ? nullptr
                             : ledger_.lent(header.entityId)) {
    return guard(), receiveUnknownReferent(header.entityId, lent->entity.get(), lent->attrs);
  }
  if (!adapter && isMirror_) return receiveUnfollowedChild(header.entityId, header.attrId);
  // A read-only mirror writes nothing, not even of an entity that the owner does not know.
  if (!adapter) return guard();
  if (!adapter->zorNotifierEntity()) return;

  switch (header.attrId) {
  case markerAttrId: return guard(), receiveMarker(*adapter);
  case mountAttrId: return guard(), receiveMount(*adapter);
  case unknownReferentAttrId:
    return guard(), receiveUnknownReferent(adapter->id_, adapter->zorNotifierEntity(),
                                           adapter->zorLoggedAttrs());
  default:
    adapter->handleAttrDeserialization(header.attrId, 0, static_cast<unsigned int>(in_->unread()),
                                       nullptr);
  }
}

void Demuxer::receiveOrphan() {
  auto const name = readSection(*in_, Out::typeNamesSection, [&] { return in_->nextString(); });
  auto const* type = ZorType::typeNode(name);
  if (!type) throw AttrLogEntityException("unknown type " + pathStep(name));
  auto entity = readSection(*in_, Out::keySection,
                            [&] { return type->newEntity(in_, adapterFlags(), 1, nullptr); });
  auto const id = readSection(*in_, Out::entityIdSection, [&] { return in_->nextEntityId(); });
  checkAnnouncedId(id, nullptr);

  bool made = isMirror_;
  if (auto root = mountedRootLike(*entity)) {
    checkMirrorsNoOtherLink(*root, id);
    entity = std::move(root);
    made = false;
  } else if (isMirror_) {
    // A writing mirror's holder whose adapter its host has off still leads to the copy of what the
    // owner withdrew and now announces anew: that copy takes the new id, so that the holder's next
    // write names the owner's entity and not a stray copy of it.
    if (auto held = bothEndsWrite_ ? ledger_.lentReferentLike(*entity) : nullptr;
        held && !mirrorsAnotherLinksOwner(*held, id))
      entity = std::move(held);
  }
  entity->zorNboAttrLogSaIs(adapterFlags(), 1, out_, nullptr)->doEntityIdIs(id, this, true);
  if (auto* const adapter = made ? reactor(id) : nullptr) ledger_.orphanMade(*adapter);
}

bool Demuxer::standIn(Entity& held, Entity& announced) {
  if (!isMirror_ || announced.references() > 2 || announced.parent()) return false;
  if (held.parent() || held.zorMarkedForDeletion() || held.zorNboAttrLogSa(out_)) return false;
  auto const* type = announced.fwkType();
  if (held.fwkType() != type || !type->zorSameKey(held, announced)) return false;
  // State that has arrived for the new one would be lost.
  auto const adapter = announced.zorNboAttrLogSa(out_);
  if (!adapter || adapter->announcer() != StreamAdapter::Announcer::peer ||
      !adapter->zorLoggedAttrs().empty()) {
    return false;
  }

  auto const id = adapter->entityId();
  // One that another link mirrors from its owner stays that owner's.
  if (mirrorsAnotherLinksOwner(held, id)) return false;
  detach(*adapter);
  held.zorNboAttrLogSaIs(adapterFlags(), 1, out_, nullptr)->doEntityIdIs(id, this, true);
  return true;
}

void Demuxer::receiveMarker(StreamAdapter& adapter) {
  auto const id = in_->nextint();
  auto const type = in_->nextU32();
  auto const detail = in_->nextU32();
  if (type > StreamAdapter::attrTransactionEnd) {
    throw AttrLogRecordException(format("%u is no kind of transaction marker", type));
  }
  adapter.handleAttrTransaction(id, static_cast<StreamAdapter::AttrTransactionType>(type), detail);
}

void Demuxer::receiveRelease(EntityId const& id, StreamAdapter* adapter) {
  bool const died = in_->nextbool();
  Ptr<Entity> const entity = adapter ? adapter->zorNotifierEntity() : nullptr;
  bool const wasRoot = ledger_.releasedByPeer(id, adapter, died);
  if (!adapter) return;
  // Its removal may be merged with the arrival of a successor, which must not be taken for it.
  if (died && entity) {
    entity->zorMarkedForDeletionIs(true);
    if (entity->parent()) ledger_.died(*entity);
  }
  detach(*adapter);
  if (wasRoot && entity) withdrawOwnAnnouncements(*entity);
}

// Nothing is applied while the host has the adapter off, but a text that was partly here goes on
// arriving, so that the adapter that is put back takes the rest as the rest and not as a whole
// text. One that is through before then is dropped, as an abort marker drops it.
bool Demuxer::receiveWhileLent(EntityId const& id, AttributeId attrId) {
  auto* const lent = ledger_.lent(id);
  auto const flow = lent ? lent->flowIn : nullptr;
  if (!flow) return false;
  bool ended = false;
  if (attrId == markerAttrId) {
    auto const of = in_->nextint();
    auto const type = in_->nextU32();
    ended = type == StreamAdapter::attrTransactionAbort && flow->aid() == of;
    if (type != StreamAdapter::attrTransactionBegin && flow->transaction() == of)
      flow->transactionIs(std::nullopt);
  } else if (attrId == flow->aid() && attrId != 0) {
    if (!flow->idx().has_value() || zorFlowInIdxMatches(flow, in_->nextU32())) {
      auto& text = *zorFlowInIterator<String8::Iterator>(flow.get(), attrId, true);
      *in_ >> text;
      ended = text.remaining() == 0;
    }
  } else {
    return false;
  }
  if (ended) {
    zorFlowInIteratorDel<String8::Iterator>(flow.get(), flow->aid());
    zorFlowInIdxDeq<unsigned int>(flow);
  }
  if (flow->isEmpty()) lent->flowIn = nullptr;
  return true;
}

// Only a reference that this end wrote can have crossed the release or the removal of its referent,
// and only if this end announced the referent or the peer has released it. Anything else would
// make this end announce again what the peer knows, and rewrite what the peer wrote. A holder whose
// adapter the host has taken off the link is still the peer's to name, and its report is checked
// the same way; it is answered once the adapter is back.
void Demuxer::receiveUnknownReferent(EntityId const& holder, Entity const* entity,
                                     std::span<LoggedAttr const> attrs) {
  auto const id = in_->nextint();
  auto const referent = in_->nextEntityId();
  bool const isReference = std::ranges::any_of(
      attrs, [&](auto const& attr) { return attr.id == id && attr.kind == AttrKind::reference; });
  if (!isReference || !bothEndsWrite_) {
    throw AttrLogRecordException("the peer asks for a reference that this end cannot have written");
  }
  if (!peerMayNotKnow(referent)) {
    throw AttrLogEntityException(format(
        "the peer asks about entity id %llu, which it cannot have lost", 0ull + referent.value()));
  }
  auto const* written = ledger_.peersReference(holder, id);
  Entity const* current = nullptr;
  if (written && entity) {
    entity->zorForEachTarget([&](AttributeId at, Entity& target, bool owned) {
      if (at == id && !owned) current = &target;
    });
  }
  if (current && *written == referent && current == this->referent(referent)) {
    throw AttrLogEntityException(
        format("the peer asks about entity id %llu, which it wrote into that reference itself",
               0ull + referent.value()));
  }
  if (ledger_.lent(holder)) return rewriteWhenBack(holder, id);
  ledger_.reportedIs(holder, id, referent);
}

} // namespace Zor::NboAttrLog
