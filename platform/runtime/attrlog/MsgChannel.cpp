/*
 * Keeps the one constrainer that all threads share, and trades the id and parent being
 * deserialized between a constrainer and an anchor.
 */
#include "Zor/attrlog/MsgChannel.h"

namespace Zor {
namespace {

constinit Ptr<MsgChannel::Constrainer> current;

} // namespace

Ptr<MsgChannel::Constrainer> MsgChannel::constrainer() { return current; }

void MsgChannel::constrainerIs(Ptr<Constrainer> constrainer) { current = std::move(constrainer); }

// Both sides swap, so a second call puts back what the first displaced.
void MsgChannel::DeserializingEidAnchor::exchange() {
  if (!constrainer_) return;
  constrainer_->deserializingEidIs(std::exchange(eid_, constrainer_->deserializingEid()));
  constrainer_->deserializingInParentIs(
      std::exchange(parent_, constrainer_->deserializingInParent()));
}

} // namespace Zor
