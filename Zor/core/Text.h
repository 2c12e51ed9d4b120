#pragma once

// Text forms. Whatever valueToStrep writes, strepToValue reads back.

#include "Zor/core/Scalar.h"

#include <limits>
#include <typeinfo>

namespace Zor {

ZOR_API String8 valueToStrep(unsigned long long value);
ZOR_API String8 valueToStrep(double value);
/// The path of the entity from Dir::root(); empty for null. That of an entity outside the root
/// directory does not start with a slash, and names nothing.
ZOR_API String8 valueToStrepOfRawPtr(Entity const* entity, std::type_info const&);

template <class V>
String8 valueToStrep(V const& value) {
  if constexpr (std::is_same_v<V, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_base_of_v<String8, V>) {
    return value;
  } else if constexpr (isPtr<V>) {
    return valueToStrepOfRawPtr(value.get(), typeid(typename V::element_type));
  } else if constexpr (ScalarValue<V>) {
    return valueToStrep(value.value());
  } else if constexpr (std::is_enum_v<V>) {
    auto const names = zorEnumInfo(value).names;
    return value < names.size() ? String8(names[value]) : valueToStrep(unsigned{value});
  } else {
    static_assert(std::is_unsigned_v<V>);
    return valueToStrep(static_cast<unsigned long long>(value));
  }
}

// Each sequenceToValue reads one value from the front of a range and moves `begin` past it. The
// pointer only selects the type. They raise RangeException.

ZOR_API long long sequenceToValue(String8::IteratorConst& begin, String8::IteratorConst const& end,
                                  long long*);
ZOR_API double sequenceToValue(String8::IteratorConst& begin, String8::IteratorConst const& end,
                               double*);
/// The position in `names` of the word that the range starts with, or else its number.
ZOR_API unsigned int sequenceToName(String8::IteratorConst& begin,
                                    String8::IteratorConst const& end,
                                    std::span<std::string_view const> names, unsigned int max);
/// The entity that a path names, or null. A path without a leading slash starts at `from`.
ZOR_API Ptr<PtrInterface> sequenceToValueOfPtr(String8::IteratorConst& begin,
                                               String8::IteratorConst const& end, Entity* from);
[[noreturn]] ZOR_API void cannotConvert(String8::IteratorConst const& begin,
                                        String8::IteratorConst const& end,
                                        std::type_info const& type);

template <class T>
Ptr<T> sequenceToValue(String8::IteratorConst& begin, String8::IteratorConst const& end, Ptr<T>*) {
  auto const found = sequenceToValueOfPtr(begin, end, nullptr);
  auto typed = dynamicCast<T>(found);
  if (found && !typed) cannotConvert(begin, end, typeid(T));
  return typed;
}

template <class V>
V sequenceToValue(String8::IteratorConst& begin, String8::IteratorConst const& end, V*) {
  if constexpr (std::is_same_v<V, bool>) {
    static constexpr std::string_view names[] = {"false", "true"};
    return sequenceToName(begin, end, names, 1);
  } else if constexpr (std::is_base_of_v<String8, V>) {
    V const text(begin.upTo(end));
    begin.advance(text.size());
    return text;
  } else if constexpr (ScalarValue<V>) {
    typename V::Rep number;
    try {
      number = sequenceToValue(begin, end, &number);
    } catch (RangeException const& error) {
      rethrowFromDeserializeAttr(error, "value");
    }
    return V(number);
  } else if constexpr (std::is_enum_v<V>) {
    return static_cast<V>(sequenceToName(begin, end, zorEnumInfo(V{}).names, ~0u));
  } else {
    static_assert(std::is_unsigned_v<V> && sizeof(V) <= sizeof(unsigned int));
    return static_cast<V>(sequenceToName(begin, end, {}, std::numeric_limits<V>::max()));
  }
}

/// Reads a whole text; anything left over raises RangeException.
template <class V>
V strepToValue(String8 const& text, V* tag = nullptr) {
  String8::IteratorConst begin(text);
  String8::IteratorConst const end(text, static_cast<std::int32_t>(text.size()));
  V value = sequenceToValue(begin, end, tag);
  if (begin.position() != end.position()) {
    throw RangeException(format("junk at column %lld deserializing %s",
                                static_cast<long long>(begin.position()), text.charPtr()));
  }
  return value;
}

} // namespace Zor
