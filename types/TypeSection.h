#pragma once

// The section .zor.type lets a tool list a library's types without loading it. It holds their full
// names, last type first, each with its NUL; a name of 32 bytes or more starts on a multiple of 32.

#include "Zor/types/Registration.h"

#include <array>

// Nothing refers to the section, so the linker must be told to keep it. Clang's address sanitizer
// would pad it.
#ifdef __clang__
#define ZOR_TYPE_SECTION                                                                           \
  [[gnu::section(".zor.type"), gnu::aligned(32), gnu::used, gnu::retain,                           \
    clang::no_sanitize("address")]]
#else
#define ZOR_TYPE_SECTION [[gnu::section(".zor.type"), gnu::aligned(32), gnu::used, gnu::retain]]
#endif

namespace Inventory::PowerSupply {

/// Calls `place(name, offset)` for each type, and returns the size of the section.
template <class... T>
constexpr std::size_t layOutTypeNames(auto place) {
  constexpr std::size_t alignment = 32;
  std::array const names{T::zorTypeName...};
  std::size_t offset = 0;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (name->size() + 1 >= alignment) offset = (offset + alignment - 1) / alignment * alignment;
    place(*name, offset);
    offset += name->size() + 1;
  }
  return offset;
}

template <class... T>
consteval auto typeSection(Zor::TypeList<T...>) {
  std::array<char, layOutTypeNames<T...>([](std::string_view, std::size_t) {})> section{};
  layOutTypeNames<T...>([&](std::string_view name, std::size_t offset) {
    std::copy(name.begin(), name.end(), section.begin() + offset);
  });
  return section;
}

} // namespace Inventory::PowerSupply
