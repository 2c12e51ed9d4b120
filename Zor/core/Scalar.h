#pragma once

#include "Zor/core/Exception.h"

#include <compare>
#include <span>
#include <string_view>
#include <type_traits>

namespace Zor {

/// The base of a value type that is one number. Its text form, its generic interface and its
/// attribute-log encoding are those of the number.
template <class Derived, class Number>
class ZOR_API Scalar {
public:
  using Rep = Number;

  constexpr Scalar() = default;
  explicit constexpr Scalar(Number value) : value_(value) {}

  constexpr Number value() const { return value_; }
  ZorType* fwkType() const { return Derived::_fwkType(); }

  friend constexpr bool operator==(Derived a, Derived b) { return a.value() == b.value(); }
  friend constexpr auto operator<=>(Derived a, Derived b) { return a.value() <=> b.value(); }

private:
  Number value_{};
};

template <class V>
concept ScalarValue = std::is_base_of_v<Scalar<V, typename V::Rep>, V>;

/// Describes an enumeration whose enumerators count from 0. Its namespace offers one as
/// `zorEnumInfo(E)`. An enumeration holds any 32-bit number, since a peer may know more.
struct EnumInfo {
  std::string_view typeName;
  std::span<std::string_view const> names;
  ZorType* (*type)();
};

/// The enumerator of that number; raises RangeException if there is none.
template <class E>
E enumInstance(unsigned int number) {
  EnumInfo const info = zorEnumInfo(E{});
  if (number >= info.names.size()) {
    throw RangeException(format("%u is no ", number) + info.typeName);
  }
  return static_cast<E>(number);
}

} // namespace Zor
