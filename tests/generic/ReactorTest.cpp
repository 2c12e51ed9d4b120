/*
 * Checks when and how listeners on a generic interface hear of changes to its entity. The entity
 * tells the interface through an adapter among its reactors, and the interface passes the news on:
 * at once if it has no activity, otherwise when deliver() is called on that activity. Held changes
 * are merged, may lose their keys and move with the interface to another activity. Reading heard()
 * empties a listener's list, so each expectation covers the events since the last one.
 */
#include "tests/generic/Chassis.h"
#include "tests/model/Recorder.h"

namespace test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using Zor::GenericIfEntity;

Ptr<GenericIfEntity> watch(Ptr<Zor::Entity> const& entity,
                           Ptr<Zor::ActivityConfig> const& activity = nullptr) {
  auto wrapped = Zor::dynamicCast<GenericIfEntity>(wrap(entity));
  wrapped->activityIs(activity);
  return wrapped;
}

/// Takes a populated attribute back towards its default, and returns how that should be heard.
/// Empty for an attribute that cannot change.
std::string disturb(Ptr<GenericIf> const& wrapped, ZorAttr const& attr) {
  std::string const name = attr.name().charPtr();
  if (attr.keyType()) {
    // Takes the first key of the collection, which must therefore have an entry. The wrapped key
    // outlives the removal, so it can still be printed afterwards.
    auto const key = wrapped->attributeIteratorConst(attr.attributeId()).key();
    request(wrapped, attr.name(), Op::opDel, key);
    return name + "[" + shown(key) + "]";
  }
  // The flags decide how to go back: remove the child, null the reference or set a value made from
  // no source. Other kinds yield an empty string, which tells the caller to skip them.
  switch (attr.attrFlags()) {
  case ZorAttr::attrFlagsChild: request(wrapped, attr.name(), Op::opDel); return name;
  case ZorAttr::attrFlagsReference: set(wrapped, attr.name(), nullptr); return name;
  case ZorAttr::attrFlagsValue:
    set(wrapped, attr.name(), attr.type()->genericIf(static_cast<void const*>(nullptr), false));
    return name;
  default: return {};
  }
}

struct Failing : Listener {
  explicit Failing(Ptr<GenericIf> const& source) : Listener(source) {
    next = [] { throw std::runtime_error("failed"); };
  }

  using Listener::onNotificationException;
  void onNotificationException(Zor::AttributeId id) override {
    failures.push_back(id);
    // A bare throw passes on the exception in flight, so this function has to be called from
    // within a catch block.
    if (rethrows) throw;
  }

  std::vector<Zor::AttributeId> failures;
  bool rethrows = false;
};

class Reactors : public Chassis {
protected:
  // Nothing held by this activity is told until a test calls deliver(). HeldBack is the same class
  // under a second name, so its tests share this setup.
  Ptr<Zor::ActivityConfig> const activity = Zor::make<Zor::ActivityConfig>();
};
using HeldBack = Reactors;

TEST_F(Reactors, HearEveryAttributeOfEveryTypeAtOnceOrWhenAsked) {
  forEachAttribute([&](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    auto const atOnce = Zor::make<Listener>(watch(entity));
    auto const later = Zor::make<Listener>(watch(entity, activity));
    auto const change = disturb(wrap(entity), attr);
    if (change.empty()) return;
    EXPECT_THAT(atOnce->heard(), ElementsAre(change));
    EXPECT_THAT(later->heard(), IsEmpty());
    EXPECT_TRUE(activity->hasPending());
    activity->deliver();
    EXPECT_THAT(later->heard(), ElementsAre(change));
    EXPECT_FALSE(activity->hasPending());
  });
}

TEST_F(Reactors, GetKeysAsConstAsTheirInterface) {
  for (bool isConst : {false, true}) {
    auto const listener = Zor::make<Listener>(wrap(fru, isConst));
    fru->fanNotify(ps::FanId(3));
    EXPECT_EQ(Zor::unwrap<ps::FanId>(listener->lastKey.get()), ps::FanId(3));
    EXPECT_EQ(listener->lastKey->isConst(), isConst);
  }
}

