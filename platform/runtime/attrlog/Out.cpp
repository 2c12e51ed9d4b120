/*
 * Buffers outgoing records in one block: the bytes before sent_ are gone, those up to committed_
 * wait to be sent, and those up to end_ include the record being written. Writing moves end_ and
 * grows the block at need, while sent() moves sent_ and now and then shifts the rest to the front.
 */
#include "Zor/attrlog/Out.h"

#include <algorithm>

namespace Zor {
namespace {

constexpr std::size_t largestCapacityReserved = 4 * 1024 * 1024;

} // namespace

Connection::Out::Out(std::size_t capacity) : capacity_(capacity) { reallocate(usualAllocation()); }

// Sent bytes are dropped once they outnumber the rest, so twice the capacity is always enough for
// ordinary records, and writing them never allocates.
std::size_t Connection::Out::usualAllocation() const {
  return 2 * (std::min(capacity_, largestCapacityReserved) + NboAttrLog::pieceLimit);
}

void Connection::Out::sent(std::size_t count) {
  if (count > committed_ - sent_) {
    throwRangeException(format("outputSent(%zu) is more than the %zu bytes waiting to be sent",
                               count, committed_ - sent_)
                            .charPtr());
  }
  // The unfinished record is given up first, since the move below carries committed bytes only.
  abandonRecord();
  sent_ += count;
  // Of 100 committed bytes, 40 sent stay in place, as 40 < 60; at 50 sent, the other 50 move to
  // the front. A move thus never copies more than has been sent since the last one.
  if (sent_ < committed_ - sent_) return;
  std::copy(buffer_.get() + sent_, buffer_.get() + committed_, buffer_.get());
  end_ = committed_ -= std::exchange(sent_, 0);
  // Once empty, a block that a long record has stretched to more than eight times the capacity
  // goes back to its usual size.
  if (end_ == 0 && allocated_ / 8 > capacity_) reallocate(usualAllocation());
}

void Connection::Out::putBytes(std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
}

// The length written is that of all the text still to come, not of this piece. With messageSize_
// 100 and a record of 30 bytes by then, at most 70 follow; a record already at messageSize_ gets
// an empty piece.
void Connection::Out::putPiece(String8::IteratorConst& at) {
  auto const rest = at.rest();
  put(static_cast<std::uint32_t>(rest.size()));
  auto const piece =
      rest.substr(0, messageSize_ - std::min<std::size_t>(messageSize_, recordSize()));
  putBytes(piece);
  at.advance(piece.size());
}

void Connection::Out::throwTooLong() {
  throw AttrLogRecordException(
      format("the record is longer than the limit of %zu bytes", NboAttrLog::maxRecordSize));
}

void Connection::Out::grow(std::size_t count) {
  if (recordSize() + count > NboAttrLog::maxRecordSize) throwTooLong();
  reallocate(std::max(2 * allocated_, end_ + count));
}

void Connection::Out::reallocate(std::size_t size) {
  auto const old = std::exchange(buffer_, std::make_unique_for_overwrite<std::byte[]>(size));
  allocated_ = size;
  std::copy_n(old.get(), end_, buffer_.get());
}

void NboAttrLog::Out::currentPayloadSectionIs(PayloadSection section) {
  // The last section's length is known only now, and must be filled in before the next section's
  // first byte is added.
  if (sectionStart_) fillInLength(sectionStart_);
  put<std::uint8_t>(section);
  extend(lengthSize);
  sectionStart_ = recordSize();
}

} // namespace Zor
