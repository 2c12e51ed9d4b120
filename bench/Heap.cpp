/*
 * Replaces the global operator new and delete to count allocations and live bytes. The default
 * array forms call these, so arrays are counted as well.
 */
#include "bench/Heap.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

std::size_t allocationCount = 0;
std::size_t liveByteCount = 0;

} // namespace

void* operator new(std::size_t size) {
  void* const block = std::malloc(size);
  if (!block) throw std::bad_alloc();
  ++allocationCount;
  // Adds the usable size, not the requested one, because delete can ask for the same figure again.
  liveByteCount += malloc_usable_size(block);
  return block;
}

void operator delete(void* block) noexcept {
  liveByteCount -= malloc_usable_size(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

std::size_t bench::allocations() { return allocationCount; }
std::size_t bench::liveBytes() { return liveByteCount; }

// A large request is what makes the allocator do it.
void bench::tidyHeap() {
  // Calls malloc directly, so the counts stay as they are.
  void* const block = std::malloc(4096);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

void bench::require(benchmark::State& state, bool holds, char const* otherwise) {
  if (!holds) state.SkipWithError(otherwise);
}
