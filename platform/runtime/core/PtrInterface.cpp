#include "Zor/core/PtrInterface.h"

#include "Zor/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace Zor {
namespace {

struct Tracked {
  std::mutex mutex;
  std::unordered_set<void*> objects;
};

// Never destroyed: counted objects may go at any point of the process's exit.
Tracked& tracked() {
  static auto* const instance = new Tracked;
  return *instance;
}

} // namespace

constinit bool VFPtrInterface::enableThreadSafePointers = false;
constinit bool ptrifTrackOn_ = false;

void PtrTrack::ptrifIs(void* object) {
  std::lock_guard const lock(tracked().mutex);
  tracked().objects.insert(object);
}

void PtrTrack::ptrifDel(void* object) {
  std::lock_guard const lock(tracked().mutex);
  tracked().objects.erase(object);
}

std::size_t PtrTrack::count() {
  std::lock_guard const lock(tracked().mutex);
  return tracked().objects.size();
}

void PtrInterface::referencesLeak() const {
  referencesInc();
  if (ptrifTrackOn_) PtrTrack::ptrifDel(const_cast<PtrInterface*>(this));
}

void PtrInterface::handleZeroRef() const noexcept {
  auto* const self = const_cast<PtrInterface*>(this);
  countBitIs(disposingBit, true);
  try {
    self->zeroReferencesIs(true);
  } catch (...) {
    // A reactor's exception handler has thrown. Dropping a reference has nobody to report it to.
  }
  if (references() == 0) self->zorDismantle();
  if (references() == 0) {
    self->zorDisconnect();
    delete self;
  } else {
    countBitIs(disposingBit, false);
  }
}

void assertionFailed(char const* expression, char const* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, expression);
  std::abort();
}

} // namespace Zor
