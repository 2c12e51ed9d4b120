// Every attribute's id and encoding, as a peer sends them and as the link sends them back.

#include "tests/attrlog/in/Peer.h"

namespace test::peer {
namespace {

/// The records that make up populatedSlotDir(1) and populatedFixedDir(1).
class Chassis {
public:
  // The order matters: an entity is announced before any record that names its id. The first root
  // is number 1 in the count, slot 1 and all below it take 2 to 22, and the second root is 23.
  Chassis() {
    auto const dir = add("Inventory::PowerSupply::SlotDir", str("psu"));
    slot(add(dir, 0x102, u32(1)));
    values(dir, {{0x104, u32(1) + str("PWR-1100")},
                 {0x104, u32(2) + str("PWR-3000")},
                 {0x103, u32(1) + u32(3)},
                 {0x106, u32(7) + str("PWR-250")},
                 {0x106, u32(9) + str("")},
                 {0x105, u32(7) + u32(10)},
                 {0x108, u32(41)}});
    flags(dir, {0x107});

    auto const fixedDir = add("Inventory::PowerSupply::FixedDir", str("fixed"));
    auto const fixed = add(fixedDir, 0x102, u32(1));
    base(fixed);
    // The nested add() runs while the list is being built, so the line's announcement is in
    // records before values() appends the reference to it.
    values(fixed, {{0x203, f64(251)}, {0x204, u64(add("Inventory::Gpo", str("fixedOk1")))}});
    values(fixedDir, {{0x103, u32(42)}});
  }

  Records records;

private:
  void slot(Id slot) {
    auto const device = add(slot, 0x103, str("pmbus") + u8(0x10));
    add(slot, 0x104, str("spare") + u8(0x20));
    values(slot, {{0x105, u64(add("Inventory::Gpo", str("present1")))},
                  {0x106, u64(add("Inventory::IntCtrl", str("interrupt1")))},
                  {0x107, u64(add("Inventory::Gpo", str("powerOk")))},
                  {0x108, f64(501)},
                  {0x10c, u32(1024)}});
    flags(slot, {0x10a, 0x10b});

    auto const fru = add(slot, 0x109, u32(1));
    base(fru);
    values(fru, {{0x203, f64(1101)}, {0x20a, u64(device)}, {0x20b, u8(0x50)}, {0x20c, u8(0x58)}});
    // The text given at creation differs from the one in the 0x102 record that follows, so the
    // trees can only match if the later record is applied.
    voltageSensor(add(fru, 0x205, str("vin") + str("to be replaced")), "mains voltage 1");
    values(add(fru, 0x206, str("iin") + str("")), {{0x102, str("mains current 1")}});
    for (std::uint8_t number : {1, 2}) {
      auto const suffix = std::to_string(number);
      tempSensor(add(fru, 0x204, u8(number)), number);
      voltageSensor(add(fru, 0x207, str("vout" + suffix) + str("")), "rail voltage");
      values(add(fru, 0x208, str("iout" + suffix) + str("")), {{0x102, str("rail current")}});
      auto const fan = add(fru, 0x209, u8(number));
      add(fan, 0x103, str("rotor") + u32(20001) + u32(3000) + u32(2) + u32(2));
      flags(fan, {0x104, 0x105});
    }
  }

  void base(Id fru) {
    values(fru, {{0x102, str("supply 1")},
                 {0x103, str("PWR-1")},
                 {0x104, str("vendor type 1")},
                 {0x105, str("hardware 1")},
                 {0x106, str("firmware 1")},
                 {0x107, str("SN000001")},
                 {0x108, str("maker 1")},
                 {0x109, str("day 1")},
                 {0x10a, str("api 1")},
                 {0x10b, u32(2)},
                 {0x10c, u16(301)},
                 {0x182, str("kvn 1")},
                 {0x183, str("D1") + u8(1)},
                 {0x183, str("D2") + u8(0)},
                 {0x185, u16(401)},
                 {0x186, str("slice 1")},
                 {0x188, u32(70001)}});
    flags(fru, {0x187});
    // The inner add() finishes first: for the slot's fru, the directory is entity 9 and the child
    // that names it is 10.
    add(fru, 0x184, str("insides") + u64(add("Zor::Dir", str("parts"))));
  }

