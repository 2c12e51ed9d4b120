#pragma once

#include "Zor/attrlog/In.h"

namespace Zor {
namespace Connection {

/// Bytes waiting to be sent. Only committed records can be seen, so one that an exception
/// interrupts leaves nothing behind. The capacity is a threshold: a record that is begun fits.
class ZOR_API Out : public PtrInterface {
public:
  enum TransactToken { transactOpen = 1, transactClose = 3 };

  explicit Out(std::size_t capacity);

  /// Valid until the next write or sent().
  std::span<std::byte const> buffered() const {
    return {buffer_.get() + sent_, committed_ - sent_};
  }
  /// Raises RangeException for more than is buffered.
  void sent(std::size_t count);
  std::size_t freeSpace() const { return capacity_ - std::min(capacity_, committed_ - sent_); }

  /// How long a record may grow when a piece of a text is added.
  std::uint32_t messageSize() const { return messageSize_; }
  virtual void messageSizeIs(std::uint32_t size) { messageSize_ = size; }

  template <std::integral Int>
  void put(Int value) {
    auto* at = extend(sizeof value);
    NboAttrLog::store(at, value);
  }
  void putBytes(std::string_view bytes);
  /// Writes how many bytes are still to come and as many as fit, and moves `at` past them.
  void putPiece(String8::IteratorConst& at);

protected:
  /// Adds room to the open record.
  std::byte* extend(std::size_t count) {
    if (count > allocated_ - end_) [[unlikely]]
      grow(count);
    return buffer_.get() + std::exchange(end_, end_ + count);
  }
  std::byte* record() const { return buffer_.get() + committed_; }
  std::size_t recordSize() const { return end_ - committed_; }
  void abandonRecord() { end_ = committed_; }
  void commitRecord() {
    if (recordSize() > NboAttrLog::maxRecordSize) [[unlikely]]
      throwTooLong();
    committed_ = end_;
  }

private:
  [[noreturn]] static void throwTooLong();
  std::size_t usualAllocation() const;
  void grow(std::size_t count);
  void reallocate(std::size_t size);

  std::size_t const capacity_;
  std::unique_ptr<std::byte[]> buffer_;
  std::size_t allocated_ = 0;
  std::size_t sent_ = 0; // sent_ <= committed_ <= end_ <= allocated_
  std::size_t committed_ = 0;
  std::size_t end_ = 0;
  std::uint32_t messageSize_ = NboAttrLog::maxRecordSize;
};

} // namespace Connection

/// Gives an output another message size for as long as it lives. The output must outlive it.
class ConnectionOutSizeAnchor {
public:
  ConnectionOutSizeAnchor(Connection::Out& out, std::uint32_t size)
      : out_(out), kept_(out.messageSize()) {
    out.messageSizeIs(size);
  }
  ConnectionOutSizeAnchor(ConnectionOutSizeAnchor const&) = delete;
  ~ConnectionOutSizeAnchor() { out_.messageSizeIs(kept_); }

private:
  Connection::Out& out_;
  std::uint32_t const kept_;
};

namespace NboAttrLog {

/// The output half of a link.
class ZOR_API Out : public Connection::Out {
public:
  enum PayloadSection { typeNamesSection = 1, keySection = 3, entityIdSection = 4 };

  static constexpr std::uint32_t plainMessageSize = 32768;

  Out(std::size_t capacity, String8 peerName, Ptr<In> reverseLog)
      : Connection::Out(capacity), peerName_(std::move(peerName)), in_(std::move(reverseLog)) {}

  String8 const& peerName() const { return peerName_; }
  /// The input half of the same link.
  Ptr<In> const& reverseLog() const { return in_; }

  /// Only a record that holds whole strings may be longer.
  virtual std::uint32_t maxMessageSize() const { return plainMessageSize; }
  bool hasSufficientBuffer() const { return freeSpace() >= plainMessageSize; }
  /// Whether there would still be sufficient buffer after a transaction marker.
  bool hasRoomForATurn() const { return freeSpace() >= plainMessageSize + markerRoom; }

  void nextHeaderIs(MsgHeader const& header) {
    abandonRecord();
    variableSize_ = header.variableSize;
    auto* at = extend(MsgHeader::size + (variableSize_ ? lengthSize : 0));
    store(at, header.entityId.low);
    store(at, header.entityId.high);
    store(at, header.attrId);
    store(at, header.variableSize);
    store(at, header.fixedSize);
    store(at, header.kindCode);
    store(at, header.tailFlag);
    sectionStart_ = 0;
  }
  void currentPayloadSectionIs(PayloadSection section);
  /// Closing a record that is too long raises AttrLogRecordException.
  void transactionIs(TransactToken token) {
    if (token != transactClose) return;
    if (sectionStart_) fillInLength(sectionStart_);
    if (variableSize_) fillInLength(MsgHeader::size + lengthSize);
    commitRecord();
  }

private:
  static constexpr std::size_t lengthSize = sizeof(std::uint32_t);
  static constexpr std::size_t markerRoom = 64;

  /// Stores the size of what follows an offset of the record just in front of that offset.
  void fillInLength(std::size_t offset) {
    auto* at = record() + offset - lengthSize;
    store(at, static_cast<std::uint32_t>(recordSize() - offset));
  }

  String8 const peerName_;
  Ptr<In> const in_;
  bool variableSize_ = false;
  std::size_t sectionStart_ = 0;
};

/// Appends a value to the open record.
template <class V>
Ptr<Out> const& operator<<(Ptr<Out> const& out, V const& value) {
  if constexpr (std::is_same_v<V, Out::TransactToken>) {
    out->transactionIs(value);
  } else if constexpr (std::is_same_v<V, bool>) {
    out->put<std::uint8_t>(value);
  } else if constexpr (std::is_integral_v<V>) {
    out->put(value);
  } else if constexpr (std::is_enum_v<V>) {
    out->put<std::uint32_t>(value);
  } else if constexpr (std::is_same_v<V, double>) {
    out->put(std::bit_cast<std::uint64_t>(value));
  } else if constexpr (std::is_base_of_v<String8, V>) {
    out->put(static_cast<std::uint32_t>(value.size()));
    out->putBytes(value.view());
  } else if constexpr (std::is_same_v<V, EntityId>) {
    out << value.low << value.high;
  } else if constexpr (std::is_same_v<V, TypeId>) {
    out << value.fullName;
  } else {
    out << value.value();
  }
  return out;
}

inline void writeRecord(Ptr<Out> const& out, MsgHeader const& header, auto const&... payload) {
  out->nextHeaderIs(header);
  ((out << Out::transactOpen) << ... << payload) << Out::transactClose;
}

/// What a value travels as. For a reference that is the id by which the peer knows the referent,
/// which may have to be announced first: call this before the record is begun.
template <class V>
decltype(auto) onTheWire([[maybe_unused]] Ptr<Out> const& out, V const& value) {
  if constexpr (isPtr<V>) {
    return value ? value->entityId(out, false, true, true).value() : std::uint64_t{0};
  } else {
    return value;
  }
}

} // namespace NboAttrLog
} // namespace Zor
