#pragma once

// A path is steps between slashes. In a step, '/', '%', blanks and bytes outside printable ASCII
// are written as %XX, and the empty text is a lone '%'.

#include "Zor/core/String8.h"

namespace Zor {

ZOR_API String8 pathStep(String8 const& text);
/// Takes the first step off a path and returns its text.
ZOR_API String8 takePathStep(std::string_view& path);

} // namespace Zor
