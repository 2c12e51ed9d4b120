// Links on which both ends write.

#include "tests/attrlog/Mirrored.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

struct MirrorWrites : Mirrored {
  MirrorWrites() : Mirrored(true) { EXPECT_EQ(converge().fromMirror, 0u); }

  /// Delivers what the mirror has to say. All that may come back are releases.
  void expectNoEcho() {
    links->owner.receive(drain(links->mirror));
    auto const answer = drain(links->owner);
    for (auto const& record : decode(answer)) EXPECT_EQ(record.attr, 0x8c) << record;
    links->mirror.receive(answer);
    EXPECT_EQ(converge().fromOwner, 0u);
  }
};

TEST_F(MirrorWrites, ReachTheOwnerAndItsOtherMirrorWithoutEcho) {
  auto const sibling = ps::slotDirFactory("psu");
  Connection beside;
  beside.mount(slots, sibling);
  beside.settle();

  rework(slotsCopy);
  expectNoEcho();
  beside.settle();
  EXPECT_EQ(fru(slots, 4)->modelName(), "PWR-52");
  EXPECT_EQ(difference(dump(slots), dump(sibling)), "");
}

TEST_F(MirrorWrites, MakeEntitiesThatTheOwnerCanChangeAndRemove) {
  auto const adapters = links->owner.demuxer().reactor().size();
  populate(*slotsCopy->powerSupplySlotIs(SlotId(9)), slot(slotsCopy, 1)->powerOk(), 9);
  expectNoEcho();
  fan(slots, 9)->managedIs(false);
  fru(slots, 9)->fanIs(ps::FanId(7))->managedIs(true);
  EXPECT_EQ(converge().fromMirror, 0u);

  slots->powerSupplySlotDel(SlotId(9));
  converge();
  EXPECT_EQ(links->owner.demuxer().reactor().size(), adapters);
  EXPECT_EQ(links->mirror.demuxer().reactor().size(), adapters);
}

TEST_F(MirrorWrites, CanNameAReferentThatTheOwnerHasJustLost) {
  slot(slotsCopy, 2)->presentIs(slot(slotsCopy, 1)->present());
  slot(slots, 1)->presentIs(nullptr);
  converge();
  EXPECT_EQ(slot(slots, 2)->present()->name(), "present1");
}

TEST_F(MirrorWrites, ToWhatTheOwnerHasJustRemovedAreDropped) {
  fan(slotsCopy, 3)->managedIs(false);
  fru(slotsCopy, 3)->fanIs(ps::FanId(7))->managedIs(true);
  slots->powerSupplySlotDel(SlotId(3));
  converge();
  EXPECT_EQ(links->owner.demuxer().reactor().size(), links->mirror.demuxer().reactor().size());
}

TEST_F(MirrorWrites, OfAHandlerAreSentEvenForTheAttributeThatArrived) {
  listener.watchTree(slotsCopy);
  listener.once("managed", [&] {
    fan(slotsCopy, 1)->managedIs(true);
    fan(slotsCopy, 1)->offOnPowerLossIs(false);
  });
  fan(slots, 1)->managedIs(false);
  converge();
  EXPECT_TRUE(fan(slots, 1)->managed());
  EXPECT_FALSE(fan(slots, 1)->offOnPowerLoss());

  listener.once("fan 7", [&] {
    fru(slotsCopy, 1)->fanDel(ps::FanId(7));
    fru(slotsCopy, 1)->fanIs(ps::FanId(8));
  });
  fru(slots, 1)->fanIs(ps::FanId(7));
  converge();
  EXPECT_FALSE(fru(slots, 1)->fan(ps::FanId(7)));
  EXPECT_TRUE(fru(slots, 1)->fan(ps::FanId(8)));
}

// Each end has begun to send the whole of a long collection again before it hears that the other
// has begun the same. Neither waits for the other's end marker to finish its own walk.
TEST_F(MirrorWrites, TwoWalksOfOneCollectionAtOnceBothFinish) {
  for (int key = 0; key < 200; ++key) {
    fru(slots, 1)->deviationIs(Zor::format("%04d %0996d", key, key), true);
  }
  converge();
  fru(slots, 1)->zorNboAttrLogSa(links->owner.demuxer().out())->doThis();
  fru(slotsCopy, 1)->zorNboAttrLogSa(links->mirror.demuxer().out())->doThis();
  auto const take = [](Link& link) {
    auto const bytes = link.output();
    Bytes const taken(bytes.begin(), bytes.end());
    link.outputSent(taken.size());
    return taken;
  };
  auto const down = take(links->owner);
  auto const up = take(links->mirror);
  ASSERT_GT(down.size(), 0u);
  ASSERT_GT(up.size(), 0u);
  links->mirror.receive(down);
  links->owner.receive(up);
  converge();

  fru(slots, 1)->deviationIs("from the owner", true);
  fru(slotsCopy, 1)->deviationIs("from the mirror", true);
  converge();
  EXPECT_TRUE(fru(slots, 1)->deviation("from the mirror"));
  EXPECT_TRUE(fru(slotsCopy, 1)->deviation("from the owner"));
}

TEST(MirrorWritesRefused, ByAnOwnerThatDoesNotAllowThem) {
  auto const dir = populatedSlotDir(1);
  auto const copy = ps::slotDirFactory("psu");
  Link owner(options(Link::Role::owner)), mirror(options(Link::Role::mirror, true));
  mirror.mount(copy);
  owner.mount(dir);
  mirror.receive(drain(owner));

  Mirrored::fan(copy, 1)->physicalPropertiesDel();
  EXPECT_THAT([&] { owner.receive(drain(mirror)); },
              ThrowsMessage<Zor::InternalException>(HasSubstr("write-update from readonly proxy")));
  EXPECT_TRUE(Mirrored::fan(dir, 1)->physicalProperties());
}

} // namespace
} // namespace test
