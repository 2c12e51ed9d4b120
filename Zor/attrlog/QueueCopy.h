#pragma once

// Changes that make a queue follow its original exactly. The ordinary mutators would not: where
// they place and what they remove depends on indices that the copy may not have caught up with.

#include "Zor/attr/Queues.h"

#include <optional>

namespace Zor::NboAttrLog {

/// Removes this very element.
template <class A>
void removeThisElement(typename A::Owner& owner, typename A::Member* element) {
  auto& queue = A::field(owner);
  // The other end knows only the end index, not a lower next index behind it.
  queue.indicesAre(queue.firstIndex(), queue.endIndex());
  auto const removed = queue.remove(element);
  changed<A>(owner, removed->zor_index());
}

/// Stores the element that a walk has sent after the one with `previousIndex`. Elements that the
/// walk has yet to confirm are marked for deletion.
template <class A>
void storeInWalkOrder(typename A::Owner& owner, std::optional<unsigned int> previousIndex,
                      unsigned int index, String8 const& text) {
  auto& queue = A::field(owner);
  auto const* previous = previousIndex ? queue[*previousIndex] : nullptr;
  Ptr<typename A::Member> element = queue[index];
  if (element &&
      (!element->zorMarkedForDeletion() || !previous || queue.precedes(previous, element.get()))) {
    return A::set(owner, index, text);
  }

  // Passing the unconfirmed elements with lower indices keeps an ordered queue ordered, and fast.
  auto const origin = previous ? previous->zor_index() : 0;
  auto* successor = previous ? queue.next(previous) : queue.head();
  while (successor && successor->zorMarkedForDeletion() &&
         successor->zor_index() - origin < index - origin) {
    successor = queue.next(successor);
  }
  if (!element) element = make<typename A::Member>(index, text);
  element->zorValueIs(text);
  queue.placeBefore(element, successor);
  changed<A>(owner, index);
}

} // namespace Zor::NboAttrLog
