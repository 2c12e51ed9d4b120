#pragma once

// The constants of the attribute log. docs/wire-format.md has the whole layout.

#include "Zor/core/String8.h"

#include <bit>
#include <cstring>

namespace Zor {

/// Names an entity on one link. Ours are odd; 0 is no entity.
struct EntityId {
  std::uint32_t low = 0;
  std::uint32_t high = 0;

  static constexpr EntityId of(std::uint64_t value) {
    return {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  }
  constexpr std::uint64_t value() const { return std::uint64_t{high} << 32 | low; }
  constexpr bool isOdd() const { return low & 1; }
  explicit constexpr operator bool() const { return value() != 0; }
  constexpr auto operator<=>(EntityId const&) const = default;
};

/// Names a type on a link: its full name.
struct TypeId {
  String8 fullName;
};

/// The two ends of a connection between directories. A link mounts roots by type and name, so its
/// flow-outs have two empty paths.
struct EntityUriPath {
  String8 path;
};
struct ConnectDesc {
  EntityUriPath from;
  EntityUriPath to;
};

namespace NboAttrLog {

inline constexpr AttributeId syncModeAttrId = 0x87;
inline constexpr AttributeId orphanAttrId = noParentAttrId;
inline constexpr AttributeId markerAttrId = 0x8b;
inline constexpr AttributeId releaseAttrId = 0x8c;
inline constexpr AttributeId mountAttrId = 0x8d;
inline constexpr AttributeId unknownReferentAttrId = 0x8e;
inline constexpr AttributeId wrapperAttrId = 0x90;
inline constexpr EntityId orphanEntityId{1, 0};
inline constexpr std::uint32_t childAnnouncementCode = 0x97;

/// No record is longer, header included. One that would be closes the link.
inline constexpr std::size_t maxRecordSize = 16 * 1024 * 1024;
/// The longest record that carries a piece of a text.
inline constexpr std::uint32_t pieceLimit = 32735;

struct MsgHeader {
  /// On the wire, without the payload length that follows when variableSize is 1.
  static constexpr std::size_t size = 22;

  EntityId entityId;
  AttributeId attrId = 0;
  std::uint8_t variableSize = 1;
  std::uint32_t fixedSize = 0;
  std::uint32_t kindCode = 0;
  std::uint8_t tailFlag = 0;
};

/// Converts between the machine's byte order and the network's.
template <std::integral Int>
constexpr Int bigEndian(Int value) {
  if constexpr (std::endian::native == std::endian::big || sizeof(Int) == 1) {
    return value;
  } else if constexpr (sizeof(Int) == 2) {
    return static_cast<Int>(__builtin_bswap16(value));
  } else if constexpr (sizeof(Int) == 4) {
    return static_cast<Int>(__builtin_bswap32(value));
  } else {
    return static_cast<Int>(__builtin_bswap64(value));
  }
}

/// Each of these moves `at` past the number.
template <std::integral Int>
void store(std::byte*& at, Int value) {
  value = bigEndian(value);
  std::memcpy(std::exchange(at, at + sizeof value), &value, sizeof value);
}
template <std::integral Int>
Int load(std::byte const*& at) {
  Int value;
  std::memcpy(&value, std::exchange(at, at + sizeof value), sizeof value);
  return bigEndian(value);
}

} // namespace NboAttrLog
} // namespace Zor
