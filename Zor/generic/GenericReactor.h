#pragma once

#include "Zor/core/Notifiee.h"

#include <deque>

namespace Zor {

class GenericIfEntity;

/// Follows an entity through its generic interface. Attach it with notifierIs(interface); it then
/// holds the interface, and hears its changes until it is destroyed, detached or switched off.
///
/// To hold its delivery back, give the interface an ActivityConfig:
/// `dynamicCast<GenericIfEntity>(wrap(entity))->activityIs(activity)`. The changes then wait
/// until the host calls `activity->deliver()`; activityIs(nullptr) delivers at once again.
class ZOR_API GenericReactor : public PtrInterface::Notifiee {
public:
  GenericReactor() { NotifieeConst::isRegisteredNotifieeIs(true); }
  ~GenericReactor() override { leaveList(); }

  /// `key` is that of the member that changed. It is null for other attributes, and where changes
  /// to several members have been merged. What this throws goes to onNotificationException.
  virtual void onAttribute(AttributeId id, Ptr<GenericIf const> const& key) = 0;

  /// Anything but the generic interface of an entity counts as none.
  void notifierIs(Ptr<PtrInterface const> const& notifier) override;
  void isRegisteredNotifieeIs(bool registered) const override;

private:
  template <class>
  friend class ListRaw;

  GenericIfEntity* list() const;
  void enterList() const;
  void leaveList() const;

  GenericReactor* zorNext_ = nullptr;
};

/// Holds back the changes of the generic interfaces that are given to it, until the host asks.
///
/// Changes may be merged: when more than one attribute of an entity has changed, all its single
/// attributes are reported. None is dropped while the interface stays on the entity that made it.
/// An interface given another entity, or none, with notifierIs() first delivers, at once, what it
/// holds of the one that it leaves; what its handlers change of that one meanwhile is dropped. When
/// the entity of a weak interface goes, what is held of it is dropped, since none hears of an
/// entity that has gone; told at once, a weak interface hears the teardown's removals, as a typed
/// weak reactor does.
class ZOR_API ActivityConfig : public PtrInterface {
public:
  bool hasPending() const { return !pending_.empty(); }
  /// Delivers what is held back now. Changes that the handlers make may be held for the next call.
  void deliver();

private:
  friend class GenericIfEntity;

  std::deque<GenericIfEntity*> pending_; // each leaves before it is destroyed
};

} // namespace Zor
