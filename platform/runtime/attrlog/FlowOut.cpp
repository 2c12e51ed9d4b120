/*
 * Keeps what an adapter still owes its peer, as dirty attributes, parked text, a bookmark and
 * aborts, and tells whether any of it is left.
 */
#include "Zor/attrlog/FlowOut.h"

#include "Zor/attrlog/EntityAdapter.h"

namespace Zor::NboAttrLog {

FlowOut::FlowOut(Ptr<Out> const&, Ptr<Entity::ZorNboAttrLogSa> const& adapter, ConnectDesc const&,
                 bool, AttributeId start) {
  oweFrom(ValidPtr(adapter)->zorLoggedAttrs(), start);
}

bool FlowOut::hasDirtyAttributes() const {
  return dirty_ != decltype(dirty_){} || hasResyncState() || !pendingAborts_.empty();
}

// Compared without sign, so that a negative start lies beyond every attribute.
void FlowOut::oweFrom(std::span<LoggedAttr const> attrs, AttributeId start) {
  for (auto const& attr : attrs) {
    if (static_cast<unsigned>(start) <= static_cast<unsigned>(attr.id)) dirtyIs(attr.id, true);
  }
}

void FlowOut::pendingAbortIs(AttributeId id, bool) {
  if (std::ranges::count(pendingAborts_, id) == 0) pendingAborts_.push_back(id);
}

void FlowOut::abortParkedText() {
  // The abort is noted under attrId_, so this has to run before the flow-out moves to another
  // attribute, or the abort would name the wrong one.
  if (hasParkedText()) pendingAbortIs(attrId_, true);
  valueIter_.reset();
  valueIterKey_.reset();
}

void FlowOut::freeResyncState() {
  abortParkedText();
  bookmark_.reset();
  owesEndMarkerIs(false);
}

} // namespace Zor::NboAttrLog
