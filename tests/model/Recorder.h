#pragma once

#include "tests/support/Trees.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace test {

using Events = std::vector<std::string>;

template <class T>
class RecorderBase : public T::Notifiee {
public:
  /// What it has heard since the last call: "managed", "fan 3", "zero", "exception 0x104".
  Events heard() { return std::exchange(events_, {}); }

  /// Runs inside each handler, after the event has been noted.
  std::function<void(std::string const& event)> then = [](auto const&) {};

  void onZeroReferences() override { note("zero"); }
  using T::Notifiee::onNotificationException;
  void onNotificationException(Zor::AttributeId id) override {
    note(Zor::format("exception %#x", id));
  }

protected:
  template <class A>
  void zorChanged(auto const&... key) {
    note((Zor::String8(A::name) + ... + (" " + Zor::valueToStrep(key))));
  }

private:
  void note(Zor::String8 const& text) {
    std::string const event(text.view());
    events_.push_back(event);
    then(event);
  }

  Events events_;
};

/// A reactor that overrides every handler of T.
template <class T>
using Recorder = typename T::template ZorHandlers<RecorderBase<T>>;

/// A registered weak reactor.
template <class T>
Ptr<Recorder<T>> watch(Ptr<T> const& entity) {
  auto recorder = Zor::make<Recorder<T>>();
  recorder->isRegisteredNotifieeIs(true);
  recorder->notifierIs(entity);
  recorder->isWeakReferenceIs(true);
  return recorder;
}

inline void failInHandler(std::string const& event) {
  if (!event.starts_with("exception")) throw 1;
}

/// What has happened to an entity.
struct Effect {
  std::uint32_t modifications = 0;
  std::uint32_t reads = 0;
  Events events{};

  bool operator==(Effect const&) const = default;
  friend std::ostream& operator<<(std::ostream& stream, Effect const& effect) {
    return stream << effect.modifications << " modifications, " << effect.reads << " reads, "
                  << testing::PrintToString(effect.events);
  }
};

inline Effect const nothing;
inline Effect const oneRead{.reads = 1};
/// What a find-or-create does to the owner when it finds.
inline Effect const found{.modifications = 1};
inline Effect change(std::string event) { return {1, 0, {std::move(event)}}; }

/// Holds an entity, and follows its counters and notifications.
template <class T>
class Probe {
public:
  explicit Probe(Ptr<T> entity) : entity(std::move(entity)) { effect(); }

  T* operator->() const { return entity.get(); }
  T& operator*() const { return *entity; }

  /// Since the last call.
  Effect effect() {
    auto const modifications = std::exchange(modifications_, entity->modificationCount());
    auto const reads = std::exchange(reads_, entity->readCount());
    return {modifications_ - modifications, reads_ - reads, recorder->heard()};
  }

  Ptr<T> const entity;
  Ptr<Recorder<T>> const recorder = watch(entity);

private:
  std::uint32_t modifications_ = 0;
  std::uint32_t reads_ = 0;
};

} // namespace test
