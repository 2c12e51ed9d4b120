#pragma once

#include "Zor/core/Export.h"

namespace Zor {
[[noreturn]] ZOR_API void assertionFailed(char const* expression, char const* file, int line);
}

/// Guards an internal invariant, in every build type. Never used for input from a caller or a peer.
#define ZOR_ASSERT(condition, text)                                                                \
  ((condition) ? void() : ::Zor::assertionFailed(text, __FILE__, __LINE__))
