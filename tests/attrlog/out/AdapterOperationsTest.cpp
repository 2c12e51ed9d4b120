// What a host that drives adapters itself can call.

#include "Zor/attrlog/NboAttrLogFlow.h"
#include "tests/attrlog/out/OwnerFixture.h"

namespace test::out {
namespace {

using namespace Zor::NboAttrLog;
using Entry = Zor::MsgChannel::Constrainer::ZorEntry;
using FanReactor = ps::Fan::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_;
using FruFlowOut = ps::PowerSupplyFru::ZorNboAttrLogSa::FlowOut;

// An adapter made without weakReference adds a reference to its entity, so tests that compare
// reference counts or expect an entity to go need it in the flags.
constexpr unsigned int usualFlags = Flag::writeEnable | Flag::weakReference;

// Works the adapters of a mounted tree by hand and compares the records that reach the output with
// exact expectations. The fixture mounts the tree on its own link only, so the second link starts
// without adapters and a test can make one there to see two outputs side by side. Setup records
// are already read when a test starts; a test that causes others on the way calls sent() to
// discard them before the step it checks.
class AdapterOperations : public OwnerFixture {
protected:
  // Makes a flow out for the power supply unit that owes the attributes from start onwards. The
  // cast gives access to the dirty records kept for single attributes and keys.
  Ptr<FruFlowOut> fruFlowOut(Zor::AttributeId start) {
    return Zor::dynamicCast<FruFlowOut>(adapter(fru)->flowOutIs(output(), {}, false, start));
  }
  // Takes the head of the fan's reactor list, which is the adapter's reactor as long as no other
  // was put before it. The cast gives null for a reactor of another class.
  Ptr<FanReactor> fansReactor() { return dynamic_cast<FanReactor*>(fan->zorReactors().head()); }

