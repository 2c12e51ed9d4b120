// A new pair of links brings a mirror up to date in place.

#include "tests/attrlog/Mirrored.h"

namespace test {
namespace {

using testing::IsEmpty;

using MirrorReconnect = Mirrored;

// A change with a key ends in that key, so only metadata without a key is dropped.
Listener::Changes withoutMetadata(Listener::Changes changes) {
  std::erase_if(changes, [](auto const& change) { return change.ends_with("Metadata"); });
  return changes;
}

TEST_F(MirrorReconnect, TellsOfNothingThatIsUnchanged) {
  converge();
  listener.watchTree(slotsCopy);
  listener.watchTree(fixedCopy);
  reconnect();
  EXPECT_EQ(converge().fromMirror, 0u);
  EXPECT_THAT(withoutMetadata(listener.take()), IsEmpty());

  // The listener was emptied by take() above, so what is checked next comes from this unmount and
  // remount alone.
  links->owner.unmount(slots);
  links->owner.mount(slots);
  converge();
  EXPECT_THAT(withoutMetadata(listener.take()), IsEmpty());
}

TEST_F(MirrorReconnect, TellsOfExactlyWhatHappenedMeanwhile) {
  converge();
  listener.watchTree(slotsCopy);
  // Held, so that they are not dismantled before our ears.
  auto const gone = std::pair(slot(slotsCopy, 3), fru(slotsCopy, 1)->fan(ps::FanId(2)));
  // With no link in place, the changes below can reach the copy only through the resynchronisation
  // that follows reconnect().
  links.reset();
  slots->powerSupplySlotDel(SlotId(3));
  slots->powerSupplySlotIs(SlotId(4));
  slots->supportedPowerSuppliesDeq();
  slots->outOfDatePowerSuppliesIs(9, "changed");
  slot(slots, 1)->alternateDeviceBaseDel();
  slot(slots, 2)->presentIs(Zor::make<Inventory::Gpo>("another"));
  fru(slots, 1)->fanDel(ps::FanId(2));
  fru(slots, 1)->deviationDel("D2");
  fru(slots, 2)->inputCurrentSensor()->descriptionIs("changed");
  fan(slots, 2)->managedIs(false);

  reconnect();
  EXPECT_EQ(converge().fromMirror, 0u);
  // Ten changes give ten entries, in whatever order they arrive. Slot 4 counts once: it did not
  // exist when the listener began to watch, so its own attributes go unheard.
  EXPECT_THAT(withoutMetadata(listener.take()),
              testing::UnorderedElementsAre("powerSupplySlot 3", "powerSupplySlot 4",
                                            "supportedPowerSupplies 1", "outOfDatePowerSupplies 9",
                                            "alternateDeviceBase", "present", "fan 2",
                                            "deviation D2", "description", "managed"));
}

TEST_F(MirrorReconnect, SharesReferentsAsTheOwnerDoesNowWhateverTheirNames) {
  converge();
  auto const shared = slot(slots, 1)->powerOk();
  auto const device = slot(slots, 1)->deviceBase();
  for (bool const apart : {true, false}) {
    links.reset();
    slot(slots, 2)->powerOkIs(apart ? Zor::make<Inventory::Gpo>("powerOk") : shared);
    // The new device has the name and id of the one it replaces, so those cannot tell the mirror
    // that the holders no longer share. The second pass joins them again.
    fru(slots, 1)->deviceBaseIs(
        apart ? Zor::make<Inventory::Smbus::Device>(device->name(), device->deviceId()) : device);
    reconnect();
    converge();
  }
}

TEST_F(MirrorReconnect, RecoversFromACutAfterAnyRecord) {
  auto const stream = [](Ptr<ps::SlotDir> const& dir) {
    Link owner(options(Link::Role::owner));
    owner.mount(dir);
    return drain(owner);
  };
  // The link lives only for this call, so its destruction is the cut.
  auto const receive = [&](Bytes const& bytes) {
    Link mirror(options(Link::Role::mirror));
    mirror.mount(slotsCopy);
    mirror.receive(bytes);
  };
  // A copy that mirrors one link's owner refuses another's, so the fixture's links go before the
  // temporary ones mount slotsCopy.
  links.reset();
  auto const original = populatedSlotDir(1);
  auto const whole = stream(original);
  auto const other = populatedSlotDir(1);
  other->powerSupplySlotIs(SlotId(2));
  other->supportedPowerSuppliesDeq();
  other->outOfDatePowerSuppliesEnq(textOfSize(40'000));
  fru(other, 1)->fanDel(ps::FanId(1));
  fru(other, 1)->deviationDel("D1");

  receive(whole);
  Bytes start;
  for (auto const& record : decode(stream(other))) {
    // The prefix grows by one record a round: after r1, then r1 r2, then r1 r2 r3, each sent over
    // a new link to a copy that matches the original.
    start = std::move(start) + record.bytes();
    receive(start);
    receive(whole);
    // An assertion that stops the test, because the next round relies on the copy being restored.
    ASSERT_EQ(difference(dump(original), dump(slotsCopy)), "") << record;
  }
}

} // namespace
} // namespace test
