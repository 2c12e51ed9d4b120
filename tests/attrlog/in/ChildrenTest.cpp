// Announcements, removals and releases, and the wrapper that an announcement may come in.

#include "tests/attrlog/in/Peer.h"

namespace test::peer {
namespace {

using InboundChild = MirrorFixture;

// The supply and its flag keep the ids they already had, so the single "valid" notification shows
// both that nothing was replaced and that fruId still reaches the same supply.
TEST_F(InboundChild, IsKeptWhenAnnouncedAgain) {
  receive({child(dirId, 0x102, u32(1), slotId), child(slotId, 0x109, u32(1), fruId),
           flag(fruId, 0x187, true)});
  EXPECT_EQ(dir->powerSupplySlot(SlotId(1)), slot);
  EXPECT_EQ(slot->fru(), fru);
  EXPECT_THAT(listener.take(), ElementsAre("valid"));
}

// The slot holds one supply, so an announcement with argument 2 instead of 1 displaces the present
// one with a single "fru" notification. The flag record follows under the new id and must reach
// only the newcomer: the old supply ends up detached and still not valid.
TEST_F(InboundChild, IsReplacedByOneWithOtherArguments) {
  receive({child(slotId, 0x109, u32(2), freeId()), flag(freeId(), 0x187, true)});
  EXPECT_THAT(listener.take(), ElementsAre("fru"));
  EXPECT_EQ(slot->fru()->slotId(), SlotId(2));
  EXPECT_TRUE(slot->fru()->valid());
  EXPECT_FALSE(fru->parent() || fru->valid());
}

// Equal arguments do not make it the same entity while the old one still has its id. A new id
// yields a second object and two notifications, where the replacement by other arguments gives
// one.
TEST_F(InboundChild, IsMadeAnewUnderAnotherId) {
  receive({child(fruId, 0x209, u8(1), freeId(0)), flag(freeId(0), 0x104, true)});
  EXPECT_THAT(listener.take(), ElementsAre("fan 1", "fan 1"));
  EXPECT_TRUE(fru->fan(ps::FanId(1))->managed());
  EXPECT_FALSE(fan->parent() || fan->managed());

  receive({child(slotId, 0x109, u32(1), freeId(1))});
  EXPECT_THAT(listener.take(), ElementsAre("fru", "fru"));
  EXPECT_NE(slot->fru(), fru);
  EXPECT_EQ(idOn(link, slot->fru()), freeId(1));
}

TEST_F(InboundChild, IsMadeAnewAfterItsOriginalHasDiedButNotAfterAWithdrawal) {
  // The second argument of release tells a withdrawal (false) from the death of the original
  // (true). After a withdrawal the local fan stays and takes up the next announcement's id; after
  // a death the next announcement must build a new fan.
  receive({release(fanId, false), child(fruId, 0x209, u8(1), freeId(0))});
  EXPECT_EQ(fru->fan(ps::FanId(1)), fan);
  receive({release(freeId(0), true), child(fruId, 0x209, u8(1), freeId(1))});
  EXPECT_NE(fru->fan(ps::FanId(1)), fan);
}

TEST_F(InboundChild, GoesWithItsRemovalRecord) {
  // The key is what a removal record repeats, and moreArgs is what only the announcement carries.
  // For 0x207 the child record holds "vout" and "text", while the removal holds just "vout"; an
  // attribute with a single value has an empty key.
  struct {
    Id parent;
    int attr;
    Bytes key;
    Bytes moreArgs;
    std::string change;
  } const cases[] = {
      {dirId, 0x102, u32(1024), {}, "powerSupplySlot 1024"},
      {slotId, 0x103, {}, str("bus") + u8(1), "deviceBase"},
      {slotId, 0x104, {}, str("bus") + u8(1), "alternateDeviceBase"},
      {fruId, 0x184, {}, str("insides") + u64(0), "component"},
      {fruId, 0x204, u8(255), {}, "tempSensor 255"},
      {fruId, 0x205, {}, str("vin") + str("text"), "inputVoltageSensor"},
      {fruId, 0x206, {}, str("iin") + str("text"), "inputCurrentSensor"},
      {fruId, 0x207, str("vout"), str("text"), "outputVoltageSensor vout"},
      {fruId, 0x208, str("iout"), str("text"), "outputCurrentSensor iout"},
      {fruId, 0x209, u8(0), {}, "fan 0"},
      {fanId, 0x103, {}, str("rotor") + u32(1) + u32(2) + u32(3) + u32(0), "physicalProperties"},
  };
  auto const before = dump(dir);
  for (auto const& [parent, attr, key, moreArgs, change] : cases) {
    Record const removal{parent, -attr, key};
    // A removal is the negated attribute number with the key. The second one finds nothing to
    // remove and must pass silently, so exactly two notifications are expected, one for the
    // arrival and one for the removal.
    receive({child(parent, attr, key + moreArgs, freeId()), removal, removal});
    EXPECT_THAT(listener.take(), ElementsAre(change, change));
    EXPECT_EQ(difference(before, dump(dir)), "");

    // The peer may still refer to it, until it says otherwise.
    ASSERT_TRUE(adapter(freeId())) << change;
    // The entity has to be fetched before the release, which takes its adapter away. Afterwards
    // this pointer must be the only reference left. The release also frees the id, which the next
    // case uses again.
    Ptr<Zor::Entity> const removed = adapter(freeId())->zorNotifierEntity();
    receive({release(freeId(), true)});
    EXPECT_EQ(removed->references(), 1u) << change;
  }
}

TEST_F(InboundChild, TakesTheAnnouncedDescriptionWithoutEcho) {
  auto const announce = [&](char const* description) {
    receive({child(fruId, 0x206, str("iin") + str(description), freeId(0)),
             child(fruId, 0x207, str("vout") + str(description), freeId(1))});
  };
  announce("old");
  auto const input = fru->inputCurrentSensor();
  auto const output = fru->outputVoltageSensor("vout");
  // The sensors did not exist when the fixture began watching the tree, so they are watched here,
  // and take() then drops the notifications of their creation.
  listener.watch(input);
  listener.watch(output);
  listener.take();

  announce("new");
  EXPECT_THAT(listener.take(), ElementsAre("description", "description"));
  EXPECT_EQ(input->description(), "new");
  EXPECT_EQ(output->description(), "new");

  // The sensor that is replaced gets the description as well.
  receive({child(fruId, 0x206, str("other") + str("newer"), freeId(2))});
  // The name differs, so "iin" is replaced, yet it reports its new description first, while it is
  // still watched.
  EXPECT_THAT(listener.take(), ElementsAre("description", "inputCurrentSensor"));
}

TEST_F(InboundChild, KeepsWhatAHandlerMakesOfTheAnnouncedDescription) {
  receive({child(fruId, 0x207, str("vout") + str("old"), freeId())});
  auto const sensor = fru->outputVoltageSensor("vout");
  listener.watch(sensor);
  // The handler runs in the middle of applying the announcement. Its own value must survive, and
  // it alone goes to the peer; "theirs" must not be echoed.
  listener.once("description", [&] { sensor->descriptionIs("ours"); });

  receive({child(fruId, 0x207, str("vout") + str("theirs"), freeId())});
  EXPECT_EQ(sensor->description(), "ours");
  EXPECT_THAT(sent(), ElementsAre(Record{freeId(), 0x102, str("ours")}));
}

TEST_F(InboundChild, IsNotTakenForOneThatAHandlerMakesMeanwhile) {
  // The withdrawal leaves the sensor in place without an id, so the next announcement has to match
  // it by its name.
  receive({child(fruId, 0x207, str("vout") + str("old"), freeId(0)), release(freeId(0), false)});
  auto const sensor = fru->outputVoltageSensor("vout");
  listener.watch(sensor);
  listener.once("description", [&] { fru->outputVoltageSensorIs("ours", "text"); });

  receive({child(fruId, 0x207, str("vout") + str("new"), freeId(1))});
  // The handler adds a second sensor before the announced id is settled. That id must still go to
  // "vout", and "ours" must be announced to the peer under an id of its own.
  EXPECT_EQ(idOn(link, sensor), freeId(1));
  auto const ourId = idOn(link, fru->outputVoltageSensor("ours"));
  EXPECT_THAT(sent(), testing::Contains(child(fruId, 0x207, str("ours") + str("text"), ourId)));
}

TEST_F(InboundChild, StaysRemovedIfAHandlerOfItsDescriptionRemovesIt) {
  receive({child(fruId, 0x205, str("vin") + str("old"), freeId())});
  listener.watch(fru->inputVoltageSensor());
  listener.once("description", [&] { fru->inputVoltageSensorDel(); });

  // Applying the description triggers the removal, so the announcement must not put the sensor
  // back afterwards, and the peer has to be told of the removal.
  receive({child(fruId, 0x205, str("vin") + str("new"), freeId())});
  EXPECT_FALSE(fru->inputVoltageSensor());
  EXPECT_THAT(sent(), ElementsAre(childRemoval(fruId, 0x205)));
}

TEST(InboundOrphan, IsBuiltFromItsKeyAlone) {
  std::pair<char const*, Bytes> const keys[] = {
      {"Fan", u8(200)},
      {"TempSensor", u8(7)},
      {"InputCurrentSensor", str("a") + str("first")},
      {"OutputCurrentSensor", str("b") + str("second")},
      {"InputVoltageSensor", str("c") + str("third")},
      {"OutputVoltageSensor", str("d") + str("")},
      {"PowerSupplyFru", u32(1)},
      {"Slot", u32(1024)},
      {"PowerSupplyFixed", u32(3)},
      {"SlotDir", str("psu")},
      {"FixedDir", str("")},
  };
  for (auto const& [name, key] : keys) {
    SCOPED_TRACE(name);
    auto const* type = Zor::ZorType::typeNode(Zor::String8("Inventory::PowerSupply::") + name);
    auto const in = Zor::make<Zor::NboAttrLog::In>();
    // The extra byte stands for whatever follows in the stream. It must remain unread, which shows
    // that the factory consumes exactly its key.
    in->append(key + u8(0));
    auto const entity = type->newEntity(in, {}, 1, nullptr);
    EXPECT_EQ(in->unread(), 1u);
    EXPECT_EQ(entity->fwkType(), type);
    EXPECT_FALSE(entity->parent());
    EXPECT_EQ(entity->zorReactors().count(), 0u);

    Link owner(options(Link::Role::owner));
    owner.mount(entity);
    auto const announcement = decode(drain(owner)).at(0).payload;
    // Mounting the entity at an owner turns it back into a record, whose tail must hold the same
    // key bytes and then the entity's id. Only this tail is compared.
    auto const end = section(3, key) + section(4, eid(idOn(owner, entity)));
    EXPECT_EQ(Bytes(announcement.end() - end.size(), announcement.end()), end);
  }
}

// Both lengths count from the start of the payload, including their own four bytes. One candidate
// with eight bytes of arguments gives 8 and 16; two candidates without arguments give 12 and 0.
// With 0, any arguments travel in rest, without a stated end.
Record wrapper(Id entity, int id, std::vector<int> const& candidates, Bytes const& args,
               Bytes const& rest = {}) {
  Bytes list;
  for (int candidate : candidates) list = list + u32(candidate);
  auto const regionLength = 4 + list.size();
  auto const argsLength = args.empty() ? 0 : regionLength + args.size();
  return {entity, id, u16(regionLength) + u16(argsLength) + list + args + rest};
}

using InboundWrapper = MirrorFixture;

// In the first record 0x209 wins over the later 0x204, which comes too late. The sign of the
// chosen candidate decides between making and removing, not that of the wrapper: -144 with 0x103
// makes a device, and 144 with -0x209 removes fan 1. Where the length of the arguments is given,
// surplus bytes are passed over and the id is still found.
TEST_F(InboundWrapper, IsTheRecordOfItsFirstCandidateThatInstantiates) {
  auto const ignored = u32(0xdeadbeef);
  receive({
      wrapper(fruId, 144, {0x20a, 0x183, 0x209, 0x204}, {}, ignored + u8(2) + eid(freeId(0))),
      flag(freeId(0), 0x104, true),
      wrapper(slotId, -144, {0x105, 0x103}, ignored + str("bus") + u8(9) + raw("newer arguments"),
              eid(freeId(1))),
      wrapper(fruId, 144, {0x184}, ignored + str("insides") + u64(0), eid(freeId(2))),
      wrapper(fruId, 144, {0x150, -0x209}, {}, u8(1)),
      wrapper(slotId, -144, {-0x109}, {}),
  });
  EXPECT_THAT(listener.take(), ElementsAre("fan 2", "deviceBase", "component", "fan 1", "fru"));
  EXPECT_TRUE(fru->fan(ps::FanId(2))->managed());
  EXPECT_EQ(slot->deviceBase()->deviceId(), Hardware::SmbusDeviceId(9));
  EXPECT_EQ(idOn(link, slot->deviceBase()), freeId(1));
}

// Besides unsuitable and empty lists, this covers the wrapper's own number as a candidate (0x90 is
// 144) and INT32_MIN, which has no positive counterpart in an int. None may raise an error or
// change the tree.
TEST_F(InboundWrapper, IsSkippedWithoutSuchACandidate) {
  receive({wrapper(fanId, 144, {0x104}, {}, u32(1) + u8(1)), wrapper(fanId, -144, {}, {}),
           wrapper(fanId, 144, {0x87, 0x90, INT32_MIN}, {}, u32(0) + u32(99)),
           wrapper(dirId, 144, {0x104}, {}, u32(0) + u32(1) + str("text"))});
  EXPECT_THAT(listener.take(), IsEmpty());
}

TEST_F(InboundWrapper, IsTakenApartForAReannouncementToo) {
  // The eight bytes left are the entity id, so the surplus "newer" was consumed with the
  // arguments. The mirror has no slot 5 and answers with its removal.
  EXPECT_EQ(reannounce(wrapper(dirId, 144, {0x102}, u32(0) + u32(5) + raw("newer"), eid(freeId()))),
            8u);
  EXPECT_THAT(sent(), ElementsAre(Record{dirId, -0x102, u32(5)}));
}

} // namespace
} // namespace test::peer
