#pragma once

// The reader of each kind of attribute. A reader takes in the whole record before it changes
// anything, and then changes the entity through its mutator, whose notification reaches the
// adapter's writer first. That one consumes the inbound flag instead of writing.
//
// Any handler may close the link, so nothing of it is relied on after a mutator has run.

#include "Zor/attrlog/Adapter.h"
#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/InboundRecord.h"
#include "Zor/attrlog/QueueCopy.h"

namespace Zor::NboAttrLog {

template <class A>
class AttributeReader {
public:
  explicit AttributeReader(InboundRecord& record)
      : record_(record), adapter_(record.adapter), in_(record.in), owner_(ownerOf<A>(adapter_)) {}

  void read() {
    using enum AttrKind;
    if (record_.isRemoval()) {
      if constexpr (A::kind == child) record_.applies ? void(A::del(owner_)) : write<A>(adapter_);
      if constexpr (isKeyed(A::kind)) readRemoval();
    } else if constexpr (A::kind == text) {
      readText();
    } else if constexpr (A::kind == reference) {
      readReference();
    } else if constexpr (ownsEntities(A::kind)) {
      readAnnouncement();
    } else if constexpr (A::kind == valueCollection) {
      readEntry();
    } else if constexpr (A::kind == queue) {
      readElement();
    } else {
      auto const value = in_.next<typename A::Value>();
      record_.applies ? A::set(owner_, value) : write<A>(adapter_);
    }
  }

private:
  void tellMsgChannel() const { adapter_.msgChannelModeIs(MsgChannel::modeReceiving); }

  void readText() {
    tellMsgChannel();
    if (!record_.applies) return write<A>(adapter_);
    if (auto const text = adapter_.zorReadPiece(A::id, std::nullopt, in_, record_.bytesLeft()))
      A::set(owner_, *text);
  }

  void readReference() {
    auto referent = in_.next<typename A::Value>();
    auto const unknown = in_.unknownReferent();
    tellMsgChannel();
    if (!record_.applies) return write<A>(adapter_);
    if (!unknown) {
      // Held so that its end, and whatever its handlers do then, comes after this change.
      auto const old = A::field(owner_);
      keepIdentity(referent, old);
      A::set(owner_, referent);
      if (A::field(owner_) == referent) adapter_.zorReferenceFromPeerIs(A::id, referent.get());
    } else if (auto* demuxer = adapter_.streamDemuxer()) {
      demuxer->reportUnknownReferent(adapter_.entityId(), A::id, unknown);
    }
  }

  /// Prefers the referent that an earlier link has left here to a new one just like it.
  template <class V>
  void keepIdentity([[maybe_unused]] V& arrived, [[maybe_unused]] V const& held) const {
    if constexpr (isPtr<V>) {
      auto* const demuxer = adapter_.streamDemuxer();
      if (demuxer && arrived && held && demuxer->standIn(*held, *arrived)) arrived = held;
    }
  }

  void readEntry() {
    auto const key = in_.next<typename A::Key>();
    auto const value = in_.next<typename A::Value>();
    if (!record_.applies) return write<A>(adapter_, key);
    A::set(owner_, key, value);
    confirm(key);
  }

  void readElement() {
    auto const index = in_.nextU32();
    tellMsgChannel();
    if (!record_.applies) return write<A>(adapter_, index);
    auto const text = adapter_.zorReadPiece(A::id, index, in_, record_.bytesLeft());
    if (!text) return;
    if (auto const& flow = adapter_.flowIn(); flow && flow->transaction() == A::id) {
      storeInWalkOrder<A>(owner_, flow->lastIndexIs(index), index, *text);
    } else {
      A::set(owner_, index, *text);
    }
    confirm(index);
  }

  void confirm(auto const& key) const {
    if (auto const* entry = A::field(owner_)[key]) entry->zorMarkedForDeletionIs(false);
  }

  void readRemoval() {
    auto const key = in_.next<typename A::Key>();
    if (!record_.applies) return write<A>(adapter_, key);
    if constexpr (A::kind == AttrKind::collection) {
      removeMember<A>(owner_, key);
    } else if constexpr (A::kind == AttrKind::valueCollection) {
      A::del(owner_, key);
    } else if (auto* element = A::field(owner_)[key]) {
      removeThisElement<A>(owner_, element);
    }
  }

