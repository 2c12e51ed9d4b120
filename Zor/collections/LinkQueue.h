#pragma once

#include "Zor/collections/CountedIterator.h"

#include <algorithm>
#include <atomic>

namespace Zor {

template <class E, class Index, class V>
class LinkQueue;

/// The base of E, an entry of a LinkQueue of V.
template <class E, class V>
class ZOR_API QueueEntry : public PtrInterface {
public:
  QueueEntry(unsigned int index, V value) : index_(index), value_(std::move(value)) {}

  unsigned int zor_index() const { return index_; }
  V const& value() const { return value_; }

  /// For the queue and its owner, who does the notifying.
  void zor_indexIs(unsigned int index) { index_ = index; }
  void zorValueIs(V value) { value_ = std::move(value); }

private:
  friend class LinkQueue<E, unsigned int, V>;

  unsigned int index_;
  bool linked_ = false;
  V value_;
  E* next_ = nullptr;
  E* previous_ = nullptr;
};

/// A queue whose entries carry distinct 32-bit indices. It holds one reference to each entry.
///
/// Appending takes ever higher indices and wraps past 0xFFFFFFFF. Any other placing compares
/// indices as plain numbers, so in a wrapped queue it can leave them out of order. While they are
/// in order, wrapped or not, a look-up costs only the distance from the one before.
template <class E, class Index, class V>
class ZOR_API LinkQueue {
public:
  using Member = E;
  using Key = Index;
  using Value = V;

  class IteratorConst : public CountedIterator<IteratorConst, E> {
  public:
    IteratorConst() = default;
    /// At the given entry, or at the head.
    explicit IteratorConst(LinkQueue const* queue, E* entry = nullptr) : queue_(queue) {
      if (queue) standOn(entry ? entry : queue->head_);
    }
    /// At the entry with that index, or at the next one in queue order. The head's and the tail's
    /// index bound the search, so in a queue that placing has left out of index order an entry
    /// may lie beyond reach: see findOrNext().
    IteratorConst(LinkQueue const* queue, Index const& index) : queue_(queue) {
      standOn(queue->positionOf(index));
    }

    bool hasBookmark() const { return *this && this->get()->index_ != 0; }

    /// After a change: the successor of an entry that is still linked, else what follows its
    /// index; where the head has moved past that index, the head, as all there came after it.
    void advance() {
      E const* const current = this->get();
      if (current->linked_) return standOn(current->next_);
      // If its removal is all that has happened, the order of the indices does not matter.
      if (queue_->version_ == version_ + 1) return standOn(follower_);
      standOn(queue_->successorOf(current->index_, origin_));
    }

  private:
    void standOn(E* entry) {
      if (entry) {
        follower_ = entry->next_;
        version_ = queue_->version_;
        origin_ = queue_->head_->index_;
      }
      this->current_ = entry;
    }

    LinkQueue const* queue_ = nullptr;
    // The queue as it was when we came to the current entry.
    E* follower_ = nullptr;
    std::uint32_t version_ = 0;
    Index origin_ = 0;
  };
  /// What an owner's removal by iterator takes.
  using Iterator = IteratorConst;

  LinkQueue() = default;
  LinkQueue(LinkQueue const&) = delete;
  LinkQueue& operator=(LinkQueue const&) = delete;
  ~LinkQueue() {
    while (head_) unlink(head_);
  }