TEST_F(Reactors, HearNothingOfQueueMetadata) {
  auto const atOnce = Zor::make<Listener>(watch(slots));
  auto const later = Zor::make<Listener>(watch(slots, activity));
  slots->supportedPowerSuppliesMetadataIs({1, 9});
  // Delivers first, so that the second listener's silence cannot be put down to waiting.
  activity->deliver();
  EXPECT_THAT(atOnce->heard(), IsEmpty());
  EXPECT_THAT(later->heard(), IsEmpty());
}

TEST_F(Reactors, AreToldInTheOrderInWhichTheyCame) {
  auto const earlier = watch(fan);
  auto const later = watch(fan);
  std::vector<Ptr<Listener>> listeners;
  std::vector<int> order;
  // Listener 0 sits on the later interface, 1 and 2 on the earlier one. The fan tells the earlier
  // interface first because it was attached first, and each interface tells its own listeners in
  // turn, which gives 1, 2, 0.
  for (auto const& source : {later, earlier, earlier}) {
    int const number = static_cast<int>(listeners.size());
    listeners.push_back(Zor::make<Listener>(source));
    listeners.back()->next = [&order, number] { order.push_back(number); };
  }
  fan->managedIs(false);
  EXPECT_THAT(order, ElementsAre(1, 2, 0));
}

TEST_F(Reactors, AreSilentWhileTheyOrTheirInterfaceAreOff) {
  auto const wrapped = watch(fan);
  auto const listener = Zor::make<Listener>(wrapped);
  // Four ways to turn the news off and on: the listener's own flag, its source, the interface's
  // flag and the zombie mark, whose sense is reversed.
  std::function<void(bool)> const switches[] = {
      [&](bool on) { listener->hasNotificationActiveIs(on); },
      [&](bool on) { listener->notifierIs(on ? wrapped : nullptr); },
      [&](bool on) { wrapped->hasNotificationActiveIs(on); },
      [&](bool on) { wrapped->zorDoZombieReactors(!on); },
  };
  for (auto const& activeIs : switches) {
    activeIs(false);
    fan->managedIs(false);
    EXPECT_THAT(listener->heard(), IsEmpty());
    activeIs(true);
    // The value went to false unheard and now returns to true, so this is a real change. One
    // event, not two, shows that what was missed is not told afterwards.
    fan->managedIs(true);
    EXPECT_THAT(listener->heard(), ElementsAre("managed"));
  }
}

TEST_F(Reactors, AnInterfaceAndItsAdapterAreSwitchedAsOne) {
  auto const wrapped = watch(fan);
  // The interface is the fan's only watcher, so the head is its adapter. The pointer keeps it at
  // hand after it drops out of the list.
  Ptr<Zor::Entity::NotifieeConst> const adapter = fan->zorReactors().head();
  adapter->hasNotificationActiveIs(false);
  EXPECT_FALSE(wrapped->hasNotificationActive());
  EXPECT_EQ(fan->zorReactors().count(), 0u);
  wrapped->hasNotificationActiveIs(true);
  EXPECT_EQ(fan->zorReactors().count(), 1u);

  wrapped->zorDoZombieReactors(true);
  EXPECT_TRUE(wrapped->zorMarkedForDeletion() && adapter->zorMarkedForDeletion());
  wrapped->zorDoZombieReactors(false);
  EXPECT_FALSE(wrapped->zorMarkedForDeletion() || adapter->zorMarkedForDeletion());
  // Unmarking clears both marks, but the two then answer differently: the adapter is switched on
  // and the interface reports itself as off.
  EXPECT_TRUE(adapter->hasNotificationActive());
  EXPECT_FALSE(wrapped->hasNotificationActive());
}

