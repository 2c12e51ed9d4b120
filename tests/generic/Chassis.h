#pragma once

#include "tests/support/Dump.h"
#include "tests/support/Reflection.h"
#include "tests/support/Refusals.h"
#include "tests/support/Trees.h"

#include <functional>

namespace test {

using Zor::arguments;
using Zor::Name;
using Zor::String8;
using Zor::wrap;
using Zor::ZorAttr;

/// Notes each change as "managed", or with a key as "fan[3]".
class Listener : public Zor::GenericReactor {
public:
  explicit Listener(Ptr<GenericIf> const& source) : source_(source.get()) { notifierIs(source); }

  /// What has been heard since the last call.
  std::vector<std::string> heard() { return std::exchange(heard_, {}); }

  /// Runs once, after the next change has been noted.
  std::function<void()> next;
  Ptr<GenericIf const> lastKey;

  void onAttribute(Zor::AttributeId id, Ptr<GenericIf const> const& key) override {
    heard_.emplace_back(source_->attributeString(id).view());
    if (key) heard_.back().append("[").append(shown(key)).append("]");
    lastKey = key;
    if (auto const action = std::exchange(next, nullptr)) action();
  }

private:
  GenericIf const* source_;
  std::vector<std::string> heard_;
};

/// Both trees, in which every attribute has a value other than its default.
class Chassis : public testing::Test {
protected:
  Chassis() {
    Ptr<Inventory::Sensor::VoltageSensor> const sensors[] = {fru->inputVoltageSensor(),
                                                             fru->outputVoltageSensor("vout1"),
                                                             fru->outputVoltageSensor("vout2")};
    for (auto const& sensor : sensors) {
      sensor->envSensorStatusIs(Zor::make<Environment::Power::VoltageRailStatus>("status"));
      sensor->envSensorConfigIs(Zor::make<Environment::Power::VoltageRailConfig>("config"));
    }
  }

  /// Every entity of the trees, children before their parents.
  std::vector<Ptr<Zor::Entity>> entities() const {
    std::vector<Ptr<Zor::Entity>> all;
    gather(*slots, all);
    gather(*fixed, all);
    return all;
  }

  /// Calls `check(entity, attribute)` for each attribute of each entity.
  void forEachAttribute(auto const& check) const {
    for (auto const& entity : entities()) {
      for (auto const& attr : attributesOf(entity->fwkType())) {
        SCOPED_TRACE(entity->fullName() + " " + attr->name());
        check(entity, *attr);
      }
    }
  }

  /// Differs after any write, even one that stored nothing new.
  std::string state() const {
    auto text = dump(slots, fixed);
    for (auto const& entity : entities())
      text += std::to_string(entity->modificationCount()) + "\n";
    return text;
  }

  Ptr<ps::SlotDir> const slots = populatedSlotDir(1);
  Ptr<ps::FixedDir> const fixed = populatedFixedDir(1);
  Ptr<ps::Slot> const slot = slots->powerSupplySlot(SlotId(1));
  Ptr<ps::PowerSupplyFru> const fru = slot->fru();
  Ptr<ps::Fan> const fan = fru->fan(ps::FanId(1));

private:
  static void gather(Zor::Entity& entity, std::vector<Ptr<Zor::Entity>>& all) {
    entity.zorForEachTarget([&](Zor::AttributeId, Zor::Entity& target, bool owned) {
      if (owned) gather(target, all);
    });
    all.push_back(&entity);
  }
};

} // namespace test
