// What a link writes when the host asks for output: its own records, and the turns of flow-outs.

#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/EntityAdapter.h"

namespace Zor::NboAttrLog {
namespace {

/// An entity that has finished passes its turn on to the children that it has announced, if they
/// are no more than this. A subtree then goes out, and comes in, while it is in the cache; a long
/// collection waits in line, and holds nobody up.
constexpr std::size_t largestFamilyServedNext = 32;

} // namespace

void Demuxer::createFlowOut(Ptr<StreamAdapter> const& adapter, ConnectDesc const& desc, bool flag,
                            AttributeId start) {
  if (adapter->flowOut_ || adapter->demuxer_ != this) return;
  auto flow = adapter->flowOutIs(out_, desc, flag, start);
  flow->place_ = schedule_.insert(schedule_.end(), adapter.get());
  adapter->flowOut_ = std::move(flow);
  adapter->flags_.flagIs(ReactorFlags::streaming, false);
}

void Demuxer::dropFlowOut(StreamAdapter& adapter) {
  if (!adapter.flowOut_) return;
  schedule_.erase(adapter.flowOut_->place_);
  adapter.flowOut_ = nullptr;
  adapter.flags_.flagIs(ReactorFlags::streaming, true);
}

void Demuxer::reportUnknownReferent(EntityId const& holder, AttributeId id,
                                    EntityId const& referent) {
  ledger_.toReportIs(holder, id, referent);
}

void Demuxer::referenceFromPeerIs(EntityId const& holder, AttributeId id, Entity const* referent) {
  // By the referent's id, so that the note cannot be taken for another entity at its address.
  auto const* known = referent && bothEndsWrite_ ? reactorOf(*referent) : nullptr;
  auto const referentId = known ? known->entityId() : EntityId();
  ledger_.peersReferenceIs(holder, id, known ? &referentId : nullptr);
}

bool Demuxer::owesOutput() const {
  return !schedule_.empty() || ledger_.owesRelease() || !ledger_.toReport().empty() ||
         !ledger_.reported().empty() || ledger_.anyDisplaced();
}

std::span<std::byte const> Demuxer::output() {
  ledger_.letGoOfCopiesThatLeft();
  Activity const activity(*this);
  try {
    // A flow-out may need one turn to get to its end and one more from its start. If two rounds
    // bring nothing, all that is left is blocked or held.
    std::size_t fruitless = 0;
    while (isOpen() && out_->hasRoomForATurn()) {
      if (serveControlRecord()) continue;
      if (fruitless >= 2 * schedule_.size()) {
        if (!ledger_.anyDisplaced()) break;
        rewriteDisplaced();
        fruitless = 0;
        continue;
      }
      auto const before = std::pair(out_->buffered().size(), schedule_.size());
      serveTurn();
      fruitless =
          before == std::pair(out_->buffered().size(), schedule_.size()) ? fruitless + 1 : 0;
    }
    // A link that is never through with its flow-outs must still get to this.
    if (isOpen() && ledger_.anyDisplaced()) rewriteDisplaced();
  } catch (...) {
    fail(nullptr, 0);
  }
  raiseError();
  return isOpen() ? out_->buffered() : std::span<std::byte const>();
}

// Releases come first: a peer must have heard of one before it is asked about that entity.
bool Demuxer::serveControlRecord() {
  if (ledger_.owesRelease()) {
    sendRelease();
  } else if (!ledger_.toReport().empty()) {
    auto const report = ledger_.nextToReport();
    writeRecord(out_, {report.key().first, unknownReferentAttrId}, report.key().second,
                report.mapped());
  } else if (!ledger_.reported().empty()) {
    rewriteUnknownReferent();
  } else {
    return false;
  }
  return true;
}

void Demuxer::serveTurn() {
  Ptr<StreamAdapter> const adapter = schedule_.front();
  Ptr<Entity> const entity = adapter->zorNotifierEntity();
  auto const flow = adapter->flowOut_;
  schedule_.splice(schedule_.end(), schedule_, flow->place_);
  auto const waiting = schedule_.size();
  try {
    flow->attrIdIs(entity ? adapter->handleAttrFlowOut(flow->attrId()) : 0);
  } catch (...) {
    return fail(entity.get(), flow->attrId());
  }
  if (adapter->flowOut_ != flow || (entity && flow->hasDirtyAttributes())) return;

  if (schedule_.size() <= waiting + largestFamilyServedNext) {
    schedule_.splice(schedule_.begin(), schedule_, std::next(flow->place_), schedule_.end());
  }
  dropFlowOut(*adapter);
}

void Demuxer::sendRelease() {
  auto const [id, why] = ledger_.nextRelease();
  writeRecord(out_, {id, releaseAttrId}, static_cast<std::uint8_t>(why));
}

// If the reference still leads to the referent, and that still has the id that the peer could not
// place, it was announced under a parent that the peer no longer has. It then has to stand by
// itself. A reference that has changed since has been written again already.
void Demuxer::rewriteUnknownReferent() {
  auto const report = ledger_.nextReported();
  auto const attrId = report.key().second;
  Ptr<StreamAdapter> const holder = reactor(report.key().first);
  Ptr<StreamAdapter> const stale = reactor(report.mapped());
  Ptr<Entity> const referent = stale ? stale->zorNotifierEntity() : nullptr;
  bool leadsThere = false;
  if (auto const* entity = referent ? holder->zorNotifierEntity() : nullptr) {
    entity->zorForEachTarget([&](AttributeId id, Entity& target, bool owned) {
      leadsThere = leadsThere || (id == attrId && !owned && &target == referent.get());
    });
  }
  if (leadsThere) {
    displace(*stale);
    referent->entityId(out_, true, true, true);
  }
  holder->doNotification(attrId, nullptr);
}

void Demuxer::rewriteDisplaced() {
  auto const displaced = ledger_.takeDisplaced();
  for (auto root : isMirror_ ? std::vector<Root>() : ledger_.rootsAmong(displaced)) {
    root.id = publish(*root.entity);
    ledger_.rootIs(std::move(root));
  }

  std::vector<std::pair<Ptr<StreamAdapter>, AttributeId>> references;
  for (auto const* entity : displaced)
    std::ranges::move(ledger_.referencesTo(entity), std::back_inserter(references));
  // In the order of the holders' ids, as the peer would see them in a walk of the link.
  std::ranges::sort(references, {}, [](auto const& reference) {
    return std::pair(reference.first->entityId().value(), reference.second);
  });
  for (auto const& [adapter, id] : references) adapter->doNotification(id, nullptr);
  // A holder whose adapter is off the link writes them once it is back.
  for (auto const* entity : displaced) {
    for (auto const& [holder, id] : ledger_.lentReferencesTo(entity)) rewriteWhenBack(holder, id);
  }
}

} // namespace Zor::NboAttrLog
