/*
 * Defines the destructor of Exception and the functions that throw its common kinds from a plain
 * text.
 */
#include "Zor/core/Exception.h"

namespace Zor {

Exception::~Exception() = default;

void throwRangeException(char const* text) { throw RangeException(text); }

void throwInternalException(String8 const& text) { throw InternalException(text); }

// Puts the attribute's name before the text and keeps the ids of the first error.
void rethrowFromDeserializeAttr(RangeException const& error, String8 const& attribute) {
  throw RangeException("cannot deserialize attribute " + attribute + ": " + error.text(),
                       error.ids());
}

} // namespace Zor
