// When a writer writes, defers or keeps quiet.

#include "tests/attrlog/out/OwnerFixture.h"

namespace test::out {
namespace {

// The tests fill the output or set flags on adapters, make changes, and then tell apart what went
// out at once, what is owed and what is dropped.
class WriteOrDefer : public OwnerFixture {
protected:
  /// Changes an attribute of each kind in the directory, the slot and the supply.
  void changeEveryKind() {
    dir->supportedPowerSuppliesEnq("PWR");
    dir->powerSupplySlotIs(SlotId(2));
    slot->deviceBaseIs("d", Hardware::SmbusDeviceId(1));
    slot->presentIs(Zor::make<Inventory::Gpo>("line"));
    slot->invertFanDirectionIs(true);
    fru->serialNumIs("SN");
    fru->deviationIs("D1", true);
  }
  void flagsAre(unsigned int flags, bool on) {
    // These are the three entities that changeEveryKind() touches; flags may combine several bits.
    for (auto const& entity : std::vector<EntityPtr>{dir, slot, fru}) flagIs(entity, flags, on);
  }
  bool has(EntityPtr const& entity, Flag flag) { return adapter(entity)->zor_bitSet().has(flag); }
};

TEST_F(WriteOrDefer, TheLastSufficientByteDecides) {
  // The room left is just enough for a writer to go ahead. The first record uses some of it, so
  // the second change finds too little and is deferred.
  stall(sufficientRoom);
  fan->managedIs(true);
  fan->offOnPowerLossIs(true);

  EXPECT_THAT(written(), ElementsAre(boolUpdate(fan, 0x104, true)));
  EXPECT_FALSE(has(fan, Flag::streaming));
  EXPECT_FALSE(link.idle());
  // A new flow-out owes only what was deferred, and its first turn starts at the first id.
  EXPECT_TRUE(adapter(fan)->flowOut()->isDirty(0x105));
  EXPECT_FALSE(adapter(fan)->flowOut()->isDirty(0x104));
  EXPECT_EQ(adapter(fan)->flowOut()->attrId(), 0);

  EXPECT_THAT(sent(), ElementsAre(boolUpdate(fan, 0x105, true)));
  // Once everything owed has gone out, the adapter drops its flow-out and writes directly again.
  EXPECT_TRUE(has(fan, Flag::streaming));
  EXPECT_EQ(adapter(fan)->flowOut(), nullptr);
  EXPECT_TRUE(link.idle());
}

TEST_F(WriteOrDefer, AnEntityThatOwesSomethingDefersTheRestAndLosesNothingBelowIt) {
  stall();
  slot->midplaneSlotIdIs(SlotId(2));
  // Taking the output makes room again, yet the slot still owes its first change. Its next change
  // must therefore wait as well, while the fan below it, which owes nothing, writes at once.
  written();
  slot->minPowerIs(Units::Watts(1));
  fan->managedIs(true);

  EXPECT_THAT(written(), ElementsAre(boolUpdate(fan, 0x104, true)));
  // What an entity owes goes out in the order of the ids, whatever the order of the changes.
  EXPECT_THAT(sent(), ElementsAre(update(slot, 0x108, f64(1)), update(slot, 0x10c, u32(2))));
}

TEST_F(WriteOrDefer, AStalledLinkKeepsOneFlowOutForEachEntityAndSendsTheLastValues) {
  // The count ends on an odd number, so the last values are true, 20001 watts and the text 20001.
  // A deferred attribute is only marked, and its value is read when its turn comes, so the many
  // values between are never sent.
  for (unsigned int n = 1; n <= 20001; ++n) {
    fan->managedIs(n % 2);
    fru->capacityIs(Units::Watts(n));
    fru->serialNumIs(Zor::format("%u", n));
  }
  EXPECT_LE(link.output().size(), Link::minOutputCapacity);
  // One flow-out for the fan and one for the supply, however many changes they owe.
  EXPECT_EQ(flowOuts(), 2u);

  written();
  // The order between the two entities is left open.
  EXPECT_THAT(sent(), testing::UnorderedElementsAre(boolUpdate(fan, 0x104, true),
                                                    update(fru, 0x203, f64(20001)),
                                                    update(fru, 0x107, str("20001"))));
}

TEST_F(WriteOrDefer, EveryKindIsDeferredOnAFullOutput) {
  stall();
  changeEveryKind();
  EXPECT_THAT(written(), IsEmpty());
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(WriteOrDefer, AlwaysDeferWritesOnlyInATurnAndPassesToChildren) {
  flagsAre(Flag::alwaysDefer, true);
  changeEveryKind();
  EXPECT_THAT(written(), IsEmpty());
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
  // This slot was created after the flag was set, so it must have taken the flag from its parent's
  // adapter.
  EXPECT_TRUE(has(dir->powerSupplySlot(SlotId(2)), Flag::alwaysDefer));

  // For as long as this object lives, the slot's adapter counts as being in its turn, and so it
  // writes directly despite the flag.
  Zor::Entity::ZorNboAttrLogSa::HandlingScheduledFlowOutAnchor const turn(adapter(slot), true);
  slot->slotCoolingIndependentIs(true);
  EXPECT_THAT(written(), ElementsAre(boolUpdate(slot, 0x10b, true)));
}

struct Silencer {
  char const* name;
  Flag flag;
  // False for writeEnable, which silences by being cleared; the other three silence by being set.
  bool on;
  /// What the writers of queues and the walks answer.
  bool finished;
};
class Silenced : public WriteOrDefer, public testing::WithParamInterface<Silencer> {};

TEST_P(Silenced, NothingIsWrittenOrOwed) {
  flagsAre(GetParam().flag, GetParam().on);
  changeEveryKind();
  // The walks and the queue writer are called directly as well, since a silenced adapter gets no
  // turn that would run them. Mute answers false, the others answer true as though the work were
  // done.
  EXPECT_EQ(adapter(dir)->zorHandlePowerSupplySlotSerializeColl(), GetParam().finished);
  EXPECT_EQ(adapter(dir)->zorHandleSupportedPowerSuppliesSerializeColl(), GetParam().finished);
  EXPECT_EQ(adapter(dir)->zorHandleSupportedPowerSuppliesSerializeSing(0, "PWR", false),
            GetParam().finished);
  // Idle means that nothing waits in the output and that nothing is owed either, so these changes
  // are dropped, not postponed.
  EXPECT_TRUE(link.idle());
}

// The last argument names each test after its flag; googletest wants such names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flags, Silenced,
                         testing::Values(Silencer{"mute", Flag::mute, true, false},
                                         Silencer{"writeHold", Flag::writeHold, true, true},
                                         Silencer{"resyncMark", Flag::resyncMark, true, true},
                                         Silencer{"writeEnable", Flag::writeEnable, false, true}),
                         [](auto const& info) { return info.param.name; });

TEST_F(WriteOrDefer, TheInboundFlagSwallowsOneChangeUnlessTheAdapterIsMute) {
  flagIs(fan, Flag::inbound | Flag::mute, true);
  fan->managedIs(true);
  // A mute adapter returns before it looks at the inbound flag, so the flag survives this change
  // and swallows the next one instead.
  EXPECT_TRUE(has(fan, Flag::inbound));

  flagIs(fan, Flag::mute, false);
  fan->managedIs(false);
  fan->offOnPowerLossIs(true);
  EXPECT_THAT(sent(), ElementsAre(boolUpdate(fan, 0x105, true)));
}

TEST_F(WriteOrDefer, WhatWasOwedBeforeAHoldIsSentAfterIt) {
  stall();
  changeEveryKind();
  // The hold comes after the changes. What was owed by then is kept, unlike a change made during a
  // hold, which leaves nothing owed.
  flagsAre(Flag::writeHold, true);
  EXPECT_THAT(sent(), IsEmpty());
  EXPECT_FALSE(link.idle());

  flagsAre(Flag::writeHold, false);
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(WriteOrDefer, AReferentThatCannotBeNamedYetBlocksTheFlowOutAtItsAttribute) {
  // The held slot cannot announce its new device, so the device has no id that the supply could
  // refer to.
  flagIs(slot, Flag::writeHold, true);
  auto const device = slot->deviceBaseIs("d", Hardware::SmbusDeviceId(1));
  fru->deviceBaseIs(device);
  fru->deviceAddrOffsetIs(Hardware::SmbusDeviceId(2));

  EXPECT_THAT(sent(), IsEmpty());
  EXPECT_TRUE(adapter(fru)->flowOut()->isBlocked());
  // The return value is the attribute where the flow-out stopped. The offset at 0x20c could be
  // written by itself but waits behind 0x20a, because a flow-out keeps to the order of the ids.
  EXPECT_EQ(adapter(fru)->handleAttrFlowOut(0), 0x20a);

  flagIs(slot, Flag::writeHold, false);
  auto const records = sent();
  EXPECT_THAT(records, ElementsAre(announcement(slot, 0x103, str("d") + u8(1), device),
                                   update(fru, 0x20a, u64(id(device))), update(fru, 0x20c, u8(2))));
}

TEST_F(WriteOrDefer, AKnownChildIsAnnouncedAgainWithItsStateUnlessFlagOrModeSayOtherwise) {
  auto const again = announcement(fru, 0x209, u8(1), fan);
  // The notification comes without a change, for a fan the mirror knows already. By default the
  // fan is announced again and its whole state follows, with the unset 0x103 as a removal.
  fru->fanNotify(ps::FanId(1));
  EXPECT_THAT(sent(), ElementsAre(again, Record{id(fan), -0x103, {}, 0},
                                  boolUpdate(fan, 0x104, false), boolUpdate(fan, 0x105, false)));

  // In this mode the announcement is repeated without the state; with noReannounce, below, it is
  // left out as well.
  adapter(fru)->syncModeIs(Zor::StreamAdapter::syncModeSynchronised);
  fru->fanNotify(ps::FanId(1));
  EXPECT_THAT(sent(), ElementsAre(again));

  flagIs(fru, Flag::noReannounce, true);
  fru->fanNotify(ps::FanId(1));
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(WriteOrDefer, AWalkAnnouncesKnownMembersDespiteNoReannounce) {
  flagIs(dir, Flag::noReannounce, true);
  // The flag holds back repeated announcements after a notification, but a walk must still name
  // every member; the comparison with the mirror would show one that was left out.
  adapter(dir)->doThis();
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(WriteOrDefer, AnAdapterWithoutItsOutputOrEntityWritesNothingWhateverItsFlags) {
  // This adapter has been taken from its parent's adapter and lost its output, while the next one
  // keeps its output and loses its entity. The local pointers keep both alive for the direct calls
  // below.
  auto const detached = adapter(fru)->fanNboAttrLogAdapterDel(fan);
  auto const bereft = adapter(slot);
  bereft->notifierIs(nullptr);
  sent();

  // The flags now say that it may write, so the missing output alone must stop it.
  detached->zor_bitSetIs(Flag::writeEnable | Flag::streaming);
  detached->onManaged();
  detached->onPhysicalProperties();
  bereft->onMinPower();
  bereft->onPresent();
  bereft->onFru();
  bereft->doThis();
  EXPECT_THAT(sent(), IsEmpty());
  EXPECT_TRUE(link.idle());
}

// However long a text is, the change leaves no more unsent than the output's capacity and one
// record's header: what does not fit is deferred and sent in pieces, for a text as for a queue's
// element, and the mirror gets it whole. A newer value and other changes made meanwhile arrive too.
TEST(LongTexts, StayWithinTheOutputsCapacityWhateverTheirLength) {
  constexpr std::size_t capacity = Link::minOutputCapacity;
  constexpr std::size_t header = 26;
  // The first length is below the output's capacity and the other two are far above it, so both a
  // text that fits and one that must be parked are covered.
  constexpr std::size_t lengths[] = {40'000, std::size_t{1} << 20, std::size_t{16} << 20};
  for (std::size_t const length : lengths) {
    for (bool const element : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << length << " bytes in " << (element ? "a queue" : "a text"));
      auto const dir = populatedSlotDir(1);
      auto const copy = ps::slotDirFactory("psu");
      auto ownerOptions = options(Link::Role::owner);
      ownerOptions.outputCapacity = capacity;
      Link owner(ownerOptions), mirror(options(Link::Role::mirror));
      mirror.mount(copy);
      owner.mount(dir);
      std::size_t most = 0;
      std::size_t total = 0;
      // Carries bytes from owner to mirror until none are left, noting the largest output and the
      // sum. The mirror gets the bytes before outputSent() lets the owner discard them.
      auto const deliver = [&] {
        for (auto bytes = owner.output(); !bytes.empty(); bytes = owner.output()) {
          most = std::max(most, bytes.size());
          total += bytes.size();
          mirror.receive(bytes);
          owner.outputSent(bytes.size());
        }
      };
      deliver();
      // The first transfer does not count towards the limits checked below.
      most = total = 0;

      auto const text = textOfSize(length, 5);
      auto const fru = dir->powerSupplySlot(SlotId(1))->fru();
      if (element) {
        dir->supportedPowerSuppliesEnq(text);
      } else {
        fru->serialNumIs(text);
      }
      // Measured straight after the change and before any call to output(), when an unbounded
      // writer would already have buffered the whole text.
      most = owner.demuxer().out()->buffered().size();
      fru->modelNameIs("meanwhile");
      // A newer value that is owed while the older is parked drops the rest of it.
      auto const newer = textOfSize(length / 2, 6);
      if (element) {
        // endIndex() is one past the last element, so this replaces the text just added and not an
        // earlier one.
        dir->supportedPowerSuppliesIs(dir->supportedPowerSupplies().endIndex() - 1, newer);
      } else {
        fru->serialNumIs(newer);
      }
      deliver();
      EXPECT_LE(most, capacity + header);
      // What was parked of the older value is not sent.
      if (length > 2 * capacity) {
        // For 1 MiB, the output holds at most about 128 KiB of the older text and the newer one
        // adds 512 KiB, which is well below the full length. A short text may already be wholly in
        // the output when it is replaced, so it is exempt.
        EXPECT_LT(total, length);
      }
      auto const copied = copy->powerSupplySlot(SlotId(1))->fru();
      if (element) {
        Zor::String8 last;
        for (auto const& at : copy->supportedPowerSupplies()) last = at->value();
        // The sizes are compared first and the contents only as true or false, so a failure prints
        // two numbers and not megabytes of text.
        EXPECT_EQ(last.view().size(), newer.view().size());
        EXPECT_TRUE(last == newer);
      } else {
        EXPECT_EQ(copied->serialNum().view().size(), newer.view().size());
        EXPECT_TRUE(copied->serialNum() == newer);
      }
      EXPECT_EQ(copied->modelName().view(), "meanwhile");
      EXPECT_TRUE(owner.idle());
    }
  }
}

} // namespace
} // namespace test::out
