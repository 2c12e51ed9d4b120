// Many of the faults that these tests look for show only under AddressSanitizer.

#include "tests/model/Recorder.h"

namespace test {
namespace {

using ps::FanId;
using ps::PowerSupplyFru;
using testing::ElementsAre;
using testing::IsEmpty;
using Zor::make;

Ptr<PowerSupplyFru> supplyWithFans(unsigned char count) {
  auto fru = make<PowerSupplyFru>(SlotId(1));
  for (unsigned char id = 1; id <= count; ++id) fru->fanIs(FanId(id));
  return fru;
}

/// What a weak reactor hears when the entity's only reference goes.
template <class T>
Events lastWords(Ptr<T> entity) {
  // The reactor holds weakly, so once the caller has moved its own reference in, the assignment
  // below drops the last one.
  auto const recorder = watch(entity);
  entity = nullptr;
  return recorder->heard();
}

TEST(Lifetime, ADyingEntityTellsOfEachChildButOfNoReferenceOrText) {
  auto slots = populatedSlotDir(3);
  // The parts are taken from three different slots, so that each can die alone with its own
  // children still in place.
  auto slot = slots->powerSupplySlotDel(SlotId(3));
  auto fru = slots->powerSupplySlot(SlotId(1))->fruDel();
  auto fan = slots->powerSupplySlot(SlotId(2))->fru()->fanDel(FanId(1));
  fru->outputVoltageSensorDel("vout2");
  fru->outputCurrentSensorDel("iout2");

  EXPECT_THAT(lastWords(std::move(fan)), ElementsAre("zero", "physicalProperties"));
  // After zero the supply's own attributes follow in the order of their ids, 0x204 to 0x209, and
  // within a collection in walk order, so 2 comes before 1. component, 0x184, belongs to the base
  // and goes last.
  EXPECT_THAT(lastWords(std::move(fru)),
              ElementsAre("zero", "tempSensor 2", "tempSensor 1", "inputVoltageSensor",
                          "inputCurrentSensor", "outputVoltageSensor vout1",
                          "outputCurrentSensor iout1", "fan 2", "fan 1", "component"));
  EXPECT_THAT(lastWords(std::move(slot)),
              ElementsAre("zero", "deviceBase", "alternateDeviceBase", "fru"));
  // Slot 3 was taken out above, so the directory has only two slots to tell of.
  EXPECT_THAT(lastWords(std::move(slots)),
              ElementsAre("zero", "powerSupplySlot 2", "powerSupplySlot 1"));
  EXPECT_THAT(lastWords(populatedFixedDir(2)),
              ElementsAre("zero", "powerSupplyFixed 2", "powerSupplyFixed 1"));
}

TEST(Lifetime, NothingIsLeftOfATree) {
  auto const before = Zor::PtrTrack::count();
  Zor::ptrifTrackOn_ = true;
  // Both trees are temporaries and die at the end of their statements, before the count is
  // compared.
  populatedSlotDir(40);
  populatedFixedDir(40);
  EXPECT_EQ(Zor::PtrTrack::count(), before);
  // The switch is global, so it has to be turned off again for the tests that follow.
  Zor::ptrifTrackOn_ = false;
}

TEST(Lifetime, AChildThatOutlivesItsParentHasNone) {
  // The directory is a temporary: it goes at the end of this statement, and the supply alone is
  // kept.
  auto const fru = populatedSlotDir(1)->powerSupplySlot(SlotId(1))->fru();
  EXPECT_EQ(fru->parent(), nullptr);
  // The supply only refers to this device base, whose owner went with the tree. The fan below is
  // the supply's own child and keeps its parent.
  EXPECT_EQ(fru->deviceBase()->parent(), nullptr);
  EXPECT_EQ(fru->fan(FanId(1))->parent(), fru);
}

TEST(Lifetime, AReactorHoldsItsEntityUntilItIsMadeWeak) {
  auto const recorder = make<Recorder<PowerSupplyFru>>();
  recorder->notifierIs(supplyWithFans(1));
  recorder->isRegisteredNotifieeIs(true);
  EXPECT_THAT(recorder->heard(), IsEmpty());
  // A weak reactor no longer counts as a holder. It was the last one, so the supply dies within
  // this call.
  recorder->isWeakReferenceIs(true);
  EXPECT_THAT(recorder->heard(), ElementsAre("zero", "fan 1"));
}

TEST(Lifetime, AWeakReactorInAnyStateMayOutliveItsEntity) {
  auto fru = supplyWithFans(0);
  auto const registered = watch(fru);
  auto const unregistered = watch(fru);
  // This reactor goes at once, which covers the case of one that ends before its entity.
  watch(fru);
  auto const off = watch(fru);
  unregistered->isRegisteredNotifieeIs(false);
  off->hasNotificationActiveIs(false);
  fru = nullptr;
  EXPECT_THAT(registered->heard(), ElementsAre("zero"));

  auto const next = supplyWithFans(0);
  for (auto const& recorder : {registered, unregistered, off}) {
    // The entity's end clears the notifier whatever the reactor's state, and the reactor can then
    // be put on another entity.
    EXPECT_EQ(recorder->notifier(), nullptr);
    recorder->hasNotificationActiveIs(true);
    recorder->isRegisteredNotifieeIs(true);
    recorder->notifierIs(next);
    next->fanNotify(FanId(1));
    // For the two that were switched off this also shows that they recorded nothing of the first
    // supply's end.
    EXPECT_THAT(recorder->heard(), ElementsAre("fan 1"));
  }
  EXPECT_EQ(next->references(), 1u);
}

TEST(Lifetime, HandlersMayUseADyingEntityAndFail) {
  auto fru = supplyWithFans(2);
  auto const recorder = watch(fru);
  recorder->then = [&](auto const&) {
    EXPECT_EQ(recorder->notifier()->slotId(), SlotId(1));
    throw 1;
  };
  fru = nullptr;
  // A throwing handler stops neither the remaining events nor the removal of children. The
  // exceptions from the fan events carry 0x209, the id of fan.
  EXPECT_THAT(recorder->heard(), ElementsAre("zero", "exception 0x5", "fan 2", "exception 0x209",
                                             "fan 1", "exception 0x209"));
  EXPECT_EQ(recorder->notifier(), nullptr);
}

TEST(Lifetime, AnEntityThatAHandlerKeepsLivesOn) {
  // Kept on zero, the supply has not begun to give up its children and has both fans. Kept on fan
  // 2, it finishes removing them, so none is left although fan 1 had not been told of yet.
  for (auto const& [keepAt, fansLeft] : {std::pair("zero", 2u), std::pair("fan 2", 0u)}) {
    auto fru = supplyWithFans(2);
    auto const recorder = watch(fru);
    Ptr<PowerSupplyFru> kept;
    recorder->then = [&, keepAt = keepAt](auto const& event) {
      if (event == keepAt) kept = recorder->notifier();
    };
    fru = nullptr;
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->fan().size(), fansLeft);

    // The handler must not take the supply again at its second end. The fans go too, so that both
    // cases end with the same events.
    recorder->then = [](auto const&) {};
    kept->fanDelAll();
    recorder->heard();
    kept->validIs(true);
    kept = nullptr;
    EXPECT_THAT(recorder->heard(), ElementsAre("valid", "zero"));
    EXPECT_EQ(recorder->notifier(), nullptr);
  }
}

TEST(Lifetime, AChildAddedToADyingEntityIsLeftWithoutAParent) {
  auto fru = supplyWithFans(1);
  auto const recorder = watch(fru);
  Ptr<ps::Fan> added;
  recorder->then = [&](auto const& event) {
    // The first fan 1 is the removal, on which this adds a new fan; the second tells of the
    // addition, and the handler then finds the fan already there. That the new fan loses its
    // parent in the end is not told.
    if (event == "fan 1") added = recorder->notifier()->fanIs(FanId(1));
  };
  fru = nullptr;
  EXPECT_THAT(recorder->heard(), ElementsAre("zero", "fan 1", "fan 1"));
  EXPECT_EQ(added->parent(), nullptr);
}

TEST(Lifetime, AnEntityIsOutOfReachWhileItsFieldsAreReleased) {
  auto slot = make<ps::Slot>(SlotId(1));
  slot->presentIs(make<Inventory::Gpo>("present"));
  auto const onSlot = watch(slot);
  auto const onLine = watch(slot->present());
  // Starts as true, so the test also fails if the handler never runs.
  bool reachable = true;
  // The slot held the last reference to the line, so the line's end is heard while the slot's
  // fields are being released.
  onLine->then = [&](auto const&) { reachable = bool(onSlot->notifier()); };
  slot = nullptr;
  EXPECT_FALSE(reachable);
}

TEST(Lifetime, AReactorHearsNothingWhileItsFieldsAreReleased) {
  struct Holder : ps::Fan::Notifiee {
    explicit Holder(bool& heard) : heard(heard) {
      // The holder's own field is what keeps the fan alive, so the reactor's link to it is made
      // weak before it is set.
      isWeakReferenceIs(true);
      notifierIs(fan);
      isRegisteredNotifieeIs(true);
    }
    void onZeroReferences() override { heard = true; }

    // Refers to a variable outside, because it is read after the holder is gone.
    bool& heard;
    Ptr<ps::Fan> const fan = make<ps::Fan>(FanId(1));
  };
  bool heard = false;
  // The holder dies at the end of this statement and takes the fan with it.
  make<Holder>(heard);
  EXPECT_FALSE(heard);
}

TEST(Lifetime, AHandlerMayDropTheLastReferenceDuringAChange) {
  auto fru = supplyWithFans(2);
  auto const dropping = watch(fru);
  auto const later = watch(fru);
  dropping->then = [&](auto const&) { fru = nullptr; };
  // The supply has to last until the call ends, though the handler clears fru on fan 2. So fan 1
  // is still removed and told, and zero comes after both.
  fru->fanDelAll();
  EXPECT_THAT(later->heard(), ElementsAre("fan 2", "fan 1", "zero"));

  // The new member is told of before its owner goes, and taken out with it after.
  fru = supplyWithFans(0);
  dropping->notifierIs(fru);
  later->notifierIs(fru);
  EXPECT_EQ(fru->fanIs(FanId(1))->parent(), nullptr);
  EXPECT_THAT(later->heard(), ElementsAre("fan 1", "zero", "fan 1"));
}

/// Runs a change of `watched` while the first of its two reactors lets go of `dropped`, the last
/// reference to it or to what holds it, on hearing anything. Returns what the second heard, which
/// must have a notifier whenever it hears.
template <class T>
Events heardAfterADrop(Ptr<T> watched, Ptr<Zor::Entity> dropped, std::function<void(T&)> change) {
  auto const first = watch(watched);
  auto const second = watch(watched);
  // The change runs through a reference, since a counted pointer here would keep the entity alive
  // through the drop.
  T& target = *watched;
  watched = nullptr;
  first->then = [&](auto const&) { dropped = nullptr; };
  std::size_t unannounced = 0;
  // An entity that is released too early would show here as a null notifier.
  second->then = [&](auto const&) { unannounced += !second->notifier(); };
  change(target);
  EXPECT_EQ(dropped, nullptr) << "the first reactor heard nothing";
  EXPECT_EQ(unannounced, 0u) << "a handler saw no notifier";
  return second->heard();
}

// Each kind of mutator, and one that changes a child whose reactor lets go of the parent: the
// later reactor hears the change first, and the end after it.
TEST(Lifetime, EveryReactorHearsAChangeBeforeItsEntityGoes) {
  using ps::Slot;
  using ps::SlotDir;
  struct Case {
    char const* change;
    std::function<Events()> run;
  };
  auto const on = []<class T>(Ptr<T> entity, std::function<void(T&)> change) {
    // Each run is the entity's only holder.
    return [entity, change]() mutable {
      // Moving out of the capture empties it, so a case can run once.
      Ptr<T> watched = std::move(entity);
      Ptr<Zor::Entity> dropped = watched;
      return heardAfterADrop<T>(std::move(watched), std::move(dropped), change);
    };
  };
  auto const slotDir = [] {
    // The entries a and b take indexes 0 and 1, which is why an append below tells of 2 and a
    // dequeue of 0.
    auto dir = ps::slotDirFactory("psu");
    dir->supportedPowerSuppliesEnq("a");
    dir->supportedPowerSuppliesEnq("b");
    return dir;
  };
  auto const fruWithAll = [] {
    auto fru = supplyWithFans(1);
    fru->deviationIs("d", true);
    return fru;
  };
  Case const cases[] = {
      {"managed", on(make<ps::Fan>(FanId(1)), std::function([](ps::Fan& f) { f.managedIs(true); }))},
      {"minPower", on(make<Slot>(SlotId(1)),
                      std::function([](Slot& s) { s.minPowerIs(Units::Watts(450)); }))},
      {"kvn", on(fruWithAll(), std::function([](PowerSupplyFru& f) { f.kvnIs("kvn"); }))},
      {"overheatThreshold",
       on(make<ps::TempSensor>(Hardware::SensorId(1)), std::function([](ps::TempSensor& t) {
            t.overheatThresholdIs(Units::Celsius(90));
          }))},
      {"deviation e", on(fruWithAll(), std::function([](PowerSupplyFru& f) {
                           f.deviationIs("e", true);
                         }))},
      {"deviation d",
       on(fruWithAll(), std::function([](PowerSupplyFru& f) { f.deviationDel("d"); }))},
      {"fan 2", on(fruWithAll(), std::function([](PowerSupplyFru& f) { f.fanIs(FanId(2)); }))},
      {"tempSensor 3", on(fruWithAll(), std::function([](PowerSupplyFru& f) {
                            f.tempSensorIs(Hardware::SensorId(3));
                          }))},
      {"outputVoltageSensor v", on(fruWithAll(), std::function([](PowerSupplyFru& f) {
                                     f.outputVoltageSensorIs("v", "d");
                                   }))},
      {"fan 1", on(fruWithAll(), std::function([](PowerSupplyFru& f) { f.fanDel(FanId(1)); }))},
      {"fan 1", on(fruWithAll(), std::function([](PowerSupplyFru& f) { f.fanNotify(FanId(1)); }))},
      {"powerSupplySlot 2", on(slotDir(), std::function([](SlotDir& d) {
                                 d.powerSupplySlotIs(SlotId(2));
                               }))},
      {"powerSupplyFixed 2", on(ps::fixedDirFactory("fixed"), std::function([](ps::FixedDir& d) {
                                  d.powerSupplyFixedIs(SlotId(2));
                                }))},
      {"fru", on(make<Slot>(SlotId(1)), std::function([](Slot& s) { s.fruIs(SlotId(1)); }))},
      {"present", on(make<Slot>(SlotId(1)), std::function([](Slot& s) {
                       s.presentIs(make<Inventory::Gpo>("line"));
                     }))},
      {"supportedPowerSupplies 2", on(slotDir(), std::function([](SlotDir& d) {
                                        d.supportedPowerSuppliesEnq("c");
                                      }))},
      {"supportedPowerSupplies 0",
       on(slotDir(), std::function([](SlotDir& d) { d.supportedPowerSuppliesDeq(); }))},
      {"supportedPowerSupplies 1",
       on(slotDir(), std::function([](SlotDir& d) { d.supportedPowerSuppliesDel(1); }))},
      {"supportedPowerSupplies 1",
       on(slotDir(), std::function([](SlotDir& d) { d.supportedPowerSuppliesIs(1, "z"); }))},
      {"supportedPowerSuppliesMetadata", on(slotDir(), std::function([](SlotDir& d) {
                                              d.supportedPowerSuppliesMetadataIs({0, 2});
                                            }))},
      {"generationIdMarker", on(slotDir(), std::function([](SlotDir& d) {
                                  d.generationIdMarkerInc(Fru::GenerationId(1));
                                }))},
      {"managed",
       [&] {
         auto fru = fruWithAll();
         auto fan = fru->fan(FanId(1));
         // The supply is the fan's only holder here, so dropping it releases parent and child in
         // the middle of the child's change.
         return heardAfterADrop<ps::Fan>(std::move(fan), std::move(fru),
                                         [](ps::Fan& f) { f.managedIs(true); });
       }},
      {"overheatThreshold",
       [&] {
         auto fru = fruWithAll();
         auto sensor = fru->tempSensorIs(Hardware::SensorId(1));
         return heardAfterADrop<ps::TempSensor>(
             std::move(sensor), std::move(fru),
             [](ps::TempSensor& t) { t.overheatThresholdIs(Units::Celsius(90)); });
       }},
  };
  // By reference, because a copy of a case would hold its entity too, and zero would not be heard.
  for (auto const& test : cases) {
    SCOPED_TRACE(test.change);
    auto const heard = test.run();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], test.change);
    EXPECT_EQ(heard[1], "zero");
  }
}

