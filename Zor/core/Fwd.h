#pragma once

#include "Zor/core/Export.h"

#include <cstdint>

namespace Zor {

/// Names an attribute in notifications, the generic interface and the attribute log. A type at
/// depth d of its model chain (Entity is 1) numbers its own attributes from d * 0x80 + 2.
using AttributeId = std::int32_t;

constexpr int depthOf(AttributeId id) { return id / 0x80; }

inline constexpr AttributeId fwkKeyAttrId = 0;
inline constexpr AttributeId zeroReferencesAttrId = 5;
inline constexpr AttributeId noParentAttrId = 0x88;
inline constexpr AttributeId logInterfaceAttrId = 0x9a;

/// Selects the constructor of a value type that reads it from an attribute log.
struct StreamBogon {};

template <class T>
class Ptr;
class ActivityConfig;
class Dir;
class Entity;
class GenericIf;
class PtrInterface;
class String8;
class ZorAttr;
class ZorType;
struct EntityId;

namespace NboAttrLog {
class Demuxer;
class Ledger;
class In;
class Out;
} // namespace NboAttrLog

} // namespace Zor