// As a typed weak reactor, it stays switched on, and follows the next entity that it is given.
TEST_F(Reactors, AWeakInterfaceOutlivesItsEntity) {
  auto const wrapped = watch(Zor::make<ps::Fan>(ps::FanId(9)));
  // The interface is the fan's last holder; turning weak lets the fan go and leaves the interface
  // with no object.
  wrapped->isWeakReferenceIs(true);
  EXPECT_TRUE(wrapped->hasNotificationActive());
  EXPECT_THAT([&] { get(wrapped, "id"); }, Refused(testing::HasSubstr("no object")));
  auto const listener = Zor::make<Listener>(wrapped);
  wrapped->notifierIs(fan);
  fan->managedIs(false);
  EXPECT_THAT(listener->heard(), ElementsAre("managed"));
}

// Told at once, a weak interface hears what a typed weak reactor hears, the teardown's removals
// included. Held back, it hears nothing of an entity that has gone.
TEST_F(Reactors, AWeakInterfaceHearsTheEndOfItsEntityAsATypedWeakReactorDoes) {
  for (auto const& holder : {Ptr<Zor::ActivityConfig>(), activity}) {
    SCOPED_TRACE(holder ? "held back" : "at once");
    auto supply = Zor::make<ps::PowerSupplyFru>(SlotId(1));
    supply->fanIs(ps::FanId(1));
    supply->fanIs(ps::FanId(2));
    auto const typed = Zor::make<Recorder<ps::PowerSupplyFru>>();
    typed->isRegisteredNotifieeIs(true);
    typed->notifierIs(supply);
    // Both watchers must be weak, so that supply is the last holder and clearing it ends the
    // entity.
    typed->isWeakReferenceIs(true);
    auto const wrapped = watch(supply, holder);
    wrapped->isWeakReferenceIs(true);
    auto const listener = Zor::make<Listener>(wrapped);

    supply->capacityIs(Units::Watts(300));
    supply = nullptr;
    activity->deliver();
    EXPECT_FALSE(activity->hasPending());

    std::vector<std::string> expected;
    for (auto event : typed->heard()) {
      if (event == "zero") continue;
      // Typed events write a key after a blank, generic ones in brackets: "fan 2" is split at
      // position 3 and becomes "fan[2]".
      if (auto const blank = event.find(' '); blank != std::string::npos) {
        event = event.substr(0, blank) + "[" + event.substr(blank + 1) + "]";
      }
      expected.push_back(event);
    }
    // Pins down the expected list itself, so that two empty lists cannot agree by accident.
    EXPECT_THAT(expected, ElementsAre("capacity", "fan[2]", "fan[1]"));
    // When held back, even the capacity change made while the entity lived is lost with it.
    EXPECT_THAT(listener->heard(), holder ? std::vector<std::string>{} : expected);
    EXPECT_THAT([&] { get(wrapped, "capacity"); }, Refused(testing::HasSubstr("no object")));
  }
}

TEST_F(Reactors, AnExceptionGoesToTheReactorThatThrewIt) {
  auto const wrapped = watch(fan);
  auto const failing = Zor::make<Failing>(wrapped);
  auto const behind = Zor::make<Listener>(wrapped);
  fan->managedIs(false);
  EXPECT_THAT(failing->failures, ElementsAre(0x104));
  EXPECT_THAT(behind->heard(), ElementsAre("managed"));
}

TEST_F(Reactors, AHandlerMayDropTheReactorsTheInterfaceAndTheEntity) {
  for (auto const& holder : {Ptr<Zor::ActivityConfig>(), activity}) {
    // release() and adopt() hand the one reference over to the interface, so supply is a plain
    // pointer that owns nothing.
    auto* const supply = Zor::make<ps::PowerSupplyFru>(SlotId(1)).release();
    auto wrapped = watch(Ptr<Zor::Entity>::adopt(supply), holder);
    auto first = Zor::make<Listener>(wrapped);
    auto second = Zor::make<Listener>(std::exchange(wrapped, nullptr));
    first->next = [&] { first = second = nullptr; };
    second->next = [] { ADD_FAILURE() << "a reactor that was given up has been told"; };
    // Told at once, this change would already run the handler and end the entity, and the next
    // line would use a dangling pointer. Held back, two changes wait together, so the handler
    // drops everything with one still to be told.
    if (holder) supply->validIs(true);
    supply->fanIs(ps::FanId(1));
    activity->deliver();
    EXPECT_FALSE(first);
  }
}