/// Runs a change on an owner that only `owner` holds, while a reactor of `other` lets go of it on
/// hearing `event`. What a weak reactor of the owner heard shows whether the change was told before
/// the owner went.
template <class T, class U>
Events dropOwnerDuring(Ptr<T> owner, Ptr<U> other, std::string const& event,
                       std::function<void(T&)> const& change) {
  auto const onOwner = watch(owner);
  auto const onOther = watch(other);
  // Leaves the owner as the only holder where the caller moved its pointer in, so that replacing
  // the object ends it.
  other = nullptr;
  onOther->then = [&](auto const& heard) {
    if (heard == event) owner = nullptr;
  };
  change(*owner);
  EXPECT_EQ(owner, nullptr) << "the reactor was not called";
  return onOwner->heard();
}

TEST(Lifetime, AChangeMayDropItsOwnerThroughAChildOrAReferent) {
  auto const fru = [] {
    auto fru = supplyWithFans(0);
    fru->inputVoltageSensorIs("vin", "old");
    fru->outputCurrentSensorIs("iout", "old");
    return fru;
  };
  auto fruA = fru();
  auto const vin = fruA->inputVoltageSensor();
  // Finding vin again changes the sensor and not the supply, so the supply tells nothing of the
  // call and its first event is its own end.
  EXPECT_THAT(dropOwnerDuring<PowerSupplyFru>(
                  std::move(fruA), vin, "description",
                  [](auto& owner) { owner.inputVoltageSensorIs("vin", "new"); }),
              ElementsAre("zero", "inputVoltageSensor", "outputCurrentSensor iout"));

  auto fruB = fru();
  auto const iout = fruB->outputCurrentSensor("iout");
  EXPECT_THAT(dropOwnerDuring<PowerSupplyFru>(
                  std::move(fruB), iout, "description",
                  [](auto& owner) { owner.outputCurrentSensorIs("iout", "new"); }),
              ElementsAre("zero", "inputVoltageSensor", "outputCurrentSensor iout"));

  // The old referent and the old child die as their successor is stored.
  auto slot = make<ps::Slot>(SlotId(1));
  slot->presentIs(make<Inventory::Gpo>("old"));
  auto line = slot->present();
  // present comes before zero: the owner tells of the change even though the end of the old line
  // has already dropped it.
  EXPECT_THAT(
      dropOwnerDuring<ps::Slot>(std::move(slot), std::move(line), "zero",
                                [](auto& owner) { owner.presentIs(make<Inventory::Gpo>("new")); }),
      ElementsAre("present", "zero"));

  slot = make<ps::Slot>(SlotId(1));
  auto old = slot->fruIs(SlotId(1));
  // The first fru event is the replacement, the last the new child being taken out as the slot
  // goes.
  EXPECT_THAT(dropOwnerDuring<ps::Slot>(std::move(slot), std::move(old), "zero",
                                        [](auto& owner) { owner.fruIs(SlotId(2)); }),
              ElementsAre("fru", "zero", "fru"));
}

