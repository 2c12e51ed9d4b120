#pragma once

#include "Zor/core/Export.h"

#include <atomic>
#include <cstdint>

// In a caller's `dir->member(key)->attribute()`, g++ follows the path on which the member is null
// and takes the atomic access there for a buffer overflow.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

namespace Zor {

/// Costs what a plain counter does. Threads that share it may lose a count, but do not race.
class ZOR_API LossyCounter {
public:
  std::uint32_t value() const { return count_.load(std::memory_order_relaxed); }
  void increment() { count_.store(value() + 1, std::memory_order_relaxed); }

private:
  std::atomic<std::uint32_t> count_ = 0;
};

} // namespace Zor

#pragma GCC diagnostic pop
