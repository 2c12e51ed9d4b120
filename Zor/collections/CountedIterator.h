#pragma once

#include "Zor/core/Ptr.h"

#include <iterator>

namespace Zor {

/// What the iterators of all collections share. An iterator holds the member that it stands on, so
/// the collection may change under it; it must not outlive the collection. Derived has advance().
template <class Derived, class Member>
class ZOR_API CountedIterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Ptr<Member>;
  using difference_type = std::ptrdiff_t;
  using pointer = Member*;
  using reference = Ptr<Member> const&;

  explicit operator bool() const { return bool(current_); }
  Ptr<Member> const& operator*() const { return current_; }
  Member* operator->() const { return current_.get(); }
  Member* get() const { return current_.get(); }

  /// An iterator at the end stays there.
  Derived& operator++() {
    auto& self = static_cast<Derived&>(*this);
    if (current_) self.advance();
    return self;
  }
  Derived operator++(int) {
    Derived before = static_cast<Derived&>(*this);
    ++*this;
    return before;
  }

  friend bool operator==(Derived const& a, Derived const& b) { return a.get() == b.get(); }

protected:
  Ptr<Member> current_;
};

} // namespace Zor
