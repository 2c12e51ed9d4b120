#pragma once

// A generic interface or a stream adapter never stands on an entity's list itself. It owns a weak
// reactor of the entity's type, which hands it every change; the two are switched as one.

#include "Zor/entity/Entity.h"

namespace Zor {

/// A forwarding reactor's uncounted link to its owner.
class ZOR_API ForwarderLink {
public:
  void zorReactorAdapterIs(Ptr<PtrInterface::NotifieeConst> const& owner) {
    zorReactorAdapter_ = owner.get();
  }
  /// A zombie is switched off and marked for deletion.
  virtual void zorDoZombieReactors(bool zombie) = 0;

protected:
  ~ForwarderLink() = default;

  PtrInterface::NotifieeConst* zorReactorAdapter_ = nullptr;
};

/// The base of T::ZorHandlers in a forwarding reactor. Owner has `zorChanged<A>(key...)`.
template <class T, class Owner>
class ZOR_API Forwarder : public T::Notifiee, public ForwarderLink {
public:
  Forwarder(Ptr<T> const& entity, Owner* owner) {
    zorReactorAdapter_ = owner;
    this->isRegisteredNotifieeIs(true);
    this->isWeakReferenceIs(true);
    this->notifierIs(entity);
  }

  Ptr<Owner> zorReactorAdapter() const { return static_cast<Owner*>(zorReactorAdapter_); }
  PtrInterface::NotifieeConst* zorRawReactor() const override { return zorReactorAdapter_; }

  void hasNotificationActiveIs(bool on) override {
    if (on == this->hasNotificationActive()) return;
    T::Notifiee::hasNotificationActiveIs(on);
    if (zorReactorAdapter_ && !this->zorMarkedForDeletion()) {
      zorReactorAdapter_->hasNotificationActiveIs(on);
    }
  }

  void zorDoZombieReactors(bool zombie) override {
    if (zombie == this->zorMarkedForDeletion()) return;
    if (this->zorEntity()) hasNotificationActiveIs(!zombie);
    this->zorMarkedForDeletionIs(zombie);
  }

  using T::Notifiee::onNotificationException;
  void onNotificationException(AttributeId id) override {
    if (auto const owner = zorReactorAdapter()) owner->onNotificationException(id);
  }

  void onZeroReferences() override {
    if (auto const owner = zorReactorAdapter()) owner->onZeroReferences();
    hasNotificationActiveIs(false);
  }

protected:
  template <class A>
  void zorChanged(auto const&... key) {
    if (zorReactorAdapter_) static_cast<Owner*>(zorReactorAdapter_)->template zorChanged<A>(key...);
  }
};

/// The base of a reactor that owns a forwarding reactor, and keeps it in step.
template <class Base>
class ZOR_API ForwarderOwner : public Base {
public:
  using Base::Base;
  ~ForwarderOwner() override {
    if (!forwarder_) return;
    forwarder_->notifierIs(nullptr);
    link_->zorReactorAdapterIs(nullptr);
  }

  void hasNotificationActiveIs(bool on) override {
    if (on == this->hasNotificationActive()) return;
    Base::hasNotificationActiveIs(on);
    if (forwarder_) forwarder_->hasNotificationActiveIs(on);
  }

  /// An entity that the forwarder cannot watch counts as none.
  void notifierIs(Ptr<PtrInterface const> const& notifier) override {
    auto const accepted = notifier && zorAccepts(*notifier) ? notifier : nullptr;
    if (forwarder_) forwarder_->notifierIs(accepted);
    Base::notifierIs(accepted);
    this->isRegisteredNotifieeIs(false);
  }

  void zorDoZombieReactors(bool zombie) override {
    if (zombie == this->zorMarkedForDeletion()) return;
    if (link_) link_->zorDoZombieReactors(zombie);
    this->zorMarkedForDeletionIs(zombie);
  }

protected:
  /// Makes a Reactor on the entity, and watches it.
  template <class Reactor, class T, class Owner>
  void zorWatch(Ptr<T> const& entity, Owner* self) {
    zorWatch(entity, make<Reactor>(entity, self));
  }
  /// Takes over a forwarder that has been made on the entity.
  template <class T, std::derived_from<ForwarderLink> Reactor>
  void zorWatch(Ptr<T> const& entity, Ptr<Reactor> forwarder) {
    link_ = forwarder.get();
    forwarder_ = std::move(forwarder);
    Base::notifierIs(entity);
  }

  Entity* zorEntity() const {
    return const_cast<Entity*>(static_cast<Entity const*>(this->zorRawNotifier()));
  }

private:
  virtual bool zorAccepts(PtrInterface const& notifier) const = 0;

  Ptr<Entity::NotifieeConst> forwarder_;
  ForwarderLink* link_ = nullptr;
};

} // namespace Zor
