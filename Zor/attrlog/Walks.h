#pragma once

// Bringing the peer's copy of a whole collection or queue up to date. A walk sends every member
// between a begin and an end marker, so that the peer can remove what it was not sent, and may stop
// after any member to go on at a bookmark in a later turn.
//
// Each returns whether it has finished. Without a flow-out it sends the members without markers.

#include "Zor/attrlog/NboAttrLogFlow.h"
#include "Zor/attrlog/Writers.h"

namespace Zor::NboAttrLog {

/// The guards of a walk: whether it may go ahead, or else what it answers.
inline std::optional<bool> refusalToWalk(EntityAdapter& adapter, AttributeId id) {
  if (adapter.isInbound()) return true;
  auto const admission = adapter.zorAdmit(id);
  // A flow-out keeps its place while the adapter is held.
  if (admission != Admission::local)
    return admission == Admission::silent && !adapter.zorInOwnTurn();
  // Outside its turn a flow-out would defer the members, and the markers would sweep them.
  auto const& flow = adapter.flowOut();
  if (flow && !(adapter.zorInOwnTurn() && flow->attrId() == id)) return false;
  return std::nullopt;
}

/// The dirty bit stays set until the walk is through. What changes meanwhile is in the dirty map.
template <class A>
bool walkMembers(EntityAdapter& adapter, Ptr<FlowOut> const& flow) {
  using Iterator = typename A::Field::IteratorConst;
  auto const& members = A::field(ownerOf<A>(adapter));

  bool const resumed = flow->hasBookmark();
  if (!resumed) adapter.sendTransactionMarker(A::id, StreamAdapter::attrTransactionBegin, 0);
  auto at =
      resumed ? Iterator(&members, zorFlowOutBookmarkDeq<typename A::Key>(flow)) : members.begin();
  while (at) {
    writeMember<A>(adapter, at->zorKey(), *at);
    if (!flow->isBlocked()) ++at;
    if (at && (flow->isBlocked() || !adapter.continueFlowOut())) {
      zorFlowOutBookmarkEnq<typename A::Key>(flow, at->zorKey());
      return false;
    }
  }
  adapter.sendTransactionMarker(A::id, StreamAdapter::attrTransactionEnd, 0);
  flow->dirtyIs(A::id, false);
  return true;
}

template <class A>
bool serializeCollection(EntityAdapter& adapter) {
  if (auto const answer = refusalToWalk(adapter, A::id)) return *answer;
  auto const& owner = ownerOf<A>(adapter);
  auto const flow = adapter.flowOut();
  if (!flow) {
    for (auto const& member : A::field(owner)) writeMember<A>(adapter, member->zorKey(), member);
    return true;
  }

  if (flow->isDirty(A::id) && !walkMembers<A>(adapter, flow)) return false;
  for (auto const& record : dirtyMembersIn<A>(*flow)) {
    if (!adapter.continueFlowOut()) return false;
    writeMember<A>(adapter, record->key(), A::find(owner, record->key()));
    if (flow->isBlocked()) return false;
  }
  return true;
}

/// A queue has no dirty map, so its bit is cleared when a walk begins: a change during the walk
/// sets it again, and gets a walk of its own.
template <class A>
bool walkElements(EntityAdapter& adapter, Ptr<FlowOut> const& flow) {
  using Iterator = typename A::Field::IteratorConst;
  auto const& queue = A::field(ownerOf<A>(adapter));

  auto at = flow->hasBookmark() ? queue.findOrNext(zorFlowOutBookmarkDeq<unsigned int>(flow))
                                : Iterator();
  if (!at) {
    // Also where the bookmark leads nowhere any more: an end marker would sweep the rest.
    flow->dirtyIs(A::id, false);
    adapter.sendTransactionMarker(A::id, StreamAdapter::attrTransactionBegin, 0);
    at = queue.begin();
  }
  while (at) {
    bool const whole =
        adapter.zorWritePieces(A::id, at->zor_index(), String8::IteratorConst(at->value()));
    if (++at && (!whole || !adapter.continueFlowOut())) {
      zorFlowOutBookmarkEnq(flow, at->zor_index());
      return false;
    }
  }
  flow->owesEndMarkerIs(true);
  return !flow->hasParkedText();
}

template <class A>
bool serializeQueue(EntityAdapter& adapter) {
  if (auto const answer = refusalToWalk(adapter, A::id)) return *answer;
  auto const flow = adapter.flowOut();
  if (!flow) {
    for (auto const& element : A::field(ownerOf<A>(adapter))) {
      writeElement<A>(adapter, element->zor_index(), element->value(), false);
    }
    return !adapter.flowOut();
  }

  if (!adapter.zorResumeParkedText(A::id)) return false;
  if (!flow->owesEndMarker() && (flow->hasBookmark() || flow->isDirty(A::id))) {
    if (!adapter.continueFlowOut() || !walkElements<A>(adapter, flow)) return false;
  }
  if (flow->owesEndMarker()) {
    flow->owesEndMarkerIs(false);
    adapter.sendTransactionMarker(A::id, StreamAdapter::attrTransactionEnd, 0);
    // Placing and sweeping have moved the peer's first and next index in their own way.
    flow->dirtyIs(A::metadataId, true);
  }
  return true;
}

} // namespace Zor::NboAttrLog