// The other setters that replace a child or a referent: the old one, whose only holder is the
// owner, lets go of the owner on the first thing that it hears, and the change goes on safely.
TEST(Lifetime, AnySetterMayDropItsOwnerThroughWhatItReplaces) {
  struct Case {
    char const* what;
    std::function<std::pair<Ptr<Zor::Entity>, Ptr<Zor::Entity>>()> make; // the owner, the old one
    std::function<void(Zor::Entity&)> change;
  };
  auto const slotWith = [](auto setUp) {
    auto slot = make<ps::Slot>(SlotId(1));
    Ptr<Zor::Entity> old = setUp(*slot);
    // The pair still holds the old object; the loop below gives that up after it has attached a
    // reactor.
    return std::pair<Ptr<Zor::Entity>, Ptr<Zor::Entity>>(slot, old);
  };
  auto const asSlot = [](auto change) {
    return [change](Zor::Entity& e) { change(static_cast<ps::Slot&>(e)); };
  };
  Case const cases[] = {
      {"deviceBaseIs",
       [&] {
         return slotWith(
             [](ps::Slot& s) { return s.deviceBaseIs("dev", Hardware::SmbusDeviceId(1)); });
       },
       asSlot([](ps::Slot& s) { s.deviceBaseIs("dev", Hardware::SmbusDeviceId(2)); })},
      {"alternateDeviceBaseIs",
       [&] {
         return slotWith([](ps::Slot& s) {
           return s.alternateDeviceBaseIs("alt", Hardware::SmbusDeviceId(1));
         });
       },
       asSlot([](ps::Slot& s) { s.alternateDeviceBaseIs("other", Hardware::SmbusDeviceId(2)); })},
      {"presentInterruptIs",
       [&] {
         return slotWith([](ps::Slot& s) {
           s.presentInterruptIs(make<Inventory::IntCtrl>("old"));
           return s.presentInterrupt();
         });
       },
       asSlot([](ps::Slot& s) { s.presentInterruptIs(nullptr); })},
      {"fanIs then physicalPropertiesIs",
       [] {
         auto fan = make<ps::Fan>(FanId(1));
         Ptr<Zor::Entity> old = fan->physicalPropertiesIs("props", 9000, 100, 2,
                                                          Environment::Cooling::airflowFrontToBack);
         return std::pair<Ptr<Zor::Entity>, Ptr<Zor::Entity>>(fan, old);
       },
       [](Zor::Entity& e) {
         static_cast<ps::Fan&>(e).physicalPropertiesIs("props", 9001, 100, 2,
                                                       Environment::Cooling::airflowFrontToBack);
       }},
      {"fru deviceBaseIs",
       [] {
         auto fru = make<PowerSupplyFru>(SlotId(1));
         auto slot = make<ps::Slot>(SlotId(1));
         // The slot does not store this child, so after the lambda only the supply and the
         // returned pointer hold it.
         fru->deviceBaseIs(slot->newDeviceBase("dev", Hardware::SmbusDeviceId(1)));
         Ptr<Zor::Entity> old = fru->deviceBase();
         return std::pair<Ptr<Zor::Entity>, Ptr<Zor::Entity>>(fru, old);
       },
       [](Zor::Entity& e) { static_cast<PowerSupplyFru&>(e).deviceBaseIs(nullptr); }},
  };
  for (auto const& test : cases) {
    SCOPED_TRACE(test.what);
    auto made = test.make();
    Ptr<Zor::Entity> owner = std::move(made.first);
    Ptr<Zor::Entity> old = std::move(made.second);
    auto const onOld = watch(old);
    // From here on the owner alone holds the old object, so the setter that lets go of it brings
    // about its end.
    old = nullptr;
    bool dropped = false;
    onOld->then = [&](auto const&) {
      // The flag goes up first, so that events caused by the owner's release do not repeat it.
      if (!dropped) dropped = true, owner = nullptr;
    };
    // Taken before the call, as owner becomes null during it.
    Zor::Entity& target = *owner;
    test.change(target);
    EXPECT_TRUE(dropped) << onOld->heard().size();
  }
}