TEST_F(HeldBack, ChangesOfOneAttributeOrOneMemberAreMerged) {
  auto const listener = Zor::make<Listener>(watch(fru, activity));
  fru->serialNumIs("A");
  fru->serialNumIs("B");
  activity->deliver();
  EXPECT_THAT(listener->heard(), ElementsAre("serialNum"));

  fru->fanIs(ps::FanId(3));
  fru->fanDel(ps::FanId(3));
  activity->deliver();
  EXPECT_THAT(listener->heard(), ElementsAre("fan[3]"));
}

TEST_F(HeldBack, ChangesOfSeveralMembersAreToldWithoutAKey) {
  auto const listener = Zor::make<Listener>(watch(slots, activity));
  // From two different keys on, their number does not matter: one event without a key stands for
  // them all.
  for (unsigned int members : {2, 256, 257}) {
    for (unsigned int id = 1; id <= members; ++id) slots->powerSupplySlotNotify(SlotId(id));
    activity->deliver();
    EXPECT_THAT(listener->heard(), ElementsAre("powerSupplySlot")) << members;
  }
  slots->powerSupplySlotNotify(SlotId(7));
  activity->deliver();
  EXPECT_THAT(listener->heard(), ElementsAre("powerSupplySlot[7]"));
}

TEST_F(HeldBack, ChangesOfSeveralAttributesReplayTheSingleOnesAndTheMarkedCollections) {
  auto const wrapped = watch(slots, activity);
  auto const listener = Zor::make<Listener>(wrapped);
  slots->outOfDatePowerSuppliesDelAll();
  slots->powerSupplySlotIs(SlotId(7));
  activity->deliver();
  // The order is not that of the changes: the slot comes first though it changed last. The emptied
  // queue is told without a key. The last two are single attributes, told although the test did
  // not set them, while supportedPowerSupplies is not marked and stays out.
  EXPECT_THAT(listener->heard(),
              ElementsAre("powerSupplySlot[7]", "outOfDatePowerSupplies",
                          "powerSupplyVerificationNeeded", "generationIdMarker"));

  slots->powerSupplySlotIs(SlotId(8));
  // Marking everything discards the key 8 and brings in supportedPowerSupplies, which has not
  // changed.
  wrapped->zorPendingAttributeIs(GenericIfEntity::pendingEverything);
  activity->deliver();
  EXPECT_THAT(listener->heard(),
              ElementsAre("powerSupplySlot", "supportedPowerSupplies", "outOfDatePowerSupplies",
                          "powerSupplyVerificationNeeded", "generationIdMarker"));
}

TEST_F(HeldBack, AHandlersOwnChangeWaitsForTheNextDelivery) {
  auto const listener = Zor::make<Listener>(watch(fru, activity));
  listener->next = [&] { fru->fanIs(ps::FanId(4)); };
  fru->fanIs(ps::FanId(3));
  activity->deliver();
  EXPECT_THAT(listener->heard(), ElementsAre("fan[3]"));
  activity->deliver();
  EXPECT_THAT(listener->heard(), ElementsAre("fan[4]"));
}

TEST_F(HeldBack, ChangesFollowTheInterfaceToAnotherActivityOrToNone) {
  auto const wrapped = watch(fan, activity);
  auto const listener = Zor::make<Listener>(wrapped);
  auto const other = Zor::make<Zor::ActivityConfig>();
  fan->managedIs(false);
  wrapped->activityIs(other);
  EXPECT_FALSE(activity->hasPending());
  EXPECT_TRUE(other->hasPending());
  // Leaving the last activity tells the held change on the spot, so managed comes before
  // offOnPowerLoss.
  wrapped->activityIs(nullptr);
  EXPECT_FALSE(other->hasPending());
  fan->offOnPowerLossIs(false);
  EXPECT_THAT(listener->heard(), ElementsAre("managed", "offOnPowerLoss"));
}

