/*
 * Checks who hears a change of an entity, in what order, and what happens when reactors leave,
 * fail or are released while being told. The Reactor fixture registers three Watchers with one
 * Fan; they append their letters to a shared log, and whoHears() changes the fan and takes the
 * log, so its string is the order of telling. The tests of names, base types and stream adapters
 * use recorders instead.
 */
#include "tests/model/Recorder.h"
#include "tests/support/Links.h"

namespace test {
namespace {

using ps::Fan;
using ps::FanId;
using testing::ElementsAre;
using Zor::make;

/// A reactor as a user writes one.
struct Watcher : Fan::NotifieeConst {
  Watcher(std::string& log, char letter) : log(log), letter(letter) {}
  void onManaged() override {
    log += letter;
    then();
  }

  std::string& log;
  char const letter;
  std::function<void()> then = [] {};
};

struct Reactor : testing::Test {
  Ptr<Watcher> add(char letter) {
    auto watcher = make<Watcher>(log, letter);
    watcher->notifierIs(fan);
    watcher->isRegisteredNotifieeIs(true);
    return watcher;
  }
  /// The letters of the reactors that hear a change, in order.
  std::string whoHears() {
    // Flips the flag because setting the value it already has would tell nobody.
    fan->managedIs(!fan->managed());
    return std::exchange(log, {});
  }

