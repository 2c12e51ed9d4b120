/*
 * Buffers arriving bytes in a ring and reads texts and entity references from it. Positions count
 * on without wrapping; an offset is the position masked with size_ - 1, so the size has to be a
 * power of two. On top of that, texts are put together from pieces, and ids are resolved through
 * the demuxer that the input has or is lent for a scope.
 */
#include "Zor/attrlog/In.h"

#include "Zor/attrlog/Demuxer.h"

#include <string>

namespace Zor {
namespace {

constexpr std::size_t initialRingSize = 128 * 1024;
constexpr std::size_t largestRingKept = 4 * 1024 * 1024;

} // namespace

Connection::In::In()
    : size_(initialRingSize), ring_(std::make_unique_for_overwrite<std::byte[]>(size_)) {}

void Connection::In::append(std::span<std::byte const> bytes) {
  // With 100000 bytes unread in a ring of 131072, 60000 more do not fit, and bit_ceil(160000)
  // makes the new size 262144.
  if (bytes.size() > size_ - unread()) resize(std::bit_ceil(unread() + bytes.size()));
  copyIn(limit_, bytes);
  limit_ += bytes.size();
}

void Connection::In::trim() {
  if (size_ > largestRingKept && unread() == 0) resize(initialRingSize);
}

void Connection::In::overwriteLastRead(std::span<std::byte const> bytes) {
  copyIn(position_ - bytes.size(), bytes);
}

void Connection::In::throwTooShort() { throw AttrLogRecordException("the record is too short"); }

void Connection::In::peekAroundTheEnd(void* to, std::size_t count) const {
  // Only for a read that reaches the end of the ring: with a smaller count the subtraction below
  // would wrap. At offset 131070 of 131072, 8 bytes are 2 from the end and 6 from the start.
  auto const offset = position_ & (size_ - 1);
  auto* const rest = std::copy(&ring_[offset], ring_.get() + size_, static_cast<std::byte*>(to));
  std::copy_n(ring_.get(), count - (size_ - offset), rest);
}

void Connection::In::copyIn(std::uint64_t position, std::span<std::byte const> bytes) {
  auto const offset = position & (size_ - 1);
  auto const beforeTheEnd = std::min<std::size_t>(bytes.size(), size_ - offset);
  std::copy_n(bytes.begin(), beforeTheEnd, &ring_[offset]);
  std::copy(bytes.begin() + beforeTheEnd, bytes.end(), ring_.get());
}

void Connection::In::resize(std::size_t size) {
  auto const old = std::exchange(ring_, std::make_unique_for_overwrite<std::byte[]>(size));
  // size_ has to change before copyIn runs, which masks with it; the old bytes are still found
  // with oldSize.
  auto const oldSize = std::exchange(size_, size);
  auto const offset = position_ & (oldSize - 1);
  auto const beforeTheEnd = std::min<std::size_t>(unread(), oldSize - offset);
  copyIn(position_, {&old[offset], beforeTheEnd});
  copyIn(position_ + beforeTheEnd, {old.get(), unread() - beforeTheEnd});
}

String8 ByteConnection::In::nextText(std::size_t size) {
  require(size);
  std::string text(size, '\0');
  read(text.data(), size);
  return String8(text);
}

ByteConnection::In& operator>>(ByteConnection::In& in, String8::Iterator& text) {
  auto const toCome = in.nextU32();
  auto const size = in.unread();
  if (toCome < size || toCome > String8::maxSize) {
    throw AttrLogRecordException(
        format("a piece of %zu bytes says that %u are to come", size, toCome));
  }
  if (text.remaining() != 0 && text.remaining() != toCome) {
    throw AttrLogRecordException(
        format("a piece says that %u bytes are to come, but the text in flight lacks %u", toCome,
               text.remaining()));
  }
  text.append(in.nextText(size), static_cast<std::uint32_t>(toCome - size));
  return in;
}

NboAttrLog::In::LinkScope::LinkScope(In& in, Demuxer* demuxer)
    : in_(in), lent_(in.demuxer_ ? nullptr : demuxer) {
  if (lent_) in_.demuxer_ = demuxer;
}

NboAttrLog::In::LinkScope::~LinkScope() {
  // Only the scope that set the demuxer clears it, so a nested scope leaves the outer one's in
  // place.
  if (lent_) in_.demuxer_ = nullptr;
}

EntityId NboAttrLog::In::peekEntityId() const {
  std::uint32_t words[2];
  peek(words, sizeof words);
  return {bigEndian(words[0]), bigEndian(words[1])};
}

Ptr<Entity> NboAttrLog::In::nextEntity() {
  // Cleared for each reference, so that after a null result the caller can tell an unknown
  // referent, whose id is here, from a null reference.
  unknownReferent_ = {};
  auto const id = EntityId::of(nextU64());
  if (!id) return nullptr;
  if (auto* entity = demuxer_ ? demuxer_->referent(id) : nullptr) return entity;
  if (!demuxer_ || !demuxer_->bothEndsWrite()) {
    throw AttrLogEntityException(format("reference to unknown entity %llu", 0ull + id.value()));
  }
  unknownReferent_ = id;
  return nullptr;
}

void NboAttrLog::In::countUnknownEnumerator() {
  if (demuxer_) demuxer_->unknownEnumsInc(1);
}

} // namespace Zor