TEST(Lifetime, AChildThatNobodyStoredLosesItsParentWithIt) {
  auto slot = make<ps::Slot>(SlotId(1));
  auto fru = supplyWithFans(1);
  // Shows what a supply without a parent is called, since its name is not passed in as text.
  auto const loose = make<PowerSupplyFru>(SlotId(1));
  std::vector<std::pair<Ptr<Zor::Entity>, Zor::String8>> made = {
      {slot->newFru(SlotId(1)), loose->fullName()},
      {slot->newDeviceBase("dev", Hardware::SmbusDeviceId(2)), "dev"},
      {slot->newAlternateDeviceBase("alt", Hardware::SmbusDeviceId(3)), "alt"},
      {fru->newInputVoltageSensor("vin", "in"), "vin"},
      {fru->newInputCurrentSensor("iin", "in"), "iin"},
      {fru->fan(FanId(1))->newPhysicalProperties("props", 9000, 100, 2,
                                                 Environment::Cooling::airflowFrontToBack),
       "props"},
  };
  // Without a parent at the start, the checks after the owners are gone would prove nothing.
  for (auto const& entry : made) EXPECT_NE(entry.first->parent(), nullptr) << entry.second;
  slot = nullptr;
  fru = nullptr;
  for (auto const& [child, name] : made) {
    EXPECT_EQ(child->parent(), nullptr) << name;
    // With no parent left, the full name must be the child's own part and nothing more.
    EXPECT_EQ(child->fullName(), name);
  }

  // One that goes first leaves nothing behind in its parent.
  auto const kept = make<ps::Slot>(SlotId(2));
  // The returned pointer is not kept, so this child dies before its parent.
  kept->newFru(SlotId(1));
  EXPECT_EQ(kept->fruIs(SlotId(1))->parent(), kept);
}

