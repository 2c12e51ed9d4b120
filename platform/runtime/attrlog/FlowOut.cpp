#include "Zor/attrlog/FlowOut.h"

namespace Zor::NboAttrLog {

bool FlowOut::hasDirtyAttributes() const {
  return dirty_ != decltype(dirty_){} || hasBookmark() || parked_ || owesEndMarker_ ||
         !pendingAborts_.empty();
}

// Compared without sign, so that a negative start lies beyond every attribute.
void FlowOut::oweFrom(std::span<LoggedAttr const> attrs, AttributeId start) {
  for (auto const& attr : attrs) {
    if (static_cast<unsigned>(start) <= static_cast<unsigned>(attr.id)) dirtyIs(attr.id, true);
  }
}

void FlowOut::abortParkedText() {
  if (!parked_) return;
  parked_.reset();
  if (std::ranges::count(pendingAborts_, attrId_) == 0) pendingAborts_.push_back(attrId_);
}

void FlowOut::freeResyncState() {
  abortParkedText();
  bookmark_.reset();
  owesEndMarker_ = false;
}

} // namespace Zor::NboAttrLog
