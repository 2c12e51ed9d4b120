#pragma once

#include "Zor/entity/Entity.h"

#include <algorithm>
#include <tuple>

namespace Zor {

/// A string literal as a template argument.
template <std::size_t size>
struct ZOR_API Literal {
  consteval Literal(char const (&literal)[size]) { std::copy_n(literal, size, text); }
  char text[size];
};

/// The rows of an attribute table, in ascending order of id.
template <class... A>
struct AttrList {
  static constexpr std::size_t size = sizeof...(A);

  template <class Row>
  static constexpr bool contains = (std::is_same_v<Row, A> || ...);

  static constexpr bool ascends() {
    [[maybe_unused]] AttributeId last = 0;
    return ((std::exchange(last, A::id) < A::id) && ...);
  }

  template <class... More>
  constexpr AttrList<A..., More...> operator+(AttrList<More...>) const {
    return {};
  }

  /// Calls `f(A{})` for each row.
  static constexpr void forEach([[maybe_unused]] auto&& f) { (f(A{}), ...); }

  /// Calls `f(A{})` for the row with that id; false if there is none.
  static constexpr bool visit([[maybe_unused]] AttributeId id, [[maybe_unused]] auto&& f) {
    return ((id == A::id && (f(A{}), true)) || ...);
  }
};

template <class T>
consteval auto inheritedAndOwnAttrs() {
  if constexpr (std::is_same_v<T, Entity>) {
    return typename T::Attr::All{};
  } else {
    return inheritedAndOwnAttrs<typename T::ZorBase>() + typename T::Attr::All{};
  }
}

/// The attributes of T's bases, then T's own.
template <class T>
using AllAttrs = decltype(inheritedAndOwnAttrs<T>());

template <class Member>
struct MemberTraits;
template <class F, class C>
struct MemberTraits<F C::*> {
  using Class = C;
  using Type = std::remove_const_t<F>;
};

/// One constructor argument of an entity type, with the reader that gives it back. An argument with
/// a setter is no part of the entity's identity: find-or-create writes it into the one it finds.
template <Literal argName, auto reader, auto setter = nullptr>
struct Arg {
  using Owner = typename MemberTraits<decltype(reader)>::Class;
  using Value = std::invoke_result_t<decltype(reader), Owner const&>;
  static constexpr char const* name = argName.text;
  static constexpr bool identifies = std::is_null_pointer_v<decltype(setter)>;

  static Value get(Owner const& entity) { return (entity.*reader)(); }
  static bool matches(Owner const& entity, Value const& value) {
    return !identifies || get(entity) == value;
  }
  static void refresh([[maybe_unused]] auto& entity, [[maybe_unused]] Value const& value) {
    if constexpr (!identifies) (entity.*setter)(value);
  }
};

using NameArg = Arg<"name", &Entity::name>;

/// The constructor arguments of an entity type, in order. A collection's key is the first.
template <class... A>
struct ArgList {
  using Values = std::tuple<typename A::Value...>;
  using Key = std::tuple_element_t<0, std::tuple<A...>>;
  static constexpr bool refreshes = (!A::identifies || ...);

  static constexpr void forEach(auto&& f) { (f(A{}), ...); }
  /// Calls `f(A{})` for each argument, in order, and gathers the results.
  static Values gather(auto&& f) { return Values{f(A{})...}; }
  static Values get(auto const& entity) { return Values{A::get(entity)...}; }

  /// Reads every identifying argument, whatever the outcome.
  static bool matches(auto const& entity, typename A::Value const&... values) {
    return (int{A::matches(entity, values)} & ...);
  }
  static void refresh(auto& entity, typename A::Value const&... values) {
    (A::refresh(entity, values), ...);
  }
};

} // namespace Zor