  void readAnnouncement() {
    auto args = in_.nextArgs<typename A::Child::Attr::Args>();
    std::apply([&]<class... V>(V const&...) { ((isPtr<V> ? tellMsgChannel() : void()), ...); },
               args);
    record_.skipUnknownArgs();
    if constexpr (A::kind == AttrKind::collection) {
      receiveChild(args, typename A::Key(std::get<0>(args)));
    } else {
      receiveChild(args);
    }
  }

  /// Finds or makes the child. The writer binds it to the id that is left in the input: from the
  /// mutator's notification if there is one, and called from here if not.
  void receiveChild(auto& args, auto const&... key) {
    if (!record_.applies) return write<A>(adapter_, key...);
    auto const id = in_.peekEntityId();
    auto const held = currentChild(key...);
    Ptr<Demuxer> const demuxer = adapter_.streamDemuxer();
    if (!demuxer) return;
    // An id that is in use can only be that of a child which stays.
    bool const repeated = held && demuxer->reactor(id) && fits(*held, args);
    // The peer repeats a child that this end's host has removed from here since: the removal that
    // is on its way settles it at both ends, and what follows for the child goes to the removed
    // copy.
    if (!repeated && demuxer->removedHere(id, adapter_.entityId(), held.get())) return;
    // The peer names a child of this end's that has left this place while the parent was off the
    // link: the peer's copy of it is what the id names now.
    if (!repeated) demuxer->forgetLeft(id, held.get());
    demuxer->checkOneOwnerUnder(adapter_, id, held && fits(*held, args) ? held.get() : nullptr);
    demuxer->checkAnnouncedId(id, held && fits(*held, args) ? held.get() : nullptr);

    auto const create = [&] {
      std::apply([&](auto const&... arg) { A::is(owner_, arg...); }, args);
    };
    bool another = false;
    try {
      Expect const expect(Exception::nameInUseId);
      another = demuxer->checkEphemeralEntityDeletion(held.get(), id, sizeof...(key) > 0);
      if constexpr (A::Child::Attr::Args::refreshes) {
        if (held) refreshWithoutEcho(*held, args);
        // What a handler has done meanwhile is newer than the record.
        if (held && currentChild(key...) != held) return;
        if (held && !another && fits(*held, args)) args = A::Child::Attr::Args::get(*held);
      }
      MsgChannel::DeserializingEidAnchor const anchor(id, &owner_);
      create();
    } catch (NameInUseException const&) {
      another = true;
    }
    if (another && adapter_.isInbound()) {
      if (held) unmark(*held);
      if constexpr (A::kind == AttrKind::collection) {
        removeMember<A>(owner_, key...);
      } else {
        A::del(owner_);
      }
      adapter_.inboundIs(true, A::id);
      create();
    }
    if (adapter_.isInbound()) write<A>(adapter_, key...);
    tellMsgChannel();
  }

  /// A child that leaves awaits the peer's confirmation no longer: the sweep at the end of a walk
  /// passes it by, and what its adapter owes would wait for good.
  void unmark(Entity& child) const {
    if (auto const found = child.zorNboAttrLogSa(adapter_.nboAttrLogOut()))
      found->resyncMarkIs(false);
  }

  auto currentChild(auto const&... key) const {
    if constexpr (A::kind == AttrKind::collection) {
      return Ptr<typename A::Child>(A::find(owner_, key...));
    } else {
      return A::field(owner_);
    }
  }

  static bool fits(auto const& child, auto const& args) {
    using Args = typename A::Child::Attr::Args;
    return std::apply([&](auto const&... arg) { return Args::matches(child, arg...); }, args);
  }

