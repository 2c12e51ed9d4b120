/*
 * Takes children that an entity holds one at a time per attribute through creation, lookup,
 * replacement and removal, and checks what the owner counts and tells at each step. One template
 * drives the common cycle through member pointers; the later tests cover what it leaves out, such
 * as a description passed on to a sensor and handlers that change the owner in the middle of a
 * call. Since effect() reports what has happened since it was last asked, the order of calls and
 * expectations matters.
 */
#include "tests/model/Recorder.h"

namespace test {
namespace {

using Environment::Cooling::airflowBackToFront;
using Environment::Cooling::airflowFrontToBack;
using Hardware::SmbusDeviceId;
using Zor::make;

/// Takes an owned child through its life. Each of `others` differs from `args` in one argument that
/// identifies the child, and finding the child reads it `reads` times.
template <class T, class... Arg>
void check(Ptr<T> const& entity, Zor::AttributeId id, char const* name, auto get, auto is, auto del,
           auto makeNew, std::uint32_t reads, std::tuple<Arg...> args,
           std::vector<std::tuple<Arg...>> const& others) {
  SCOPED_TRACE(name);
  Probe owner(entity);
  // Unpacks a tuple behind the owner pointer, so that setters with different parameter lists fit
  // the same cycle.
  auto const call = [&](auto operation, auto const& arguments) {
    return std::apply(std::bind_front(operation, entity.get()), arguments);
  };
  auto const isOwned = [&](auto const& child) {
    return child->parent() == entity && child->parentAttrId() == id;
  };
  EXPECT_EQ(owner->attributeString(id), name);

  EXPECT_TRUE(isOwned(call(makeNew, args)));
  // The new child knows its parent but was not stored, so there is nothing to remove and nothing
  // to tell.
  EXPECT_EQ((*owner.*del)(), nullptr);
  EXPECT_EQ(owner.effect(), nothing);

  // Each round ends with the child removed, so the next one starts from an empty attribute.
  for (auto const& other : others) {
    auto const first = call(is, args);
    EXPECT_EQ(owner.effect(), change(name));
    EXPECT_TRUE(isOwned(first));
    EXPECT_EQ((*owner.*get)(), first);
    EXPECT_EQ(owner.effect(), oneRead);

    EXPECT_EQ(call(is, args), first);
    EXPECT_EQ(owner.effect(), found);
    EXPECT_EQ(first->readCount(), reads);

    auto const second = call(is, other);
    // Taking the old child out and putting the new one in count as two modifications but are told
    // as one event.
    EXPECT_EQ(owner.effect(), (Effect{2, 0, {name}}));
    // A failed match reads as much as a successful one, whichever argument differs: 4 and then 8
    // reads for physicalProperties.
    EXPECT_EQ(first->readCount(), 2 * reads);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_TRUE(isOwned(second));

    EXPECT_EQ((*owner.*del)(), second);
    EXPECT_EQ(owner.effect(), change(name));
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(second->references(), 1u);
  }
}

TEST(Child, OfAFan) {
  using T = ps::Fan;
  check(make<T>(ps::FanId(1)), 0x103, "physicalProperties", &T::physicalProperties,
        &T::physicalPropertiesIs, &T::physicalPropertiesDel, &T::newPhysicalProperties, 4,
        std::tuple("rotor", 9000, 1000, 2, airflowFrontToBack),
        {{"other", 9000, 1000, 2, airflowFrontToBack},
         {"rotor", 1, 1000, 2, airflowFrontToBack},
         {"rotor", 9000, 1, 2, airflowFrontToBack},
         {"rotor", 9000, 1000, 1, airflowFrontToBack},
         {"rotor", 9000, 1000, 2, airflowBackToFront}});

  auto const rotor =
      make<T>(ps::FanId(1))->physicalPropertiesIs("rotor", 9000, 1000, 2, airflowBackToFront);
  EXPECT_EQ(std::tuple(rotor->name(), rotor->maxRpm(), rotor->minRpm(),
                       rotor->tachPulsesPerRevolution(), rotor->airflowDirection()),
            std::tuple(Zor::Name("rotor"), 9000u, 1000u, 2u, airflowBackToFront));
}

TEST(Child, OfASlot) {
  using T = ps::Slot;
  auto const slot = make<T>(SlotId(1));
  std::tuple const device("pmbus", SmbusDeviceId(1));
  std::vector const others{std::tuple("spare", SmbusDeviceId(1)),
                           std::tuple("pmbus", SmbusDeviceId(2))};
  check(slot, 0x103, "deviceBase", &T::deviceBase, &T::deviceBaseIs, &T::deviceBaseDel,
        &T::newDeviceBase, 1, device, others);
  check(slot, 0x104, "alternateDeviceBase", &T::alternateDeviceBase, &T::alternateDeviceBaseIs,
        &T::alternateDeviceBaseDel, &T::newAlternateDeviceBase, 1, device, others);
  check(slot, 0x109, "fru", &T::fru, &T::fruIs, &T::fruDel, &T::newFru, 1, std::tuple(SlotId(1)),
        {{SlotId(2)}});
}

TEST(Child, OfASupply) {
  using T = ps::PowerSupplyFru;
  auto const fru = make<T>(SlotId(1));
  // The second argument is the description. It does not identify the sensor, so the other tuple
  // differs in the name.
  check(fru, 0x205, "inputVoltageSensor", &T::inputVoltageSensor, &T::inputVoltageSensorIs,
        &T::inputVoltageSensorDel, &T::newInputVoltageSensor, 0, std::tuple("a", ""), {{"b", ""}});
  check(fru, 0x206, "inputCurrentSensor", &T::inputCurrentSensor, &T::inputCurrentSensorIs,
        &T::inputCurrentSensorDel, &T::newInputCurrentSensor, 0, std::tuple("a", ""), {{"b", ""}});
}

TEST(Child, AnInputSensorReceivesTheDescriptionEvenAsItIsReplaced) {
  Probe fru(make<ps::PowerSupplyFru>(SlotId(1)));
  Probe old(fru->inputVoltageSensorIs("vin", "first"));
  fru.effect();

  EXPECT_EQ(fru->inputVoltageSensorIs("vin", "second"), old.entity);
  EXPECT_EQ(fru.effect(), found);
  EXPECT_EQ(old.effect(), change("description"));

  // The name does not match, yet the old sensor is given the description before it is replaced.
  EXPECT_EQ(fru->inputVoltageSensorIs("other", "third")->description(), "third");
  EXPECT_EQ(old->description(), "third");
}

TEST(Child, AComponentIsKeptByNameAndReceivesTheDirectory) {
  auto const parts = make<Zor::Dir>("parts");
  Probe supply(make<ps::PowerSupplyFixed>(SlotId(1)));
  auto const component = supply->componentIs("insides", nullptr);
  EXPECT_EQ(supply.effect(), change("component"));
  EXPECT_EQ(component->parentAttrId(), 0x184);

  // The directory is no part of the match: the same component is found and takes the new one.
  EXPECT_EQ(supply->componentIs("insides", parts.get()), component);
  EXPECT_EQ(supply.effect(), found);
  EXPECT_EQ(component->dir(), parts);

  auto const other = supply->componentIs("other", parts.get());
  EXPECT_EQ(component->parent(), nullptr);
  EXPECT_EQ(supply->componentDel(), other);
  // Replacing gives two modifications and one event, removing one of each, which makes 3 and 2.
  EXPECT_EQ(supply.effect(), (Effect{3, 0, {"component", "component"}}));
}

TEST(Child, TheOneMadeIsReturnedAlthoughAHandlerRemovesIt) {
  Probe slot(make<ps::Slot>(SlotId(1)));
  // The removal calls this handler again, but by then there is no child left, and removing nothing
  // tells nothing, so the recursion ends.
  slot.recorder->then = [&](auto const&) { slot->fruDel(); };
  auto const fru = slot->fruIs(SlotId(4));
  ASSERT_TRUE(fru);
  EXPECT_EQ(fru->slotId(), SlotId(4));
  EXPECT_EQ(fru->parent(), nullptr);
  EXPECT_EQ(slot->fru(), nullptr);
}

TEST(Child, OneThatAHandlerSlipsInDuringAReplacementLosesItsParent) {
  auto const fru = make<ps::PowerSupplyFru>(SlotId(1));
  Probe old(fru->inputCurrentSensorIs("old", ""));
  Ptr<ps::InputCurrentSensor> slipped;
  // Runs when the outer call has given the old sensor its description but has not yet stored the
  // new one. The slipped sensor thus takes the place of the old one and is then itself replaced,
  // so both must lose their parent.
  old.recorder->then = [&](auto const&) { slipped = fru->inputCurrentSensorIs("slipped", "new"); };
  auto const made = fru->inputCurrentSensorIs("made", "new");
  EXPECT_EQ(fru->inputCurrentSensor(), made);
  EXPECT_EQ(slipped->parent(), nullptr);
  EXPECT_EQ(old->parent(), nullptr);
}

} // namespace
} // namespace test
