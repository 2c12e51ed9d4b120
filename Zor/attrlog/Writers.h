#pragma once

// The writer of each kind of attribute. It runs when the attribute changes, and again in the turn
// of a flow-out if it had to defer.

#include "Zor/attr/Children.h"
#include "Zor/attrlog/FlowOutOf.h"

namespace Zor::NboAttrLog {

using EntityAdapter = Entity::ZorNboAttrLogSa;
using Admission = EntityAdapter::Admission;

/// A full walk replaces a dirty map that has this many more keys than the collection has members,
/// so that members which come and go during a stall leave nothing behind.
inline constexpr std::size_t maxSurplusDirtyMembers = 1024;

template <class A>
typename A::Owner& ownerOf(EntityAdapter const& adapter) {
  return *static_cast<typename A::Owner*>(adapter.zorNotifierEntity());
}

template <class A>
void writeValue(EntityAdapter& adapter) {
  // Whoever changed it, the reference no longer holds what the peer wrote; a reader notes it again.
  if constexpr (A::kind == AttrKind::reference) {
    adapter.zorReferenceFromPeerIs(A::id, nullptr);
    if (adapter.zorNotifierEntity())
      adapter.zorReferenceIs(A::id, A::field(ownerOf<A>(adapter)).get());
  }
  if (!adapter.zorBeginWrite(A::id)) {
    if constexpr (A::kind == AttrKind::text) adapter.zorSupersedeParkedText(A::id);
    return;
  }
  auto const& out = adapter.nboAttrLogOut();
  auto const& owner = ownerOf<A>(adapter);
  MsgHeader header{adapter.entityId(), A::id};

  if constexpr (A::kind == AttrKind::text) {
    adapter.zorWriteText(A::id, A::get(owner));
  } else if constexpr (A::kind == AttrKind::reference) {
    auto const write = [&] { writeRecord(out, header, onTheWire(out, A::get(owner))); };
    if (!adapter.zorTryToWrite(std::cref(write))) adapter.flowOut()->dirtyIs(A::id, true);
  } else {
    if constexpr (std::is_same_v<typename A::Value, bool>) {
      header.variableSize = 0;
      header.fixedSize = 1;
    }
    writeRecord(out, header, A::get(owner));
  }
}

template <class A>
void writeChild(EntityAdapter& adapter) {
  auto const admission = adapter.zorAdmit(A::id);
  if (admission == Admission::fromPeer)
    return adapter.zorBindChild(A::get(ownerOf<A>(adapter)).get());
  if (admission != Admission::local || !adapter.zorWriteOrDefer(A::id)) return;

  if (auto const child = A::get(ownerOf<A>(adapter))) {
    if (!adapter.zorAnnounceChild(A::id, *child)) adapter.flowOut()->dirtyIs(A::id, true);
  } else {
    writeRecord(adapter.nboAttrLogOut(),
                {.entityId = adapter.entityId(), .attrId = -A::id, .variableSize = 0});
  }
}

template <class A>
void deferMember(EntityAdapter& adapter, typename A::Key const& key) {
  auto& flow = adapter.zorDeferral();
  auto& dirty = dirtyMembersIn<A>(flow);
  dirty.recordIs(key, true);
  // A walk that is running would not start over.
  if (adapter.zorInOwnTurn()) return;
  if (dirty.size() <= A::field(ownerOf<A>(adapter)).size() + maxSurplusDirtyMembers) return;
  dirty.emptyAllBuckets();
  flow.dirtyIs(A::id, true);
  if (flow.attrId() == A::id) flow.freeResyncState();
}

/// Writes the member of a collection, or for null the removal of its key.
template <class A>
void writeMember(EntityAdapter& adapter, typename A::Key const& key,
                 Ptr<typename A::Member> const& member) {
  auto const admission = adapter.zorAdmit(A::id);
  if constexpr (A::kind == AttrKind::collection) {
    if (admission == Admission::fromPeer) adapter.zorBindChild(member.get());
  }
  if (admission != Admission::local) return;
  if (!adapter.zorMayWriteNow(A::id)) return deferMember<A>(adapter, key);
  if (auto const& flow = adapter.flowOut()) dirtyMembersIn<A>(*flow).recordDel(key);

  auto const& out = adapter.nboAttrLogOut();
  if (!member) {
    writeRecord(out, {adapter.entityId(), -A::id}, key);
  } else if constexpr (A::kind == AttrKind::valueCollection) {
    writeRecord(out, {adapter.entityId(), A::id}, key, member->value());
  } else if (!adapter.zorAnnounceChild(A::id, *member)) {
    deferMember<A>(adapter, key);
  }
}

/// True if nothing of the change is left to do.
template <class A>
bool writeElement(EntityAdapter& adapter, unsigned int index, String8 const& text, bool removed) {
  if (!adapter.zorNotifierEntity()) return true;
  bool const replayable = A::field(ownerOf<A>(adapter)).lastChangeIsReplayable();
  return adapter.zorWriteElement(A::id, index, text, removed, replayable);
}

template <class A>
void write(EntityAdapter& adapter, auto const&... key) {
  if constexpr (A::kind == AttrKind::child) {
    writeChild<A>(adapter);
  } else if constexpr (isKeyed(A::kind)) {
    if (!adapter.zorNotifierEntity()) return;
    auto const& owner = ownerOf<A>(adapter);
    if constexpr (A::kind == AttrKind::queue) {
      auto const* element = A::field(owner).operator[](key...);
      writeElement<A>(adapter, key..., element ? element->value() : String8(), !element);
    } else {
      writeMember<A>(adapter, key..., A::find(owner, key...));
    }
  } else {
    writeValue<A>(adapter);
  }
}

/// The adapter of a child of A, found or made, after the child has been announced.
template <class A, class ChildAdapter = typename A::Child::ZorNboAttrLogSa>
Ptr<ChildAdapter> childAdapterIs(EntityAdapter& parent, ReactorFlags flags,
                                 Ptr<typename A::Child> const& child, unsigned int number,
                                 PtrInterface* msgChannelEntry) {
  return dynamicCast<ChildAdapter>(
      parent.zorChildAdapterIs(A::id, flags, *ValidPtr(child), number, msgChannelEntry));
}

/// The adapter of a child of A, taken off the link; null if there is none.
template <class A, class ChildAdapter = typename A::Child::ZorNboAttrLogSa>
Ptr<ChildAdapter> childAdapterDel(EntityAdapter& parent, Ptr<typename A::Child> const& child) {
  return dynamicCast<ChildAdapter>(parent.zorChildAdapterDel(child.get()));
}

/// What a type object does to announce a child of A.
template <class A>
void announceThroughParent(Ptr<PtrInterface> const& given, Ptr<Out> const& out) {
  auto const child = dynamicCast<typename A::Child>(given);
  auto const parent = child ? dynamicCast<typename A::Owner>(child->parent()) : nullptr;
  if (!parent || child->parentAttrId() != A::id || parent->zorPathTo(*child).empty()) {
    throwInternalException(format("the entity is not held by a parent's %s", A::name));
  }
  auto const adapter = out ? parent->zorNboAttrLogSa(out) : nullptr;
  if (!adapter || !adapter->isKnownToPeer()) {
    throwInternalException(parent->fullName() + " is not mounted on that output");
  }
  // The caller's flags pass on, the host's own and the inbound flag excepted. That one belongs to
  // the record that the parent is applying: a child made with it on a link that is resynchronising
  // would begin a transaction that no end marker closes, and drop its changes for good. The resync
  // mark and the mute flag are the parent's state of the moment too, and doFixChildFlags takes
  // them off again, as it gives back the write-enable flag that the mask keeps from the child.
  ReactorFlags const flags = adapter->zor_bitSet().value() &
                             ReactorFlags::notificationBitMask().value() &
                             ~(ReactorFlags::hostOwn | ReactorFlags::inbound);
  adapter->doFixChildFlags(
      adapter->zorChildAdapterIs(A::id, flags, *child, 1, adapter->msgChannel()));
}

} // namespace Zor::NboAttrLog
