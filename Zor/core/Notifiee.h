#pragma once

#include "Zor/core/BitSet.h"
#include "Zor/core/String8.h"

namespace Zor {

/// The base of every reactor: what it watches, whether it is registered there, and a flag word.
///
/// A reactor belongs to whoever made it; what it watches never keeps it alive. It keeps its
/// notifier alive unless it is a weak reference, and a weak reactor that outlives its notifier has
/// none from then on.
class ZOR_API PtrInterface::NotifieeConst : public PtrInterface {
public:
  class Zor_BitSet : public BitSet<29, unsigned int> {
  public:
    /// Except for registrationSaved, the flags steer stream adapters.
    enum Flag : unsigned int {
      readOnlyProxy = 0x04,  ///< local changes are refused
      readOnlyRemote = 0x08, ///< the peer's changes are refused
      inbound = 0x10,        ///< a peer's record is being applied, and must not be echoed
      resyncMark = 0x20,     ///< the peer has yet to confirm this entity in a resynchronisation
      weakReference = 0x40,  ///< the entity is watched without a count
      writeHold = 0x100,     ///< nothing is written
      hostOwn = 0x400,       ///< a host's; never passed on to a child
      hostShared = 0x1800,   ///< a host's; passed on by childAttrLogIs alone
      mute = 0x2000,         ///< nothing is written, and the inbound flag is left alone
      registrationSaved = 0x80000,         ///< was registered when notification went off
      streaming = 0x100000,                ///< has no flow-out
      handlingScheduledFlowOut = 0x400000, ///< is serving its flow-out
      noReannounce = 0x2000000,            ///< a child that the peer knows is not announced again
      writeEnable = 0x4000000,
      alwaysDefer = 0x8000000, ///< writes only when its flow-out is served
    };

    using BitSet::BitSet;

    /// The flags that a caller chooses. The others are the reactor's own state.
    static constexpr Zor_BitSet notificationBitMask() { return 0xfa8fffff; }
    constexpr void notificationFlagsIs(Zor_BitSet flags) {
      auto const mask = notificationBitMask().value();
      word_ = (flags.word_ & mask) | (word_ & ~mask);
    }

    constexpr bool has(unsigned int anyOf) const { return word_ & anyOf; }
    constexpr void flagIs(unsigned int flags, bool on) {
      word_ = on ? word_ | flags : word_ & ~flags;
    }
  };

  ~NotifieeConst() override;

  /// Switching off unregisters; switching on again registers a reactor that was registered.
  void hasNotificationActiveIs(bool on) override;

  /// The object that this reactor acts for: itself, unless it forwards to an owner.
  virtual Ptr<NotifieeConst const> zorReactor() const { return zorRawReactor(); }
  virtual NotifieeConst* zorRawReactor() const { return const_cast<NotifieeConst*>(this); }
  virtual bool isStreamAdapter() const { return false; }
  virtual void isRegisteredNotifieeIs(bool registered) const { registered_ = registered; }
  virtual void zor_bitSetIs(Zor_BitSet flags) { flags_ = flags; }
  /// The name of the entity watched; empty without one.
  virtual String8 name() const;
  virtual void notifierIs(Ptr<PtrInterface const> const& notifier);
  /// One of this reactor's handlers has thrown, and std::current_exception() is what it threw. If
  /// this throws too, the reactors behind it are not told and the exception leaves the mutator.
  virtual void onNotificationException(AttributeId) { onNotificationException(); }
  virtual void onNotificationException() {}
  /// The last counted reference to the notifier has gone. Only a weak reactor can hear this.
  virtual void onZeroReferences() {}

  Ptr<PtrInterface const> notifier() const { return notifier_; }
  bool isRegisteredNotifiee() const { return registered_; }
  bool isWeakReference() const { return weak_; }
  void isWeakReferenceIs(bool weak);
  Zor_BitSet zor_bitSet() const { return flags_; }

protected:
  explicit NotifieeConst(Zor_BitSet flags = {}) : flags_(flags) {
    countBitIs(notificationActiveBit, true);
  }

  PtrInterface const* zorRawNotifier() const { return notifier_; }

  Zor_BitSet flags_;

private:
  friend class Zor::Entity;

  void attach(PtrInterface const* notifier);
  /// Forgets the notifier, and returns the reference to it if one was held.
  Ptr<PtrInterface const> detach() noexcept;

  bool weak_ = false;
  mutable bool registered_ = false;
  PtrInterface const* notifier_ = nullptr; // counted unless weakLink_ is set
  NotifieeConst** weakLink_ = nullptr;     // what points at us in the notifier's weak watchers
  NotifieeConst* nextWeak_ = nullptr;
};

class ZOR_API PtrInterface::Notifiee : public PtrInterface::NotifieeConst {
protected:
  Notifiee() : NotifieeConst(Zor_BitSet::writeEnable) {}
};

using ReactorFlags = PtrInterface::NotifieeConst::Zor_BitSet;

} // namespace Zor
