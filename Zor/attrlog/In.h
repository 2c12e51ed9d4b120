#pragma once

#include "Zor/attrlog/Wire.h"
#include "Zor/core/Scalar.h"
#include "Zor/entity/Entity.h"

#include <memory>
#include <span>

namespace Zor {

class ConnectionInSizeAnchor;

namespace Connection {

/// Received bytes, in a ring buffer that grows only with what has arrived. Reading or skipping past
/// the read limit raises AttrLogRecordException.
class ZOR_API In : public PtrInterface {
public:
  In();

  /// Not while a ConnectionInSizeAnchor is in force.
  void append(std::span<std::byte const> bytes);
  /// Gives back the storage that an unusually large delivery took, once it has been read.
  void trim();

  /// Up to the read limit.
  std::size_t unread() const { return limit_ - position_; }
  /// How many bytes have been read since the start of the stream.
  std::uint64_t position() const { return position_; }

  /// Copies bytes without reading them.
  void peek(void* to, std::size_t count) const {
    require(count);
    auto const offset = position_ & (size_ - 1);
    if (offset + count > size_) [[unlikely]]
      return peekAroundTheEnd(to, count);
    std::memcpy(to, &ring_[offset], count);
  }
  void read(void* to, std::size_t count) {
    peek(to, count);
    position_ += count;
  }
  /// Skips bytes, and returns their number.
  std::size_t nextBytes(std::size_t count) {
    require(count);
    position_ += count;
    return count;
  }
  /// Replaces the bytes that have just been read.
  void overwriteLastRead(std::span<std::byte const> bytes);

protected:
  void require(std::size_t count) const {
    if (count > unread()) [[unlikely]]
      throwTooShort();
  }

private:
  friend class Zor::ConnectionInSizeAnchor;

  [[noreturn]] static void throwTooShort();
  void peekAroundTheEnd(void* to, std::size_t count) const;
  void copyIn(std::uint64_t position, std::span<std::byte const> bytes);
  void resize(std::size_t size);

  std::size_t size_; // a power of two; a position's offset in the ring is its low bits
  std::unique_ptr<std::byte[]> ring_;
  std::uint64_t position_ = 0;
  std::uint64_t limit_ = 0;
};

} // namespace Connection

/// Confines reading to the next bytes for as long as it lives. The input must outlive it.
class ConnectionInSizeAnchor {
public:
  ConnectionInSizeAnchor(Connection::In& in, std::size_t count) : in_(in), kept_(in.limit_) {
    in.require(count);
    in.limit_ = in.position_ + count;
  }
  ConnectionInSizeAnchor(ConnectionInSizeAnchor const&) = delete;
  ~ConnectionInSizeAnchor() { in_.limit_ = kept_; }

  void skipTheRest() { in_.position_ = in_.limit_; }

private:
  Connection::In& in_;
  std::uint64_t const kept_;
};

namespace ByteConnection {

/// Reads values in network byte order.
class ZOR_API In : public Connection::In {
public:
  bool nextbool() {
    auto const byte = nextU8();
    if (byte > 1) [[unlikely]]
      throw AttrLogRecordException(format("a bool of %u is neither 0 nor 1", unsigned(byte)));
    return byte;
  }
  std::uint8_t nextU8() { return nextInteger<std::uint8_t>(); }
  std::uint16_t nextU16() { return nextInteger<std::uint16_t>(); }
  std::uint32_t nextU32() { return nextInteger<std::uint32_t>(); }
  std::uint64_t nextU64() { return nextInteger<std::uint64_t>(); }
  std::int32_t nextint() { return nextInteger<std::int32_t>(); }
  double nextdouble() { return std::bit_cast<double>(nextU64()); }
  String8 nextString() { return nextText(nextU32()); }
  /// The next bytes, which have no length in front.
  String8 nextText(std::size_t size);

protected:
  template <std::integral Int>
  Int nextInteger() {
    Int value;
    read(&value, sizeof value);
    return NboAttrLog::bigEndian(value);
  }
};

} // namespace ByteConnection

/// Appends a piece that reaches to the read limit. Raises AttrLogRecordException if its count of
/// the bytes to come cannot be, or is not what the text lacks.
ZOR_API ByteConnection::In& operator>>(ByteConnection::In& in, String8::Iterator& text);

namespace NboAttrLog {

/// The input half of a link.
class ZOR_API In : public ByteConnection::In {
public:
  /// While it lives, an input of no link's looks up references and counts unknown enumerators on
  /// this one.
  class LinkScope {
  public:
    LinkScope(In& in, Demuxer* demuxer);
    LinkScope(LinkScope const&) = delete;
    ~LinkScope();

  private:
    In& in_;
    Ptr<Demuxer> const lent_;
  };

  /// Whether the connection carries a message channel.
  bool isMsgChannel() const { return isMsgChannel_; }
  void isMsgChannelIs(bool on) { isMsgChannel_ = on; }

  EntityId nextEntityId() { return {nextU32(), nextU32()}; }
  EntityId peekEntityId() const;

  /// Reads a reference. An id that this end does not know raises AttrLogEntityException, except on
  /// a link with two writers: there the entity may have gone while the record was on its way, so
  /// the result is null and unknownReferent() has the id.
  Ptr<Entity> nextEntity();
  EntityId unknownReferent() const { return unknownReferent_; }

  template <class T>
  Ptr<T> nextEntity() {
    auto const entity = nextEntity();
    auto typed = dynamicCast<T>(entity);
    if (entity && !typed) throw AttrLogEntityException("Entity is the wrong type");
    return typed;
  }

  /// Reads a value of any type that an attribute or a constructor argument can have.
  template <class V>
  V next() {
    if constexpr (std::is_same_v<V, bool>) {
      return nextbool();
    } else if constexpr (std::is_integral_v<V>) {
      return nextInteger<V>();
    } else if constexpr (std::is_same_v<V, double>) {
      return nextdouble();
    } else if constexpr (std::is_base_of_v<String8, V>) {
      return nextString();
    } else if constexpr (isPtr<V>) {
      return nextEntity<typename V::element_type>();
    } else if constexpr (std::is_enum_v<V>) {
      return nextEnumerator<V>();
    } else if constexpr (std::is_constructible_v<V, In*, StreamBogon>) {
      return V(this, StreamBogon());
    } else {
      return V(next<typename V::Rep>());
    }
  }

  template <class Args>
  typename Args::Values nextArgs() {
    return Args::gather([this]<class A>(A) { return this->next<typename A::Value>(); });
  }

  /// Null without a link, or once it is closed.
  Demuxer* demuxer() const { return demuxer_; }

private:
  friend class Demuxer;

  /// A number that a newer peer knows and we do not is counted, and kept as it is.
  template <class E>
  E nextEnumerator() {
    auto const number = nextU32();
    try {
      Expect const expect(Exception::rangeId);
      return enumInstance<E>(number);
    } catch (RangeException const&) {
      countUnknownEnumerator();
      return static_cast<E>(number);
    }
  }
  void countUnknownEnumerator();

  Demuxer* demuxer_ = nullptr;
  EntityId unknownReferent_;
  bool isMsgChannel_ = false;
};

} // namespace NboAttrLog

inline NboAttrLog::Demuxer* demuxFor(Ptr<NboAttrLog::In const> const& in) {
  return in ? in->demuxer() : nullptr;
}

} // namespace Zor