  void tempSensor(Id sensor, std::uint8_t number) {
    values(sensor, {{0x103, u8(100 + number)},
                    {0x104, str("hot spot 1")},
                    {0x105, str("group 1")},
                    {0x106, f64(81.5)},
                    {0x107, f64(96.5)},
                    {0x108, f64(61.5)},
                    {0x109, f64(1.125)},
                    {0x10a, f64(1.25)},
                    {0x10b, f64(1.375)},
                    {0x10c, f64(1.625)},
                    {0x10d, f64(3.5)},
                    {0x10e, u32(2)},
                    {0x10f, f64(-0.5)}});
    flags(sensor, {0x110, 0x111, 0x112, 0x182});
  }

  void voltageSensor(Id sensor, char const* description) {
    values(sensor, {{0x102, str(description)},
                    {0x103, f64(13.25)},
                    {0x106, u8(5)},
                    {0x107, u8(4)},
                    {0x108, u8(3)},
                    {0x109, u8(9)}});
  }

  Id add(char const* type, Bytes const& args) {
    records.push_back(orphan(type, args, freeId(++count_)));
    return freeId(count_);
  }
  Id add(Id parent, int attr, Bytes const& args) {
    records.push_back(child(parent, attr, args, freeId(++count_)));
    return freeId(count_);
  }
  void values(Id entity, std::vector<std::pair<int, Bytes>> const& payloads) {
    for (auto const& [attr, payload] : payloads) records.push_back({entity, attr, payload});
  }
  void flags(Id entity, std::vector<int> const& attrs) {
    for (int attr : attrs) records.push_back(flag(entity, attr, true));
  }

  unsigned int count_ = 0;
};

struct InboundAttributes : testing::Test {
  InboundAttributes() {
    link.mount(slots);
    link.mount(fixed);
  }