  // Must be declared before secondOutput, which is initialised from it.
  Link second{options(Link::Role::owner)};
  Ptr<Out> const secondOutput = second.demuxer().out();
};

TEST_F(AdapterOperations, AnEntityHasOneAdapterOnEachOutput) {
  auto const first = adapter(fan);
  EXPECT_EQ(fan->zorNboAttrLogSa(secondOutput), nullptr);
  Ptr<Zor::Entity::ZorNboAttrLogSa> const other =
      fan->zorNboAttrLogSaIs(usualFlags, 1, secondOutput, nullptr);
  EXPECT_NE(other->entityId(), first->entityId());
  // The const overload only looks up, so it has to find the adapter that the call above made.
  EXPECT_EQ(std::as_const(*fan).zorNboAttrLogSa(secondOutput), other);
  EXPECT_EQ(first->notifier(), fan);
  EXPECT_EQ(first->zorNotifierEntity(), fan.get());

  // Asking again on the same output gives back the existing adapter but sets its flags anew: only
  // alwaysDefer is passed, and writeEnable and streaming are set beside it.
  EXPECT_EQ(fan->zorNboAttrLogSaIs(Flag::alwaysDefer, 1, output(), nullptr).get(), first.get());
  EXPECT_EQ(first->zor_bitSet().value(), Flag::alwaysDefer | Flag::writeEnable | Flag::streaming);
  EXPECT_THAT([&] { fan->zorNboAttrLogSaIs(usualFlags, 1, nullptr, nullptr); },
              ThrowsMessage<Zor::RangeException>("null ValidPtr"));

  // The demuxer forgets the adapter at once, but other still holds it, and so the fan keeps two
  // reactors. Without such a holder the reactor leaves the list too, as in
  // AReactorThatOutlivesItsAdapterDoesNothing.
  EXPECT_EQ(fan->zorNboAttrLogSaDel(secondOutput), other);
  EXPECT_EQ(second.demuxer().reactor().size(), 0u);
  EXPECT_EQ(fan->zorReactors().count(), 2u) << "its reactor stays while the adapter is held";
}

TEST_F(AdapterOperations, AnAdapterOfAnotherClassIsReplaced) {
  auto const sensor = Zor::make<ps::TempSensor>(Hardware::SensorId(1));
  // Puts an adapter of Inventory::TempSensor on the output first, so that the request below finds
  // one that is not of the sensor's own class. One entry in the demuxer and one reactor on the
  // sensor then show that the earlier adapter left nothing behind.
  Zor::make<Inventory::TempSensor::ZorNboAttrLogSa>(usualFlags, sensor, 1, secondOutput, nullptr)
      ->doAssignEntityId();

  auto const own = sensor->zorNboAttrLogSaIs(usualFlags, 1, secondOutput, nullptr);
  EXPECT_TRUE(dynamic_cast<ps::TempSensor::ZorNboAttrLogSa*>(own.get()));
  EXPECT_EQ(second.demuxer().reactor().size(), 1u);
  EXPECT_EQ(sensor->zorReactors().count(), 1u);
}

TEST_F(AdapterOperations, OnlyAnAdapterWithoutTheWeakFlagHoldsItsEntity) {
  auto const references = fan->references();
  fan->zorNboAttrLogSaIs(usualFlags, 1, secondOutput, nullptr);
  EXPECT_EQ(fan->references(), references);
  // The adapter has to go first, since a second request on the same output would return it instead
  // of making one with the other flags.
  fan->zorNboAttrLogSaDel(secondOutput);
  fan->zorNboAttrLogSaIs(Flag::writeEnable, 1, secondOutput, nullptr);
  EXPECT_EQ(fan->references(), references + 1);
}

TEST_F(AdapterOperations, TheAdapterForAMessageChannelIsAnotherOneWithTheSameEntry) {
  auto const entry = Zor::make<Entry>();
  auto const given = adapter(fan);
  auto const other = fan->zorNboAttrLogSaIs(usualFlags, 1, secondOutput, entry.get());
  given->msgChannelIs(entry.get());
  output()->reverseLog()->isMsgChannelIs(true);
  // The channel entry matches and the output is marked, but this is the given adapter itself,
  // which is no answer. The other adapter shares the entry, but its output is not marked as a
  // message channel yet.
  EXPECT_EQ(fan->zorNboAttrLogSaForMsgChannel(given), nullptr);

  secondOutput->reverseLog()->isMsgChannelIs(true);
  EXPECT_EQ(fan->zorNboAttrLogSaForMsgChannel(given).get(), other.get());
  // Without an entry of its own, the given adapter has nothing to match the other one by.
  given->msgChannelIs(nullptr);
  EXPECT_EQ(fan->zorNboAttrLogSaForMsgChannel(given), nullptr);
}

TEST_F(AdapterOperations, ThePeerHearsOfAChangeBeforeWhatAnOlderReactorMakesOfIt) {
  struct Follower : ps::PowerSupplyFru::Notifiee {
    // Changes a second attribute while the first change is still being notified, so the nested
    // change could overtake the outer one.
    void onSerialNum() override { notifier()->validIs(true); }
  };
  auto const unit = Zor::make<ps::PowerSupplyFru>(SlotId(2));
  auto const follower = Zor::make<Follower>();
  follower->notifierIs(unit);
  // Registered before the mount, the follower is older than the adapter's reactor and hears of the
  // serial number first. The peer must still get 0x107 before 0x187.
  follower->isRegisteredNotifieeIs(true);
  link.mount(unit);
  sent();

  unit->serialNumIs("SN");
  EXPECT_THAT(sent(), ElementsAre(update(unit, 0x107, str("SN")), boolUpdate(unit, 0x187, true)));
}

TEST_F(AdapterOperations, TheAdapterAndItsReactorAreSwitchedAsOne) {
  auto const sa = adapter(fan);
  auto const reactor = fansReactor();
  EXPECT_EQ(reactor->zorReactorAdapter(), sa);
  // The adapter is not registered with the fan itself; its reactor is what listens.
  EXPECT_FALSE(sa->isRegisteredNotifiee());

  // Switching off the reactor switches off the adapter, so the change to managed that follows goes
  // unheard.
  reactor->hasNotificationActiveIs(false);
  EXPECT_FALSE(sa->hasNotificationActive());
  fan->managedIs(true);
  // Switched on again, it owes what it did not hear, and hears what comes after.
  sa->hasNotificationActiveIs(true);
  fan->offOnPowerLossIs(true);
  EXPECT_THAT(sent(), testing::AllOf(testing::Contains(boolUpdate(fan, 0x104, true)),
                                     testing::Contains(boolUpdate(fan, 0x105, true))));

  sa->zorDoZombieReactors(true);
  EXPECT_TRUE(sa->zorMarkedForDeletion() && reactor->zorMarkedForDeletion());
  EXPECT_EQ(fan->zorReactors().count(), 0u);
  // Taking the mark back makes the reactor active again, but the adapter's own notification stays
  // off.
  sa->zorDoZombieReactors(false);
  EXPECT_TRUE(reactor->hasNotificationActive());
  EXPECT_FALSE(sa->hasNotificationActive());
}

TEST_F(AdapterOperations, AReactorThatOutlivesItsAdapterDoesNothing) {
  // This pointer keeps the reactor alive after its adapter is gone, so its handlers can still be
  // called directly. They must cope with a null adapter and write nothing.
  auto const reactor = fansReactor();
  fan->zorNboAttrLogSaDel(output());
  sent();

  EXPECT_EQ(reactor->zorReactorAdapter(), nullptr);
  EXPECT_EQ(fan->zorReactors().count(), 0u);
  reactor->onManaged();
  reactor->onNotificationException(0x104);
  EXPECT_TRUE(link.idle());
}

TEST_F(AdapterOperations, DoNotificationRunsTheWriterOfAnId) {
  unsigned int index = 3;
  Zor::String8 key = "D1";
  // The second argument points to the key in the type the attribute uses: an unsigned index for
  // the queue, a String8 for 0x183, and null for a single value.
  adapter(dir)->doNotification(-0x104, &index);
  // The id is positive, but the unit has nothing under D1, so the writer sends a removal, -0x183,
  // with that key.
  adapter(fru)->doNotification(0x183, &key);
  adapter(fru)->doNotification(0x187, nullptr);
  // Ids that the fan has no writer for are passed over. This includes -0x104: managed is a single
  // value, so there is no removal of it.
  for (int ignored : {0x102, -0x103, -0x104, 0x106, 0}) {
    adapter(fan)->doNotification(ignored, nullptr);
  }
  EXPECT_THAT(sent(), ElementsAre(update(dir, -0x104, u32(3)), update(fru, -0x183, str("D1")),
                                  boolUpdate(fru, 0x187, false)));
}

TEST_F(AdapterOperations, InstantiatingWritesTheChildrenWithoutMarkers) {
  adapter(fru)->zorInstantiateSerialize();
  // A removal without any key. The unit has no component, for example, and so 0x184 is written
  // this way, while its one fan is announced with key 1.
  auto const removal = [&](int attr) { return Record{id(fru), -attr, {}, 0}; };
  EXPECT_THAT(written(), ElementsAre(removal(0x184), removal(0x205), removal(0x206),
                                     announcement(fru, 0x209, u8(1), fan)));
}

TEST_F(AdapterOperations, AChildsAdapterIsMadeOnTheParentsOutputAndRemovedWithItsDescendants) {
  auto const parent = adapter(slot);
  // Taken now because the ids are looked up through the link, where neither entity will be mounted
  // after the removal.
  auto const fruId = id(fru);
  auto const fanId = id(fan);
  EXPECT_EQ(parent->deviceBaseNboAttrLogAdapterDel(nullptr), nullptr);
  EXPECT_EQ(parent->fruNboAttrLogAdapter(fru), nullptr);
  // The removed adapter is handed back already detached from its output. A second removal finds
  // nothing and gives null.
  EXPECT_EQ(parent->fruNboAttrLogAdapterDel(fru)->nboAttrLogOut(), nullptr);
  EXPECT_EQ(parent->fruNboAttrLogAdapterDel(fru), nullptr);
  EXPECT_EQ(fan->zorReactors().count(), 0u);
  EXPECT_THAT(sent(),
              testing::UnorderedElementsAre(release(fruId, withdrawn), release(fanId, withdrawn)));

  auto const entry = Zor::make<Entry>();
  // The output passed here is not where the child goes: the new adapter is found on the parent's
  // output. The channel entry is taken over and reaches the fan's adapter further down as well.
  auto const child = parent->fruNboAttrLogAdapterIs(usualFlags, fru, 1, secondOutput, entry.get());
  EXPECT_EQ(child, adapter(fru));
  EXPECT_THAT(written(), ElementsAre(announcement(slot, 0x109, u32(1), fru)));
  sent();
  EXPECT_EQ(adapter(fan)->msgChannel(), entry.get());
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(AdapterOperations, AChildGetsItsParentsFlagsExceptThoseThatAreTheParentsOwn) {
  // Sets the bits 0x400, 0x800 and 0x1000 on the parent. A fan added in the usual way gets none of
  // them; one announced through childAttrLogIs gets 0x800 and 0x1000, together 0x1800, but not
  // 0x400.
  flagIs(fru, 0x1c00, true);
  auto const flagsOf = [&](EntityPtr const& child) {
    return adapter(child)->zor_bitSet().value() & ~Flag::streaming;
  };
  EXPECT_EQ(flagsOf(fru->fanIs(ps::FanId(2))), usualFlags | Flag::readOnlyRemote);

  fru->fwkType()->childAttrLogIs(fan->parentAttr(), fan, output());
  EXPECT_EQ(flagsOf(fan), usualFlags | Flag::readOnlyRemote | 0x1800);
}

// The inbound flag, the resync mark and the mute flag describe what the parent is doing at that
// moment, not what the child is. A child that kept one, or that was made with the inbound flag on a
// link that is resynchronising, would drop its own changes for good.
TEST_F(AdapterOperations, AChildAnnouncedByNameTakesNoneOfItsParentsPassingState) {
  link.demuxer().stateIs(Zor::NboAttrLog::Demuxer::synchronising);
  for (auto const flag : {Flag::inbound, Flag::resyncMark, Flag::mute}) {
    for (bool const known : {true, false}) {
      SCOPED_TRACE(testing::Message() << "flag " << flag << (known ? ", known" : ", new"));
      // Without its adapter the fan has to be given a new one by the announcement; otherwise the
      // existing one is announced again. Both paths must leave the same flags.
      if (!known) adapter(fru)->fanNboAttrLogAdapterDel(fan);
      sent();
      {
        // The inner block limits the parent's flag to the announcement, so that the changes below
        // show what the child itself has kept.
        Zor::StreamAdapter::FlagScope const state(adapter(fru), flag, true);
        fru->fwkType()->childAttrLogIs(fan->parentAttr(), fan, output());
      }
      sent();
      EXPECT_EQ(adapter(fan)->zor_bitSet().value() & ~Flag::streaming,
                usualFlags | Flag::readOnlyRemote);
      // Flipping the value makes a real change on each pass. A child that had kept one of the
      // flags would not send it, and the mirror would differ.
      fan->managedIs(!fan->managed());
      fan->physicalPropertiesIs(Zor::format("rotor %u", flag + known), 9000, 900, 2,
                                Environment::Cooling::airflowBackToFront);
      sent();
      EXPECT_EQ(mirrorsDifference(), "");
    }
  }
}

TEST_F(AdapterOperations, ATypeAnnouncesAChildByTheNameOfItsAttribute) {
  auto const device = slot->alternateDeviceBaseIs("d", Hardware::SmbusDeviceId(1));
  auto const component = fru->componentIs("c", nullptr);
  sent();

  slot->fwkType()->childAttrLogIs(device->parentAttr(), device, output());
  fru->fwkType()->childAttrLogIs(component->parentAttr(), component, output());
  // The arguments that made the child come before its id: the name and a one-byte device id for
  // the device, the name and a zero of eight bytes for the component's null argument.
  EXPECT_THAT(written(), ElementsAre(announcement(slot, 0x104, str("d") + u8(1), device),
                                     announcement(fru, 0x184, str("c") + u64(0), component)));
}

TEST_F(AdapterOperations, ATypeRefusesToAnnounceWhatItsParentCannot) {
  auto const device = slot->alternateDeviceBaseIs("d", Hardware::SmbusDeviceId(1));
  auto const* type = slot->fwkType();
  auto const attr = device->parentAttr();
  // Has the same name and id as the device above but was not made through a slot, so it has no
  // parent.
  auto const loose = Zor::make<Inventory::Smbus::Device>("d", Hardware::SmbusDeviceId(1));
  sent();

  struct Case {
    char const* what;
    Ptr<Zor::ZorAttr const> attr;
    EntityPtr child;
    Ptr<Out> out;
  };
  // Each row spoils one part of a call that would otherwise be valid. All of them must be refused
  // before anything is written, which the idle links show at the end.
  Case const cases[] = {
      {"no attribute", nullptr, device, output()},
      {"an attribute without children", type->attr("minPower"), device, output()},
      {"another attribute's child", type->attr("deviceBase"), device, output()},
      {"no child", attr, nullptr, output()},
      {"a child of another class", attr, fru, output()},
      {"no parent", attr, loose, output()},
      {"no output", attr, device, nullptr},
      {"a parent that is not mounted", attr, device, secondOutput},
  };
  for (auto const& test : cases) {
    EXPECT_THROW(type->childAttrLogIs(test.attr, test.child, test.out), Zor::InternalException)
        << test.what;
  }
  EXPECT_TRUE(link.idle() && second.idle());
}

TEST_F(AdapterOperations, ANewFlowOutOwesEverythingFromItsStart) {
  auto const flow = fruFlowOut(0x204);
  EXPECT_FALSE(flow->isDirty(0x102) || flow->isDirty(0x183) || flow->isDirty(0x203));
  for (int attr = 0x204; attr <= 0x20c; ++attr) EXPECT_TRUE(flow->isDirty(attr)) << attr;
  EXPECT_TRUE(fruFlowOut(0)->isDirty(0x102));
  // A start above the last attribute owes nothing, and neither does a negative one: -1 is not
  // taken as a start before the first attribute.
  EXPECT_FALSE(fruFlowOut(0x7fffffff)->hasDirtyAttributes());
  EXPECT_FALSE(fruFlowOut(-1)->hasDirtyAttributes());
}

TEST_F(AdapterOperations, ADirtyMapHasOneRecordForEachKey) {
  auto const flow = fruFlowOut(FlowOut::startBeyondAll);
  flow->zorIsOutputVoltageSensorDirtyIs("rail", false);
  // The key is put together at run time, so the record made above has to be found by its text.
  // That record changes from false to true; no second one is added.
  flow->zorIsOutputVoltageSensorDirtyIs(Zor::format("ra%s", "il"), true);
  EXPECT_TRUE(flow->hasDirtyAttributes());
  // Each attribute has a map of its own, and the result tells whether there was a record to
  // remove.
  EXPECT_FALSE(flow->zorIsOutputCurrentSensorDirtyDel("rail"));
  EXPECT_TRUE(flow->zorIsOutputVoltageSensorDirtyDel("rail"));
  EXPECT_FALSE(flow->zorIsOutputVoltageSensorDirtyDel("rail"));
  EXPECT_FALSE(flow->hasDirtyAttributes());
}

TEST_F(AdapterOperations, ATurnSendsTheAbortsAndThenWhatIsOwedFromItsStart) {
  auto const sa = adapter(dir);
  link.demuxer().createFlowOut(sa, {}, false, FlowOut::startBeyondAll);
  auto const flow = sa->flowOut();
  // Owes the walk of the slots, 0x102. The line below adds the update of 0x108, and two aborts
  // complete what this flow out has to send.
  flow->zorDirtyBitSet0().zorPowerSupplySlotHasSyncedIs(false);
  flow->zorDirtyBitSet0().zorIsGenerationIdMarkerDirtyIs(true);
  flow->pendingAbortIs(0x104, true);
  flow->pendingAbortIs(0x106, true);

  // Both aborts lie below the start of 0x109 and are sent all the same, while 0x102 and 0x108 are
  // left alone. Zero means that the turn reached its end.
  EXPECT_EQ(sa->handleAttrFlowOut(0x109), 0);
  EXPECT_THAT(written(), ElementsAre(marker(dir, 0x104, abort), marker(dir, 0x106, abort)));
  EXPECT_EQ(sa->handleAttrFlowOut(0x103), 0);
  EXPECT_THAT(written(), ElementsAre(update(dir, 0x108, u32(0))));
  stall();
  // With no room left the turn returns the attribute to go on from, and the flag that marks a turn
  // in progress is cleared although the work is unfinished.
  EXPECT_EQ(sa->handleAttrFlowOut(0), 0x102);
  EXPECT_FALSE(sa->zor_bitSet().has(Flag::handlingScheduledFlowOut));

  EXPECT_FALSE(sa->zorHandlePowerSupplySlotSerializeColl()) << "outside its turn";
  EXPECT_THAT(written(), IsEmpty());
  EXPECT_THAT(about(dir, sent()),
              ElementsAre(marker(dir, 0x102, begin), announcement(dir, 0x102, u32(1), slot),
                          marker(dir, 0x102, end)));
}

// A turn that finds no room for itself writes nothing, not even its first attribute: a walk begun
// there would have its members deferred, and its end marker would have the peer remove them.
TEST_F(AdapterOperations, ATurnWithoutRoomStandsAtItsFirstAttribute) {
  auto const sa = adapter(fan);
  link.demuxer().createFlowOut(sa, {}, false, FlowOut::startBeyondAll);
  sa->flowOut()->dirtyIs(0x104, true);
  sa->flowOut()->dirtyIs(0x105, true);
  // The attribute is owed already, so the change writes nothing by itself, and the later turn
  // sends the new value once.
  fan->offOnPowerLossIs(true);
  // Exactly sufficientRoom is not enough for a turn, which needs more than that.
  stall(sufficientRoom);
  ASSERT_FALSE(sa->continueFlowOut());

  // The returned attribute is stored as the place to resume. Were it 0 or 0x105, the update of
  // 0x104 would be lost.
  sa->flowOut()->attrIdIs(sa->handleAttrFlowOut(0x104));
  EXPECT_EQ(sa->flowOut()->attrId(), 0x104);
  EXPECT_THAT(written(), IsEmpty());
  EXPECT_THAT(about(fan, sent()),
              ElementsAre(boolUpdate(fan, 0x104, false), boolUpdate(fan, 0x105, true)));
}

using FlowOutSlotDeathTest = AdapterOperations;

// A flow out has one slot each for a bookmark, a value and a value's key, and each must be emptied
// before it is filled again.
TEST_F(FlowOutSlotDeathTest, FillingAnOccupiedSlotStopsTheProcess) {
  Ptr<FlowOut> const flow = fruFlowOut(0);
  Zor::String8::IteratorConst const text("text");
  zorFlowOutBookmarkEnq(flow, Zor::Name("key"));
  zorFlowOutValueEnq(flow, text);
  zorFlowOutValueKeyEnq(flow, 7u);

  // The statement runs in a child process, so the slots in this one stay as they were filled
  // above. Taking the bookmark therefore gives key once and then an empty name.
  EXPECT_DEATH(zorFlowOutBookmarkEnq(flow, Zor::Name("key")), "!rsc->bookmark\\(\\)");
  EXPECT_DEATH(zorFlowOutValueEnq(flow, text), "!rsc->valueIter\\(\\)");
  EXPECT_DEATH(zorFlowOutValueKeyEnq(flow, 7u), "!rsc->valueIterKey\\(\\)");
  EXPECT_EQ(zorFlowOutBookmarkDeq<Zor::Name>(flow), "key");
  EXPECT_EQ(zorFlowOutBookmarkDeq<Zor::Name>(flow), "");
}

} // namespace
} // namespace test::out
