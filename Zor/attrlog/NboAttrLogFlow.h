#pragma once

// The slots in which a flow-out keeps its place between two turns: the key at which a walk goes on,
// the rest of a queue's text, and that text's index. A flow-in has two like them, for a text that
// has not arrived whole. A slot must be empty to be filled, and an empty one yields the type's
// default.

#include "Zor/attrlog/FlowIn.h"
#include "Zor/attrlog/FlowOut.h"

namespace Zor::NboAttrLog {

template <class V>
V valueInSlot(std::any const& slot) {
  return slot.has_value() ? std::any_cast<V>(slot) : V();
}

template <class K>
void zorFlowOutBookmarkEnq(Ptr<FlowOut> const& flow, K const& key) {
  ZOR_ASSERT(!flow->bookmark().has_value(), "!rsc->bookmark()");
  flow->bookmarkIs(key);
}
template <class K>
K zorFlowOutBookmarkDeq(Ptr<FlowOut> const& flow) {
  auto key = valueInSlot<K>(flow->bookmark());
  flow->bookmarkIs({});
  return key;
}

template <class V>
void zorFlowOutValueEnq(Ptr<FlowOut> const& flow, V const& rest) {
  ZOR_ASSERT(!flow->valueIter().has_value(), "!rsc->valueIter()");
  flow->valueIterIs(rest);
}
template <class V>
V zorFlowOutValueDeq(Ptr<FlowOut> const& flow) {
  auto rest = valueInSlot<V>(flow->valueIter());
  flow->valueIterIs({});
  return rest;
}

template <class K>
void zorFlowOutValueKeyEnq(Ptr<FlowOut> const& flow, K const& key) {
  ZOR_ASSERT(!flow->valueIterKey().has_value(), "!rsc->valueIterKey()");
  flow->valueIterKeyIs(key);
}
template <class K>
bool zorFlowOutValueKeyMatches(Ptr<FlowOut> const& flow, K const& key) {
  auto const* parked = std::any_cast<K>(&flow->valueIterKey());
  return parked && *parked == key;
}

template <class I>
void zorFlowInIteratorIs(FlowIn* flow, AttributeId id, I const& text) {
  ZOR_ASSERT(!flow->iter().has_value(), "!rrc->iter()");
  flow->aidIs(id);
  flow->iterIs(text);
}
/// The text that is parked, for whichever attribute. If none is: null, or a new one for `id`.
template <class I>
I* zorFlowInIterator(FlowIn* flow, AttributeId id, bool noCreate) {
  if (!noCreate && !flow->iter().has_value()) zorFlowInIteratorIs(flow, id, I());
  return std::any_cast<I>(&flow->iter());
}
template <class I>
void zorFlowInIteratorDel(FlowIn* flow, AttributeId) {
  flow->iterIs({});
  flow->aidIs(0);
}

template <class K>
void zorFlowInIdxEnq(Ptr<FlowIn> const& flow, K const& index) {
  ZOR_ASSERT(!flow->idx().has_value(), "!rsc->idx()");
  flow->idxIs(index);
}
template <class K>
bool zorFlowInIdxMatches(Ptr<FlowIn> const& flow, K const& index) {
  return flow->idx().has_value() && valueInSlot<K>(flow->idx()) == index;
}
template <class K>
K zorFlowInIdxDeq(Ptr<FlowIn> const& flow) {
  auto index = valueInSlot<K>(flow->idx());
  flow->idxIs({});
  return index;
}

} // namespace Zor::NboAttrLog
