#pragma once

#include "Zor/collections/CountedIterator.h"

namespace Zor {

/// The base of E, an entry of a LinkedQueue of P.
template <class E, class P>
class ZOR_API LinkedEntry : public PtrInterface {
public:
  explicit LinkedEntry(P value) : value_(std::move(value)) {}
  P const& value() const { return value_; }

private:
  template <class, class, class>
  friend class LinkedQueue;

  P value_;
  Ptr<E> next_;
};

/// A plain queue of P, which are references to O. A copy has entries of its own.
template <class E, class O, class P>
class ZOR_API LinkedQueue {
public:
  class Iterator : public CountedIterator<Iterator, E> {
  public:
    explicit Iterator(Ptr<E> entry = nullptr) { this->current_ = std::move(entry); }
    void advance() { this->current_ = this->current_->next_; }
  };
  using IteratorConst = Iterator;

  LinkedQueue() = default;
  LinkedQueue(LinkedQueue const& other) {
    for (auto const& entry : other) enq(entry->value());
    version_ = 0;
  }
  LinkedQueue& operator=(LinkedQueue const&) = delete;
  ~LinkedQueue() { deleteAll(); }

  std::uint32_t version() const { return version_; }
  std::uint32_t count() const { return count_; }
  std::size_t size() const { return count_; }
  Iterator begin() const { return Iterator(head_); }
  Iterator end() const { return Iterator(); }

  void enq(P value) {
    auto& link = tail_ ? tail_->next_ : head_;
    link = make<E>(std::move(value));
    tail_ = link.get();
    ++version_;
    ++count_;
  }

  /// Releases the entries one by one, so that their number does not deepen the stack.
  void deleteAll() {
    while (head_) head_ = std::move(head_->next_);
    tail_ = nullptr;
    ++version_;
    count_ = 0;
  }

private:
  std::uint32_t version_ = 0;
  std::uint32_t count_ = 0;
  Ptr<E> head_;
  E* tail_ = nullptr;
};

} // namespace Zor