// What is held of an entity is told, as that entity's, before the interface moves to another
// entity or to none; nothing of it is left for deliver() to tell of the new one.
TEST_F(HeldBack, ChangesAreToldOfTheirOwnEntityBeforeTheInterfaceMoves) {
  auto const other = Zor::make<ps::PowerSupplyFru>(SlotId(2));
  for (auto const& next : {Ptr<Zor::Entity>(other), Ptr<Zor::Entity>()}) {
    SCOPED_TRACE(next ? "to another" : "to none");
    auto const wrapped = watch(fru, activity);
    auto const listener = Zor::make<Listener>(wrapped);
    std::vector<std::string> of;
    auto const noteWhose = [&] { of.push_back(std::string(wrapped->strRep().view())); };
    fru->fanIs(ps::FanId(9));
    fru->capacityIs(Units::Watts(750));
    listener->next = noteWhose;
    wrapped->notifierIs(next);
    EXPECT_THAT(listener->heard(), testing::IsSupersetOf({"fan[9]", "capacity"}));
    // The handler ran for the first event alone, hence one name for at least two events. It is the
    // old entity's, so the telling came before the move.
    EXPECT_THAT(of, ElementsAre(std::string(fru->fullName().view())));
    EXPECT_FALSE(activity->hasPending());
    activity->deliver();
    EXPECT_THAT(listener->heard(), IsEmpty());

    // The interface follows its new entity, and holds its changes back as before.
    other->fanIs(ps::FanId(9));
    EXPECT_THAT(listener->heard(), IsEmpty());
    activity->deliver();
    EXPECT_THAT(listener->heard(),
                next ? std::vector<std::string>{"fan[9]"} : std::vector<std::string>{});
    // Undoes the changes, since adding fan 9 or setting 750 watts again in the next round would
    // not count as a change.
    other->fanDel(ps::FanId(9));
    fru->fanDel(ps::FanId(9));
    fru->capacityIs(Units::Watts(0));
    activity->deliver();
  }
}

TEST_F(HeldBack, AKeyIsNotDisplacedByOneThatIsToldAtOnce) {
  auto const wrapped = watch(fru, activity);
  auto const listener = Zor::make<Listener>(wrapped);
  fru->serialNumIs("A");
  fru->fanIs(ps::FanId(3));
  listener->next = [&] { fru->fanIs(ps::FanId(4)); };
  // Tells what was held. Fan 4 is added during that and told at once; it must not take the place
  // of the waiting key 3.
  wrapped->activityIs(nullptr);
  EXPECT_THAT(listener->heard(), testing::IsSupersetOf({"serialNum", "fan[3]", "fan[4]"}));
}

TEST_F(HeldBack, AnInterfaceMayGoWhileItWaitsItsTurn) {
  auto const first = Zor::make<Listener>(watch(fan, activity));
  auto second = Zor::make<Listener>(watch(slot, activity));
  auto const third = Zor::make<Listener>(watch(fru, activity));
  fan->managedIs(false);
  slot->invertFanDirectionIs(false);
  fru->validIs(false);
  // The listener is the only holder of its interface, so both go while their change is still
  // waiting in the activity.
  first->next = [&] { second = nullptr; };
  activity->deliver();
  EXPECT_THAT(third->heard(), ElementsAre("valid"));
  EXPECT_FALSE(activity->hasPending());
}

TEST_F(HeldBack, NothingIsLostWhenADeliveryIsCutShort) {
  auto const wrapped = watch(fru, activity);
  auto const failing = Zor::make<Failing>(wrapped);
  auto const behind = Zor::make<Listener>(wrapped);
  auto const elsewhere = Zor::make<Listener>(watch(fan, activity));
  failing->rethrows = true;
  fru->fanIs(ps::FanId(3));
  fan->managedIs(false);
  // The rethrown exception cuts this delivery short, and the next one has to tell what remains.
  EXPECT_THROW(activity->deliver(), std::runtime_error);
  activity->deliver();
  // What is left over is told without its key: "fan", not "fan[3]".
  EXPECT_THAT(behind->heard(), Contains("fan"));
  EXPECT_THAT(elsewhere->heard(), ElementsAre("managed"));
}

} // namespace
} // namespace test