  std::uint32_t version() const { return version_; }
  std::uint32_t count() const { return count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  IteratorConst begin() const { return IteratorConst(this); }
  IteratorConst end() const { return {}; }
  /// At the entry with that index wherever it stands, else at the next one in queue order. A walk
  /// that resumes at a bookmark, and a tool that asks for an index, must find the very entry even
  /// where placing has left the indices out of order.
  IteratorConst findOrNext(Index index) const {
    E* const entry = lowerBound(index);
    return entry ? IteratorConst(this, entry) : IteratorConst();
  }

  E* head() const { return head_; }
  E* tail() const { return tail_; }
  static E* next(E const* entry) { return entry->next_; }
  static bool isLinked(E const* entry) { return entry->linked_; }

  Index firstIndex() const { return first_; }
  Index nextIndex() const { return next_; }
  /// The index that the next append takes.
  Index endIndex() const { return tail_ && tail_->index_ >= next_ ? tail_->index_ + 1 : next_; }
  /// Leaves the entries alone.
  void indicesAre(Index first, Index next) {
    first_ = first;
    next_ = next;
  }

  /// The entry with that index, or null. No reference is added.
  E* operator[](Index index) const {
    E* const entry = isOrdered() ? seek(index) : scan([&](Index at) { return at == index; });
    return entry && entry->index_ == index ? entry : nullptr;
  }

  /// Whether `a` stands before `b`.
  bool precedes(E const* a, E const* b) const {
    if (isOrdered()) return offsetOf(a->index_) < offsetOf(b->index_);
    while ((a = a->next_) && a != b) continue;
    return a;
  }

  /// Appends at endIndex(). Raises RangeException when the indices have come full circle.
  void append(Ptr<E> entry) {
    Index const index = next_ = endIndex();
    if (index + 1 == first_ || (*this)[index]) throwRangeException("linkqueue index space full");
    entry->index_ = index;
    if (!head_) first_ = index;
    link(std::move(entry), nullptr);
    next_ = index + 1;
    replayable_ = true;
  }

  /// Puts an entry at an index, in the place of any that is there; null removes the index.
  void doMemberIs(Index const& index, E* member, bool = false) {
    next_ = endIndex();
    Ptr<E> const entry = member;
    E* const old = (*this)[index];
    if (!entry) {
      if (index != next_) _memberDel(index);
    } else if (entry != old) {
      if (entry->linked_) remove(member);
      if (index == next_ && !old) return append(entry);
      entry->index_ = index;
      E* const successor = old ? old->next_ : firstNotBelow(index);
      auto const version = version_;
      if (old) unlink(old);
      placeBefore(entry, successor);
      version_ = version + 1; // a replacement is one change
      replayable_ = true;
    }
  }

  /// Puts an entry, which may be in the queue already, before another or at the tail, whatever its
  /// index. This is for a copy that follows the order of its original.
  void placeBefore(Ptr<E> entry, E* successor) {
    if (entry->linked_) unlink(entry.get());
    Index const index = entry->index_;
    if (successor == head_) first_ = index;
    if (!successor && next_ <= index) next_ = index + 1;
    link(std::move(entry), successor);
    replayable_ = false;
  }

  /// Removes the entry with that index and hands it over; null if there is none. The first index
  /// names the head, whatever the head's own index is.
  Ptr<E> _memberDel(Index const& index) {
    E* const entry = index == first_ ? head_ : (*this)[index];
    if (!entry) return nullptr;
    if (index == first_ && entry != tail_) next_ = endIndex();
    bool const exact = entry->index_ == index;
    auto removed = remove(entry);
    replayable_ = replayable_ && exact;
    return removed;
  }

  /// Removes this very entry and hands it over.
  Ptr<E> remove(E* entry) {
    replayable_ = count_ > 1 || next_ == endIndex();
    if (entry == head_) {
      first_ = entry->next_ ? entry->next_->index_ : next_;
    } else if (entry == tail_) {
      next_ = entry->previous_->index_ + 1;
    }
    return unlink(entry);
  }

  void valueIs(E* entry, V value) {
    entry->zorValueIs(std::move(value));
    replayable_ = true;
  }

  /// Whether a copy, told only the index of the last change and what is there now, would come to
  /// the same entries, order, first index and end index.
  bool lastChangeIsReplayable() const { return replayable_; }

private:
  bool isWrapped() const { return head_ && tail_->index_ < head_->index_; }
  /// Whether the offsets from the head ascend all the way to the tail.
  bool isOrdered() const { return descents_ == (isWrapped() ? 1 : 0); }
  Index offsetOf(Index index) const { return index - head_->index_; }
  static int descends(E const* a, E const* b) { return a && b && b->index_ < a->index_; }

  E* scan(auto matches) const {
    E* entry = head_;
    while (entry && !matches(entry->index_)) entry = entry->next_;
    return entry;
  }

  /// In an ordered queue, the first entry at or after an index; null outside the range it holds.
  E* seek(Index index) const {
    if (!head_ || offsetOf(index) > offsetOf(tail_->index_)) return nullptr;
    if (index == head_->index_) return head_;
    if (index == tail_->index_) return tail_;
    Index const offset = offsetOf(index);
    // With thread-safe pointers other threads may be reading the same queue, such as a type's
    // attributes, which no thread changes: the cache is read and written in single atomic steps
    // then. Whichever reader wrote it last, it holds an entry of this queue, which is all that the
    // walk needs of where it starts.
    bool const shared = VFPtrInterface::enableThreadSafePointers;
    E* const cached =
        shared ? std::atomic_ref(lastFound_).load(std::memory_order_relaxed) : lastFound_;
    E* entry = cached ? cached : head_;
    while (offsetOf(entry->index_) < offset) entry = entry->next_;
    while (offsetOf(entry->previous_->index_) >= offset) entry = entry->previous_;
    if (shared) {
      std::atomic_ref(lastFound_).store(entry, std::memory_order_relaxed);
    } else {
      lastFound_ = entry;
    }
    return entry;
  }

  /// The first entry from the head whose index is not below this one, as plain numbers.
  E* firstNotBelow(Index index) const {
    if (!isOrdered()) return scan([&](Index at) { return at >= index; });
    E* const entry = head_ && index < head_->index_ ? head_ : seek(index);
    return entry && entry->index_ >= index ? entry : nullptr;
  }

  /// Where an iterator built from an index stands. In an ordered queue this is lowerBound(); out
  /// of order, the walk from the head goes no further than the order of the indices allows.
  E* positionOf(Index index) const {
    if (!head_) return nullptr;
    Index const head = head_->index_;
    Index const tail = tail_->index_;
    if (index == head) return head_;
    if (index == tail) return tail_;
    if (isOrdered()) return lowerBound(index);
    E* entry = head_;
    if (head <= tail) {
      if (index > tail) return nullptr;
      while (entry && entry->index_ < index && entry->index_ >= head) entry = entry->next_;
      return entry;
    }
    // Wrapped: the indices at or above the head's come first, up to the first descent. An index
    // among them ends the search there at the latest; a lower one is looked for after it.
    if (index < head && index > tail) return nullptr;
    while (entry->next_ && !descends(entry, entry->next_) &&
           (index < head || entry->index_ < index))
      entry = entry->next_;
    if (index >= head) return entry->index_ >= index ? entry : entry->next_;
    entry = entry->next_;
    while (entry && entry->index_ < index) entry = entry->next_;
    return entry;
  }

  E* lowerBound(Index index) const {
    if (E* const entry = (*this)[index]) return entry;
    return isOrdered() && isWrapped() ? seek(index) : firstNotBelow(index);
  }

  /// What follows an entry that has left the queue, whose head had the index `origin` then.
  E* successorOf(Index index, Index origin) const {
    if (E* const entry = isOrdered() ? seek(index) : lowerBound(index)) {
      return entry->index_ == index ? entry->next_ : entry;
    }
    if (!head_) return nullptr;
    // Either the head has moved past the index or the tail has fallen behind it. Across the wrap
    // the numbers cannot tell which, and the shorter way decides.
    Index const head = head_->index_;
    bool const passed =
        (origin <= index && index < head) || (Index(head - origin) > Index(index - origin) &&
                                              static_cast<std::int32_t>(head - index) > 0);
    return passed ? head_ : nullptr;
  }

  void link(Ptr<E> owned, E* successor) {
    E* const entry = owned.release();
    E* const previous = std::exchange(successor ? successor->previous_ : tail_, entry);
    (previous ? previous->next_ : head_) = entry;
    entry->previous_ = previous;
    entry->next_ = successor;
    entry->linked_ = true;
    descents_ += descentsAround(entry);
    ++version_;
    ++count_;
  }

  Ptr<E> unlink(E* entry) {
    descents_ -= descentsAround(entry);
    E* const previous = std::exchange(entry->previous_, nullptr);
    E* const successor = std::exchange(entry->next_, nullptr);
    (previous ? previous->next_ : head_) = successor;
    (successor ? successor->previous_ : tail_) = previous;
    if (lastFound_ == entry) lastFound_ = successor ? successor : previous;
    entry->linked_ = false;
    ++version_;
    --count_;
    return Ptr<E>::adopt(entry);
  }

  /// How many descents the queue has more with this entry than without it.
  static int descentsAround(E const* entry) {
    return descends(entry->previous_, entry) + descends(entry, entry->next_) -
           descends(entry->previous_, entry->next_);
  }

  Index first_ = 0;
  Index next_ = 0;
  std::uint32_t version_ = 0;
  std::uint32_t count_ = 0;
  E* head_ = nullptr;
  E* tail_ = nullptr;
  mutable E* lastFound_ = nullptr;
  int descents_ = 0; // neighbours of which the second has the lower index
  bool replayable_ = true;
};

} // namespace Zor
