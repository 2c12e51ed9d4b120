#pragma once

// The least that telling observers of a change can cost, and the same observer as a reactor.

#include <Wattbay.h>

#include <memory>
#include <vector>

namespace bench {

namespace ps = Inventory::PowerSupply;

/// How many changes go to the second process at a time.
constexpr std::size_t changesInABatch = 1000;

struct Observer {
  virtual ~Observer() = default;
  virtual void onManaged() = 0;

  std::size_t heard = 0;
};

struct BareFan {
  /// In another file, so that the compiler cannot see through the virtual calls.
  explicit BareFan(std::size_t observerCount);

  void managedIs(bool value) {
    if (managed == value) return;
    managed = value;
    for (auto const& observer : observers) observer->onManaged();
  }

  bool managed = false;
  std::vector<std::unique_ptr<Observer>> observers;
};

struct FanReactor : ps::Fan::Notifiee {
  explicit FanReactor(Zor::Ptr<ps::Fan> const& fan) {
    notifierIs(fan);
    isRegisteredNotifieeIs(true);
  }
  void onManaged() override { ++heard; }

  std::size_t heard = 0;
};

/// Fan 1 of the supply in slot 1.
Zor::Ptr<ps::Fan> firstFan(ps::SlotDir& dir);

} // namespace bench
