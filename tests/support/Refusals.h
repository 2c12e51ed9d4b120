#pragma once

// Matchers for a callable that the generic interface refuses. Unlike the rest of this folder they
// need GoogleTest.

#include "Zor/core/Exception.h"

#include <gmock/gmock.h>

#include <map>
#include <string>

namespace test {

inline auto Refused(testing::Matcher<std::string> const& text) {
  return testing::ThrowsMessage<Zor::GenericIfException>(text);
}
inline auto RefusedAsConst() { return Refused("attempting to modify a const instance"); }
inline auto RefusedIndex(std::string const& name) { return Refused(name + " takes no index here"); }
inline auto RefusedType(std::string const& name) {
  return Refused("missing or of the wrong type: " + name);
}
/// A refusal names a known operation as the caller writes it, and any other by its number.
inline auto RefusedOperation(int op, std::string const& name) {
  static std::map<int, std::string> const names = {
      {0, "opGet"},    {1, "opCount"},  {2, "opVersion"}, {3, "opContains"}, {0x64, "opEquals"},
      {0x80, "opSet"}, {0x81, "opDel"}, {0x82, "opEnq"},  {0x83, "opDeq"},
  };
  auto const known = names.find(op);
  auto const operation = known != names.end() ? known->second : "operation " + std::to_string(op);
  return Refused(operation + " is not supported on " + name);
}
inline auto RefusedExtraArgument(std::string const& name) {
  return Refused("too many arguments for " + name);
}

} // namespace test