// The base's children go while the entity is still whole, so that its own reactors may use it.
TEST(Lifetime, AnEntityOnTheStackIsWholeWhileItsBasesChildrenGo) {
  // Both outlive the block, so they can be read after the supply is gone.
  Ptr<Recorder<PowerSupplyFru>> recorder;
  std::vector<std::size_t> fansSeen;
  {
    PowerSupplyFru fru(SlotId(1));
    fru.fanIs(FanId(1));
    fru.componentIs("component", nullptr);
    // The supply is on the stack and does not end by losing a last reference, so zero is not among
    // the events.
    recorder = watch(Ptr(&fru));
    recorder->then = [&](auto const& event) {
      // The supply's own fans have been removed by now, but their collection must still be
      // readable, and empty.
      if (event == "component") fansSeen.push_back(recorder->notifier()->fan().size());
    };
  }
  EXPECT_THAT(recorder->heard(), ElementsAre("fan 1", "component"));
  EXPECT_THAT(fansSeen, ElementsAre(0u));
  EXPECT_EQ(recorder->notifier(), nullptr);
}

TEST(Lifetime, AnEntityOnTheStackTellsOfItsChildrenToo) {
  Ptr<Recorder<PowerSupplyFru>> recorder;
  {
    PowerSupplyFru fru(SlotId(1));
    fru.fanIs(FanId(1));
    recorder = watch(Ptr(&fru));
  }
  EXPECT_THAT(recorder->heard(), ElementsAre("fan 1"));
  // The notifier is cleared here as well, though the entity ended by leaving its scope.
  EXPECT_EQ(recorder->notifier(), nullptr);
}

} // namespace
} // namespace test