  // The log and the fan are declared before the watchers, as add() uses both while a, b and c are
  // being initialised.
  std::string log;
  Ptr<Fan> const fan = make<Fan>(FanId(1));
  Ptr<Watcher> a = add('a');
  Ptr<Watcher> b = add('b');
  Ptr<Watcher> c = add('c');
};

TEST_F(Reactor, OneThatLeavesAndComesBackIsLast) {
  a->notifierIs(fan);
  a->isRegisteredNotifieeIs(true);
  EXPECT_EQ(whoHears(), "abc");

  a->isRegisteredNotifieeIs(false);
  EXPECT_EQ(whoHears(), "bc");
  a->isRegisteredNotifieeIs(true);
  EXPECT_EQ(whoHears(), "bca");

  auto const other = make<Fan>(FanId(2));
  b->notifierIs(other);
  other->managedIs(true);
  // The leading b comes from the other fan, where b is registered now; this one tells c and a.
  EXPECT_EQ(whoHears(), "bca");
  b->notifierIs(fan);
  c = nullptr;
  other->managedIs(false);
  EXPECT_EQ(whoHears(), "ab");
}

TEST_F(Reactor, SwitchingOffRemembersWhetherItWasRegistered) {
  b->isRegisteredNotifieeIs(false);
  for (auto const& watcher : {a, a, b}) watcher->hasNotificationActiveIs(false);
  EXPECT_EQ(whoHears(), "c");
  EXPECT_EQ(a->zor_bitSet().value(), 0x80000u);
  // The switch is a flag and no counter, so one call undoes the two for a, which rejoins at the
  // end. b was unregistered before and stays so.
  for (auto const& watcher : {a, b}) watcher->hasNotificationActiveIs(true);
  EXPECT_EQ(whoHears(), "ca");
}

TEST_F(Reactor, ANotifierOfAnotherTypeCountsAsNone) {
  a->notifierIs(ps::slotDirFactory("psu"));
  b->notifierIs(c);
  EXPECT_EQ(a->notifier(), nullptr);
  EXPECT_EQ(b->notifier(), nullptr);
  EXPECT_EQ(whoHears(), "c");
  EXPECT_EQ(fan->references(), 2u);
}

TEST_F(Reactor, AWalkServesThoseItStartedWithUnlessTheirOwnerHasLetGo) {
  auto d = add('d');
  Ptr<Watcher> late;
  // b is gone before its turn, c is unregistered but still served by the walk under way, and l
  // waits for the next change. The walk must keep a alive until this handler returns, as the
  // function being run is a member of a.
  a->then = [&] {
    a = nullptr;
    b = nullptr;
    c->isRegisteredNotifieeIs(false);
    late = add('l');
  };
  EXPECT_EQ(whoHears(), "acd");
  EXPECT_EQ(whoHears(), "dl");
}

TEST_F(Reactor, TheOnlyOneMayReleaseItself) {
  b = c = nullptr;
  a->then = [&] {
    a = nullptr;
    log += '!';
  };
  EXPECT_EQ(whoHears(), "a!");
  EXPECT_EQ(whoHears(), "");
}

TEST_F(Reactor, AChangeMadeByAHandlerIsToldInsideTheFirst) {
  // a and b hear true, then b sets false and an inner walk tells a, b and c before c hears the
  // outer change. The second call in b finds the flag already false, which ends the nesting.
  b->then = [&] { fan->managedIs(false); };
  EXPECT_EQ(whoHears(), "ababcc");
  EXPECT_EQ(fan->modificationCount(), 2u);
}

TEST_F(Reactor, WhatAHandlerThrowsGoesToItsOwnReactor) {
  auto const failing = watch(fan);
  auto const d = add('d');
  failing->then = failInHandler;
  a->then = [] { throw std::runtime_error("nobody listens for this"); };
  EXPECT_EQ(whoHears(), "abcd");
  fan->zeroReferencesIs(false);
  EXPECT_THAT(failing->heard(), ElementsAre("managed", "exception 0x104", "zero", "exception 0x5"));
}

TEST_F(Reactor, WhatItsExceptionHandlerThrowsLeavesTheMutator) {
  auto const failing = watch(fan);
  auto const d = add('d');
  // Throws for the exception event too, so the error leaves managedIs() before d is told, with the
  // new value already stored.
  failing->then = [](auto const&) { throw std::runtime_error("again"); };
  EXPECT_THROW(fan->managedIs(true), std::runtime_error);
  EXPECT_EQ(log, "abc");
  EXPECT_TRUE(fan->managed());
  EXPECT_EQ(fan->modificationCount(), 1u);
  EXPECT_EQ(d->references(), 1u);
}

TEST(ReactorName, IsThatOfItsNotifier) {
  auto const dir = ps::fixedDirFactory("fixed");
  auto const recorder = watch(dir);
  EXPECT_EQ(recorder->name(), "fixed");
  recorder->notifierIs(nullptr);
  EXPECT_EQ(recorder->name(), "");
}

TEST(ReactorOfABase, HearsOnlyTheAttributesOfThatBase) {
  auto const fru = make<ps::PowerSupplyFru>(SlotId(1));
  auto const component = watch<Inventory::ComponentBase>(fru);
  auto const base = watch<Inventory::FruBase>(fru);
  // Built by hand because watch() takes a Ptr to the type it records, and fru is no
  // ps::PowerSupplyFixed. It hears the shared base attributes but not capacity, although both
  // types have one.
  auto const sibling = make<Recorder<ps::PowerSupplyFixed>>();
  sibling->notifierIs(fru);
  sibling->isRegisteredNotifieeIs(true);
  auto const own = watch(fru);

  fru->apiIs("v1");
  fru->validIs(true);
  fru->capacityIs(Units::Watts(1));
  fru->fanIs(FanId(1));
  EXPECT_THAT(component->heard(), ElementsAre("api"));
  EXPECT_THAT(base->heard(), ElementsAre("api", "valid"));
  EXPECT_THAT(sibling->heard(), ElementsAre("api", "valid"));
  EXPECT_EQ(sibling->notifier(), nullptr);
  EXPECT_THAT(own->heard(), ElementsAre("api", "valid", "capacity", "fan 1"));
}

TEST(ReactorOfAStreamAdapter, StandsBeforeAllOthersTheLatestFirst) {
  auto const dir = populatedSlotDir(1);
  auto const fru = dir->powerSupplySlot(SlotId(1))->fru();
  auto const before = watch(fru);
  Link first(options(Link::Role::owner));
  Link second(options(Link::Role::owner));
  auto const& reactors = fru->zorReactors();
  std::vector<Zor::Entity::NotifieeConst*> expected{before.get()};
  for (Link* link : {&first, &second}) {
    link->mount(dir);
    drain(*link);
    ASSERT_TRUE(reactors.head()->zorReactor()->isStreamAdapter());
    // Notes the adapter now at the head, so the final walk shows that the second went in front of
    // the first.
    expected.insert(expected.begin(), reactors.head());
  }
  auto const after = watch(fru);
  expected.push_back(after.get());

  std::vector<Zor::Entity::NotifieeConst*> order;
  for (auto* at = reactors.head(); at; at = reactors.next(at)) order.push_back(at);
  EXPECT_EQ(order, expected);
}

} // namespace
} // namespace test
