#pragma once

#include "Zor/core/Ptr.h"

namespace Zor {

/// An intrusive singly linked list that holds no reference to its members. X has a member
/// `X* zorNext_`, and leaves the list before it is destroyed.
template <class X>
class ZOR_API ListRaw {
public:
  ListRaw() = default;
  ListRaw(ListRaw const&) = delete;
  ListRaw& operator=(ListRaw const&) = delete;
  ~ListRaw() { deleteAll(); }

  std::uint32_t version() const { return version_; }
  std::uint32_t count() const { return count_; }
  X* head() const { return head_; }
  X* tail() const { return tail_; }
  static X* next(X const* member) { return member->zorNext_; }

  void linkAtHead(X* member) { linkAfter(nullptr, member); }
  void append(X* member) { linkAfter(tail_, member); }

  /// Does nothing for a stranger.
  void unlink(X* member) {
    X* previous = nullptr;
    for (X* at = head_; at != member; previous = std::exchange(at, at->zorNext_)) {
      if (!at) return;
    }
    linkBehind(previous) = member->zorNext_;
    if (tail_ == member) tail_ = previous;
    ++version_;
    --count_;
  }

  /// Empties the list without telling its members.
  void deleteAll() {
    while (head_) head_ = std::exchange(head_->zorNext_, nullptr);
    tail_ = nullptr;
    ++version_;
    count_ = 0;
  }

private:
  X*& linkBehind(X* previous) { return previous ? previous->zorNext_ : head_; }

  void linkAfter(X* previous, X* member) {
    member->zorNext_ = std::exchange(linkBehind(previous), member);
    if (tail_ == previous) tail_ = member;
    ++version_;
    ++count_;
  }

  std::uint32_t version_ = 0;
  std::uint32_t count_ = 0;
  X* head_ = nullptr;
  X* tail_ = nullptr;
};

} // namespace Zor
