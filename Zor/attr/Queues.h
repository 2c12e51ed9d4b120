#pragma once

// The mutators of value queues and their metadata.

#include "Zor/attr/Values.h"
#include "Zor/collections/LinkQueue.h"

namespace Zor {

/// Where a queue starts, and the index that its next append takes.
template <class Derived>
class ZOR_API QueueMetadata {
public:
  constexpr QueueMetadata() = default;
  constexpr QueueMetadata(unsigned int firstIndex, unsigned int nextIndex)
      : firstIndex_(firstIndex), nextIndex_(nextIndex) {}
  template <std::same_as<NboAttrLog::In> In>
  QueueMetadata(In* in, StreamBogon) : firstIndex_(in->nextU32()), nextIndex_(in->nextU32()) {}

  constexpr unsigned int firstIndex() const { return firstIndex_; }
  constexpr unsigned int nextIndex() const { return nextIndex_; }

  friend constexpr bool operator==(Derived const& a, Derived const& b) {
    return a.firstIndex() == b.firstIndex() && a.nextIndex() == b.nextIndex();
  }

private:
  unsigned int firstIndex_ = 0;
  unsigned int nextIndex_ = 0;
};

/// Places a new element without counting or notifying.
template <class A>
Ptr<typename A::Member> newElement(typename A::Owner& owner, unsigned int index,
                                   typename A::Value const& value) {
  auto element = make<typename A::Member>(index, value);
  A::field(owner).doMemberIs(index, element.get(), false);
  return element;
}

template <class A>
void enqueue(typename A::Owner& owner, typename A::Value const& value) {
  auto& queue = A::field(owner);
  queue.append(make<typename A::Member>(queue.endIndex(), value));
  changed<A>(owner, queue.tail()->zor_index());
}

template <class A>
void assignElement(typename A::Owner& owner, unsigned int index, typename A::Value const& value) {
  auto& queue = A::field(owner);
  if (auto* element = queue[index]) {
    owner.zorCountRead();
    if (element->value() == value) return;
    queue.valueIs(element, value);
  } else {
    newElement<A>(owner, index, value);
  }
  changed<A>(owner, index);
}

/// Returns the value removed, or the type's default.
template <class A>
typename A::Value removeElement(typename A::Owner& owner, unsigned int index) {
  auto const element = A::field(owner)._memberDel(index);
  if (!element) return {};
  changed<A>(owner, index);
  return element->value();
}

template <class A>
typename A::Value removeElement(typename A::Owner& owner, typename A::Field::Iterator const& at) {
  return at ? removeElement<A>(owner, at->zor_index()) : typename A::Value();
}

template <class A>
typename A::Value dequeue(typename A::Owner& owner) {
  return removeElement<A>(owner, A::field(owner).firstIndex());
}

template <class A>
void removeElements(typename A::Owner& owner) {
  Ptr<Entity> const alive = &owner;
  for (auto at = A::field(owner).begin(); at; ++at) removeElement<A>(owner, at);
}

/// Stores and notifies on every call, and counts nothing.
template <class A>
void assignMetadata(typename A::Owner& owner, typename A::Value const& metadata) {
  A::field(owner).indicesAre(metadata.firstIndex(), metadata.nextIndex());
  notify<A>(owner);
}

} // namespace Zor
