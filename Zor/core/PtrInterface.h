#pragma once

#include "Zor/core/Fwd.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace Zor {

/// While set, every counted object that is made is entered into PtrTrack until it is destroyed.
extern ZOR_API bool ptrifTrackOn_;

/// The counted objects that were made while ptrifTrackOn_ was set: what is left is a leak.
struct ZOR_API PtrTrack {
  static void ptrifIs(void* object);
  static void ptrifDel(void* object);
  static std::size_t count();
};

/// A count word alone. An object starts with one reference, which belongs to its creator.
class ZOR_API VFPtrInterface {
public:
  /// Makes reference counts, and the flags that share their word, atomic.
  ///
  /// The library takes no locks. An entity, with its tree and reactors, is used by one thread at a
  /// time, readers included. One lock for the whole process covers what threads share besides that:
  /// - making and destroying a link, and each call of one;
  /// - each change to a tree that is mounted on a link, or whose adapter its host has taken off a
  ///   link that still exists;
  /// - dropping what may be the last reference to an entity that a link knows: one of a mounted
  ///   tree, or one that such an entity refers to or has referred to while mounted, since that link
  ///   hears of its end;
  /// - entering or removing an entry of Dir::root(), resolving a path that starts with a slash, and
  ///   fullName() of an entity in the root, or a generic interface of the root, since every thread
  ///   finds trees there.
  /// Links share the process's list of links and serial of entity ids, and a mirror that receives a
  /// root reads every other link. Set VFPtrInterface::enableThreadSafePointers before the second
  /// thread starts if threads share any counted object (a string, a referent, a reactor) or use
  /// reflection, generic interfaces, fullName() or links. With it, a thread may copy and drop Ptrs
  /// of an object that another thread uses or changes, and threads may reflect on the process's
  /// type objects at once: a generic interface of a type object does not watch it. A library of
  /// types finishes loading before other threads use the library.
  static bool enableThreadSafePointers;

  static constexpr std::uint32_t referenceMask = 0x1fffffff;
  static constexpr std::uint32_t notificationActiveBit = 1u << 29;
  /// Set while an object is disposed of. It counts as a reference, so that references which are
  /// taken and dropped on the way cannot start a second disposal.
  static constexpr std::uint32_t disposingBit = 1u << 30;
  static constexpr std::uint32_t markedForDeletionBit = 1u << 31;
  static constexpr std::uint32_t liveMask = referenceMask | disposingBit;

  VFPtrInterface(VFPtrInterface const&) = delete;
  VFPtrInterface& operator=(VFPtrInterface const&) = delete;

  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* storage, std::size_t size) { ::operator delete(storage, size); }

  void referencesInc() const noexcept {
    if (enableThreadSafePointers) [[unlikely]] {
      std::atomic_ref(count_).fetch_add(1, std::memory_order_relaxed);
    } else {
      ++count_;
    }
  }

  std::uint32_t references() const noexcept { return countWord() & referenceMask; }
  /// Whether the caller's reference is the only one, and all other threads are through with it.
  bool isUnique() const noexcept {
    return (std::atomic_ref(count_).load(std::memory_order_acquire) & liveMask) == 1;
  }
  std::uint32_t countWord() const noexcept {
    return std::atomic_ref(count_).load(std::memory_order_relaxed);
  }

protected:
  VFPtrInterface() = default;
  ~VFPtrInterface() = default;

  /// Zero means that the caller must dispose of the object.
  std::uint32_t dropReference() const noexcept {
    if (enableThreadSafePointers) [[unlikely]] {
      return (std::atomic_ref(count_).fetch_sub(1, std::memory_order_acq_rel) - 1) & liveMask;
    }
    return --count_ & liveMask;
  }

  /// With thread-safe pointers, other threads may be copying and dropping Ptrs of the object at the
  /// same time, so the bit is set or cleared in one atomic step that keeps their counts.
  void countBitIs(std::uint32_t bit, bool on) const noexcept {
    if (enableThreadSafePointers) [[unlikely]] {
      if (on) {
        std::atomic_ref(count_).fetch_or(bit, std::memory_order_relaxed);
      } else {
        std::atomic_ref(count_).fetch_and(~bit, std::memory_order_relaxed);
      }
    } else {
      count_ = on ? count_ | bit : count_ & ~bit;
    }
  }

private:
  mutable std::uint32_t count_ = 1;
};

/// The base of every counted object with virtual operations. Make one with Zor::make.
class ZOR_API PtrInterface : public VFPtrInterface {
public:
  class NotifieeConst;
  class Notifiee;

  virtual void hasNotificationActiveIs(bool on) { countBitIs(notificationActiveBit, on); }
  virtual unsigned int zorAuditErrors(unsigned int) const { return 0; }
  virtual unsigned int auditErrors(unsigned int scope) const {
    return static_cast<std::int32_t>(scope) < 0 ? 0 : zorAuditErrors(scope);
  }
  /// Called when the last reference has gone. An object that is referenced again lives on.
  virtual void zeroReferencesIs(bool) {}
  virtual ZorType* fwkType() const { return _fwkType(); }
  virtual ~PtrInterface() {
    if (ptrifTrackOn_) [[unlikely]]
      PtrTrack::ptrifDel(this);
  }

  static ZorType* _fwkType();

  /// Returns what is left of the count; at zero the object is gone.
  std::uint32_t referencesDec() const noexcept {
    auto const left = dropReference();
    if (left == 0) [[unlikely]]
      handleZeroRef();
    return left;
  }
  /// Takes a reference that is never given back.
  void referencesLeak() const;

  bool hasNotificationActive() const { return countWord() & notificationActiveBit; }
  bool zorMarkedForDeletion() const { return countWord() & markedForDeletionBit; }
  void zorMarkedForDeletionIs(bool marked) const { countBitIs(markedForDeletionBit, marked); }

protected:
  PtrInterface() {
    if (ptrifTrackOn_) [[unlikely]]
      PtrTrack::ptrifIs(this);
  }

  /// The part of destruction that runs other people's handlers. It comes before the destructor, so
  /// that they see a whole object and may still keep it.
  virtual void zorDismantle() noexcept {}

private:
  void handleZeroRef() const noexcept;
  /// Nobody has kept the object, and the destructor is next. This cuts the uncounted links to it,
  /// because releasing its fields runs handlers that could otherwise reach it half destroyed.
  virtual void zorDisconnect() noexcept {}
  /// The list of reactors that watch this object without a count; null if it keeps none.
  virtual NotifieeConst** zorWeakWatchers() const { return nullptr; }
};

} // namespace Zor
