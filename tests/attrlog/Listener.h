#pragma once

#include <Wattbay.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

/// Hears every attribute of the entities that it is given, without holding them.
class Listener {
public:
  /// Each change is the attribute's name and, after a space, its key if it has one.
  using Changes = std::vector<std::string>;
  using Handler = std::function<void()>;

  template <class T>
  void watch(Zor::Ptr<T> const& entity) {
    auto reactor = Zor::make<typename T::template ZorHandlers<Reactor<T>>>();
    reactor->listener = this;
    reactor->isWeakReferenceIs(true);
    reactor->notifierIs(entity);
    reactor->isRegisteredNotifieeIs(true);
    reactors_.emplace_back(std::move(reactor));
  }

  /// The entity and the descendants that it has now.
  template <class T>
  void watchTree(Zor::Ptr<T> const& entity) {
    watch(entity);
    Zor::AllAttrs<T>::forEach([&]<class A>(A) {
      Zor::forEachChild<A>(*entity, [&](auto const& child) { this->watchTree(child); });
    });
  }

  /// Runs the handler at the next such change, once.
  void once(std::string change, Handler handler) {
    awaited_ = std::move(change);
    handler_ = std::move(handler);
  }

  /// What has been heard since the last call.
  Changes take() { return std::exchange(heard_, {}); }

  /// Whether what a handler throws leaves the mutator.
  bool rethrows = false;

private:
  template <class T>
  struct Reactor : T::Notifiee {
    template <class A>
    void zorChanged(auto const&... key) {
      std::string change = A::name;
      (change.append(" ").append(Zor::valueToStrep(key).view()), ...);
      listener->hear(change);
    }
    using T::Notifiee::onNotificationException;
    void onNotificationException(Zor::AttributeId) override {
      if (listener->rethrows) throw;
    }

    Listener* listener = nullptr;
  };

  void hear(std::string const& change) {
    heard_.push_back(change);
    if (handler_ && change == awaited_) std::exchange(handler_, nullptr)();
  }

  Changes heard_;
  std::string awaited_;
  Handler handler_;
  std::vector<Zor::Ptr<Zor::Entity::NotifieeConst>> reactors_;
};

} // namespace test
