#pragma once

#include "Zor/core/PtrInterface.h"

#include <concepts>
#include <cstddef>
#include <utility>

namespace Zor {

[[noreturn]] ZOR_API void throwRangeException(char const* text);

/// Owns one reference to a counted object, or is null.
template <class T>
class ZOR_API Ptr {
public:
  using element_type = T;

  constexpr Ptr() noexcept = default;
  constexpr Ptr(std::nullptr_t) noexcept {}
  /// Adds a reference. A new object already has its creator's: use Zor::make, not new.
  [[gnu::always_inline]] Ptr(T* object) noexcept : object_(object) {
    if (object_) object_->referencesInc();
  }
  [[gnu::always_inline]] Ptr(Ptr const& other) noexcept : Ptr(other.object_) {}
  Ptr(Ptr&& other) noexcept : object_(other.release()) {}
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
  Ptr(Ptr<U> const& other) noexcept : Ptr(other.get()) {}
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
  Ptr(Ptr<U>&& other) noexcept : object_(other.release()) {}
  ~Ptr() {
    if (object_) object_->referencesDec();
  }

  /// The new object is referenced and stored before the old one is released.
  Ptr& operator=(Ptr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  void ptrAssign(T* object) noexcept {
    if (object != object_) *this = Ptr(object);
  }

  /// Takes over a reference that the caller holds.
  static Ptr adopt(T* object) noexcept {
    Ptr result;
    result.object_ = object;
    return result;
  }
  /// Hands this pointer's reference to the caller.
  [[nodiscard]] T* release() noexcept { return std::exchange(object_, nullptr); }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  template <class U>
  bool operator==(Ptr<U> const& other) const noexcept {
    return object_ == other.get();
  }
  bool operator==(T const* other) const noexcept { return object_ == other; }

private:
  T* object_ = nullptr;
};

/// A Ptr that is not null: making one from null raises RangeException.
template <class T>
class ZOR_API ValidPtr : public Ptr<T> {
public:
  ValidPtr(Ptr<T> pointer) : Ptr<T>(std::move(pointer)) {
    if (!*this) throwRangeException("null ValidPtr");
  }
};

template <class T, class... Args>
Ptr<T> make(Args&&... args) {
  return Ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

/// Null when the object is of another type.
template <class T, class U>
Ptr<T> dynamicCast(Ptr<U> const& pointer) {
  return dynamic_cast<T*>(pointer.get());
}

template <class T>
inline constexpr bool isPtr = false;
template <class T>
inline constexpr bool isPtr<Ptr<T>> = true;

} // namespace Zor
