#pragma once

#include "Zor/collections/ListRaw.h"

#include <memory>

namespace Zor {

/// Walks a counted copy of a ListRaw, so that the list may change during the walk. A member that
/// only the copy still holds has been given up by its owner, and is passed over.
template <class List>
class SnapshotIterator {
public:
  using Member = std::remove_pointer_t<decltype(std::declval<List>().head())>;

  /// Longer lists cost an allocation.
  static constexpr std::size_t inlineRoom = 8;

  explicit SnapshotIterator(List const* list) {
    if (list->count() > inlineRoom) [[unlikely]] {
      spilled_ = std::make_unique<Member*[]>(list->count());
      at_ = end_ = spilled_.get();
    }
    for (auto* member = list->head(); member; member = List::next(member)) {
      member->referencesInc();
      *end_++ = member;
    }
  }
  SnapshotIterator(SnapshotIterator const&) = delete;
  SnapshotIterator& operator=(SnapshotIterator const&) = delete;
  ~SnapshotIterator() {
    while (at_ != end_) (*at_++)->referencesDec();
  }

  explicit operator bool() const { return at_ != end_; }
  /// Null at the end.
  Member* get() const { return at_ != end_ ? *at_ : nullptr; }
  Member& operator*() const { return **at_; }

  SnapshotIterator& operator++() {
    do {
      (*at_++)->referencesDec();
    } while (at_ != end_ && (*at_)->references() == 1);
    return *this;
  }

private:
  Member* inline_[inlineRoom];
  std::unique_ptr<Member*[]> spilled_;
  Member** at_ = inline_;
  Member** end_ = inline_;
};

} // namespace Zor
