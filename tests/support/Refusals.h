#pragma once

// Matchers for a callable that the generic interface refuses. Unlike the rest of this folder they
// need GoogleTest.

#include "Zor/core/Exception.h"

#include <gmock/gmock.h>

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
inline auto RefusedOperation(int op, std::string const& name) {
  return Refused("operation " + std::to_string(op) + " is not supported on " + name);
}
inline auto RefusedExtraArgument(std::string const& name) {
  return Refused("too many arguments for " + name);
}

} // namespace test