  Records const records = Chassis().records;
  Ptr<ps::SlotDir> const slots = ps::slotDirFactory("psu");
  Ptr<ps::FixedDir> const fixed = ps::fixedDirFactory("fixed");
  // With mirror writes on, a change that the link took for the host's own would leave it with
  // something to send.
  Link link{options(Link::Role::mirror, true)};
};

TEST_F(InboundAttributes, AreAllAppliedWithoutEchoFromSingleBytes) {
  for (auto const& record : records) {
    // Each call brings a single byte, so the link has to keep the beginning of a record from one
    // receive() to the next.
    for (auto const byte : record.bytes()) link.receive({&byte, 1});
  }
  EXPECT_EQ(difference(dump(populatedSlotDir(1), populatedFixedDir(1)), dump(slots, fixed)), "");
  EXPECT_TRUE(link.idle());
}

TEST_F(InboundAttributes, AreAllWrittenBackWhenReannounced) {
  feed(link, records);
  for (auto const& record : records) {
    if (record.attr == 0x88 || record.kindCode != 0) continue;
    auto const in = Zor::make<Zor::NboAttrLog::In>();
    in->append(record.payload);
    // Goes straight to the adapter, bypassing receive(). Passing a stream asks for the
    // reannouncement, whereas the link applies a record with a null In.
    link.demuxer()
        .reactor(Zor::EntityId::of(record.entity))
        ->handleAttrDeserialization(record.attr, 0, record.payload.size(), in);
    EXPECT_THAT(decode(drain(link)), testing::Contains(record));
  }
}

using InboundValue = MirrorFixture;

// The second true for 0x104 and the false for 0x105 match what the fan has, so neither is
// reported. NaN is unequal even to itself, so both NaN records count as changes and capacity is
// reported twice.
TEST_F(InboundValue, NotifiesOnlyOfARealChange) {
  Record const nan{fruId, 0x203, f64(std::numeric_limits<double>::quiet_NaN())};
  receive(
      {flag(fanId, 0x104, true), flag(fanId, 0x104, true), flag(fanId, 0x105, false), nan, nan});
  EXPECT_THAT(listener.take(), ElementsAre("managed", "capacity", "capacity"));

  // The record that changed nothing has not left its guard against an echo behind.
  fan->offOnPowerLossIs(true);
  EXPECT_THAT(sent(), ElementsAre(flag(fanId, 0x105, true)));
}

TEST_F(InboundValue, KeepsAndCountsAnUnknownEnumerator) {
  receive({child(fruId, 0x204, u8(1), freeId(0)),
           {freeId(0), 0x10e, u32(3)},
           {fruId, 0x10b, u32(2)},
           {fruId, 0x10b, u32(0xffffffff)},
           child(fanId, 0x103, str("rotor") + u32(1) + u32(2) + u32(3) + u32(77), freeId(1))});
  EXPECT_EQ(fru->tempSensor(Hardware::SensorId(1))->position(), 3u);
  EXPECT_EQ(fru->requirement(), 0xffffffffu);
  EXPECT_EQ(fan->physicalProperties()->airflowDirection(), 77u);
  // Position 3, requirement 0xffffffff and airflow direction 77 are the three. Requirement 2 is
  // known and does not count.
  EXPECT_EQ(demuxer().unknownEnums(), 3u);
}

TEST_F(InboundValue, SharesAndClearsAReferent) {
  receive({orphan("Inventory::Gpo", str("line"), freeId()),
           {slotId, 0x105, u64(freeId())},
           {slotId, 0x107, u64(freeId())}});
  ASSERT_TRUE(slot->present());
  EXPECT_EQ(slot->present(), slot->powerOk());

  // Id 0 means no referent. Only this reference is cleared, so the other holder of the line
  // reports nothing more.
  receive({{slotId, 0x105, u64(0)}});
  EXPECT_FALSE(slot->present());
  EXPECT_THAT(listener.take(), ElementsAre("present", "powerOk", "present"));
}

TEST_F(InboundValue, IsSkippedIfNobodyKnowsIt) {
  receive({child(fruId, 0x205, str("vin") + str(""), freeId(0)),
           child(fruId, 0x204, u8(1), freeId(1))});
  // Empties the list, so that the next take(), at the end of the test, would also show a
  // notification caused by one of the unknown records.
  listener.take();
  auto const before = dump(dir);

  // Mixes numbers that the type lacks, negated numbers of attributes that have no removal, and
  // entities that were never announced, such as freeId(9). INT32_MIN is the one int whose negation
  // overflows, so flipping its sign does not give a positive number.
  std::pair<Id, int> const unknown[] = {
      {fanId, 0x102},     {fanId, 0x106},     {fanId, -0x104},    {fanId, 0x82},
      {fanId, 0},         {fanId, INT32_MIN}, {fanId, INT32_MAX}, {fanId, -0x87},
      {slotId, -0x105},   {dirId, -0x103},    {fruId, 0x202},     {fruId, -0x102},
      {freeId(0), 0x104}, {freeId(0), 0x90},  {freeId(1), 0x102}, {freeId(1), -0x90},
      {freeId(9), 0x104}, {freeId(9), 0x8b},  {0, 0x104}};
  for (auto const& [entity, attr] : unknown) receive({{entity, attr, raw("\xff anything")}});
  EXPECT_EQ(difference(before, dump(dir)), "");

  // So is what a newer peer has added to a record that we know.
  receive({{fanId, 0x104, u8(1) + raw("more")}, flag(fanId, 0x105, true)});
  EXPECT_THAT(listener.take(), ElementsAre("managed", "offOnPowerLoss"));
}

// Uses an adapter made by hand, on an owner to which no tree is mounted. Attributes that the fan's
// adapter knows are handled there; the rest end in the overridden default, which gets the id and
// the payload's size.
TEST_F(InboundValue, ThatTheTypeDoesNotKnowGoesToTheAdaptersDefault) {
  struct Curious : ps::Fan::ZorNboAttrLogSa {
    using ps::Fan::ZorNboAttrLogSa::ZorNboAttrLogSa;
    void doBaseZorNboAttrLogSaMsg(Zor::AttributeId id, DeserializationOptions, unsigned int size,
                                  Ptr<Zor::NboAttrLog::In> const& in) override {
      EXPECT_TRUE(isInbound() && !in);
      seen.emplace_back(id, size);
    }
    // Lets the peer write every attribute but 0x104, on a link that was made without mirror
    // writes.
    bool readOnlyRemoteOk(Zor::AttributeId id) const override { return id != 0x104; }
    std::vector<std::pair<int, unsigned int>> seen;
  };
  Link owner(options(Link::Role::owner));
  auto const curious =
      Zor::make<Curious>(owner.demuxer().adapterFlags(), fan, 1, owner.demuxer().out(), nullptr);
  curious->doEntityIdIs(Zor::EntityId::of(fanId), &owner.demuxer(), true);

  feed(owner, {{fanId, 0x102, u8(1)},
               {fanId, -0x105, {}},
               flag(fanId, 0x105, false),
               {fanId, 144, u16(8) + u16(0) + u32(0x104) + u32(0)}});
  using testing::Pair;
  // 0x105 is not in the list because the type handles it. The last payload has 2 + 2 + 4 + 4 = 12
  // bytes.
  EXPECT_THAT(curious->seen, ElementsAre(Pair(0x102, 1u), Pair(-0x105, 0u), Pair(144, 12u)));
  EXPECT_FALSE(curious->isInbound());
  EXPECT_THROW(feed(owner, {flag(fanId, 0x104, true)}), Zor::InternalException);
}

using InboundReannouncement = MirrorFixture;

TEST_F(InboundReannouncement, DropsThePeersValueAndWritesOurs) {
  receive({{dirId, 0x104, u32(4) + str("ours")},
           {fruId, 0x183, str("D1") + u8(1)},
           orphan("Inventory::Gpo", str("line"), freeId())});
  listener.take();
  // The answer follows from what this end holds: a key it has is written with its value, even
  // against a removal, and a key it lacks is written as a removal. So the removal of D1 is
  // answered with D1 and its value 1, and a value for D2 with the removal of D2.
  struct {
    Record given;
    // Bytes that the adapter leaves in the stream. It reads the key, which it needs to find our
    // value, but not a text: "theirs" leaves 4 bytes of length and 6 of characters, 10 in all. For
    // slot 2 the four-byte key is read and the eight-byte id stays.
    std::size_t unread;
    Record written;
  } const cases[] = {
      {flag(fanId, 0x104, true), 0, flag(fanId, 0x104, false)},
      {{fruId, 0x10b, u32(99)}, 0, {fruId, 0x10b, u32(0)}},
      {{slotId, 0x105, u64(freeId())}, 0, {slotId, 0x105, u64(0)}},
      {{fruId, 0x102, str("theirs")}, 10, {fruId, 0x102, str("")}},
      {{fruId, -0x183, str("D1")}, 0, {fruId, 0x183, str("D1") + u8(1)}},
      {{fruId, 0x183, str("D2") + u8(1)}, 0, {fruId, -0x183, str("D2")}},
      {{dirId, 0x104, u32(4) + str("theirs")}, 10, {dirId, 0x104, u32(4) + str("ours")}},
      {{dirId, -0x104, u32(4)}, 0, {dirId, 0x104, u32(4) + str("ours")}},
      {child(dirId, 0x102, u32(2), freeId(1)), 8, {dirId, -0x102, u32(2)}},
      {child(slotId, 0x103, str("bus") + u8(1), freeId(1)), 8, childRemoval(slotId, 0x103)},
      {{fruId, -0x209, u8(1)}, 0, child(fruId, 0x209, u8(1), fanId)},
      {childRemoval(slotId, 0x109), 0, child(slotId, 0x109, u32(1), fruId)},
  };
  for (auto const& [given, unread, written] : cases) {
    EXPECT_EQ(reannounce(given), unread) << given;
    auto const records = sent();
    ASSERT_FALSE(records.empty()) << given;
    EXPECT_EQ(records.front(), written);
  }
  EXPECT_THAT(listener.take(), IsEmpty());
  // The one is the 99 for 0x10b, which is read and counted although it is then dropped.
  EXPECT_EQ(demuxer().unknownEnums(), 1u);
}

TEST_F(InboundReannouncement, WritesNothingForARefusedRecord) {
  // A value is checked even when it is to be dropped. 1024, which Chassis sends, is accepted; 1025
  // is not, nor is 0 as a slot's number.
  EXPECT_THROW(reannounce({slotId, 0x10c, u32(1025)}), Zor::RangeException);
  EXPECT_THROW(reannounce(child(dirId, 0x102, u32(0), freeId())), Zor::RangeException);
  EXPECT_THAT(
      [&] {
        reannounce({fruId, 0x20a, u64(fanId)});
      },
      ThrowsMessage<Zor::AttrLogEntityException>("Entity is the wrong type"));
}

TEST_F(InboundReannouncement, IsServedWhileARecordCannotBeApplied) {
  auto const busy = adapter(fanId);
  Zor::StreamAdapter::InboundScope const scope(*busy, 0x105);
  EXPECT_THAT([&] { busy->handleAttrDeserialization(0x104, 0, 1, nullptr); },
              ThrowsMessage<Zor::InternalException>("entity reactor is already active"));
  // The refused call must not clear the mark, which still belongs to the scope above.
  EXPECT_TRUE(busy->isInbound());

  reannounce(flag(fanId, 0x104, true));
  EXPECT_THAT(sent(), ElementsAre(flag(fanId, 0x104, false)));
}

} // namespace
} // namespace test::peer