  /// The mutator would write these arguments into the child, whose own adapter would send them
  /// back, and whose handlers would run while the next change of A still counts as the peer's.
  void refreshWithoutEcho(auto& child, auto& args) const {
    using Args = typename A::Child::Attr::Args;
    auto const old = Args::get(child);
    [&]<std::size_t... at>(std::index_sequence<at...>) {
      (keepIdentity(std::get<at>(args), std::get<at>(old)), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<typename Args::Values>>());

    StreamAdapter::FlagScope const notYet(&adapter_, ReactorFlags::inbound, false);
    auto const adapter = child.zorNboAttrLogSa(adapter_.nboAttrLogOut());
    std::optional<StreamAdapter::InboundScope> scope;
    if (adapter) scope.emplace(*adapter, 0);
    std::apply([&](auto const&... arg) { Args::refresh(child, arg...); }, args);
  }

  InboundRecord& record_;
  EntityAdapter& adapter_;
  In& in_;
  typename A::Owner& owner_;
};

/// At a begin marker: everything that attribute A holds awaits the peer's confirmation.
template <class A>
void markForResync(EntityAdapter& adapter) {
  auto const& owner = ownerOf<A>(adapter);
  forEachChild<A>(owner, [&](auto const& child) {
    if (auto const found = child->zorNboAttrLogSa(adapter.nboAttrLogOut()))
      found->resyncMarkIs(true);
  });
  if constexpr (A::kind == AttrKind::valueCollection || A::kind == AttrKind::queue) {
    for (auto const& entry : A::field(owner)) entry->zorMarkedForDeletionIs(true);
  }
}

/// Marks one deletion of the sweep as the peer's, and leaves the inbound flag clear afterwards,
/// whatever it was before: the deletion has consumed it.
class SweptScope {
public:
  SweptScope(StreamAdapter& adapter, AttributeId id) : adapter_(adapter) {
    adapter.inboundIs(true, id);
  }
  SweptScope(SweptScope const&) = delete;
  ~SweptScope() { adapter_.inboundIs(false, 0); }

private:
  StreamAdapter& adapter_;
};

/// At an end marker: removes the members that were not confirmed. An owned child that is gone has a
/// removal record of its own.
template <class A>
void sweep(EntityAdapter& adapter) {
  auto& owner = ownerOf<A>(adapter);
  auto const& members = A::field(owner);
  if constexpr (A::kind == AttrKind::queue) {
    // A handler may change the queue at each removal, and in a queue out of index order an iterator
    // whose element has gone along with others may then skip one. So the walk notes them first.
    std::vector<Ptr<typename A::Member>> marked;
    for (auto const& element : members) {
      if (element->zorMarkedForDeletion()) marked.push_back(element);
    }
    for (auto const& element : marked) {
      if (!adapter.streamDemuxer()) return;
      if (!element->zorMarkedForDeletion() || !members.isLinked(element.get())) continue;
      SweptScope const scope(adapter, A::id);
      removeThisElement<A>(owner, element.get());
    }
    return;
  }
  // Once a handler has closed the link no member has an adapter, and that says nothing.
  for (auto at = members.begin(); at && adapter.streamDemuxer();) {
    auto const member = *at++;
    if constexpr (A::kind == AttrKind::collection) {
      auto const found = member->zorNboAttrLogSa(adapter.nboAttrLogOut());
      if (found && !found->hasResyncMark()) continue;
      // One whose adapter the host has taken off is confirmed by its lent id.
      if (!found && adapter.streamDemuxer()->ledger().lentIdOf(member.get())) continue;
      if (found) found->resyncMarkIs(false);
      {
        SweptScope const scope(adapter, A::id);
        removeThisMember<A>(owner, member, member->zorKey());
      }
      if (auto* const demuxer = adapter.streamDemuxer()) demuxer->sweptAway(*member);
    } else if (member->zorMarkedForDeletion()) {
      SweptScope const scope(adapter, A::id);
      if constexpr (A::kind == AttrKind::valueCollection) A::del(owner, member->key());
    }
  }
}

template <class T>
bool Reader<T>::apply(InboundRecord& record) {
  bool known = false;
  T::Attr::All::visit(record.attrId(), [&]<class A>(A) {
    if constexpr (A::logged) {
      known = !record.isRemoval() || A::kind == AttrKind::child || isKeyed(A::kind);
      if (known) AttributeReader<A>(record).read();
    }
  });
  return known;
}

template <class T>
bool Reader<T>::resync([[maybe_unused]] EntityAdapter& adapter, AttributeId id,
                       [[maybe_unused]] bool begin) {
  return T::Attr::All::visit(id, [&]<class A>(A) {
    if (begin) return markForResync<A>(adapter);
    if constexpr (isKeyed(A::kind)) sweep<A>(adapter);
  });
}

} // namespace Zor::NboAttrLog
