// The bytes of each kind of record, on a link that keeps up.

#include "tests/attrlog/out/OwnerFixture.h"

#include <set>

namespace test::out {
namespace {

using Hardware::SensorId;
using Hardware::SmbusDeviceId;

// These tests change an entity and compare the exact records that result. written() yields what
// the change itself put out, while sent() goes on until deferred records have come too, so a test
// calls sent() first whenever earlier traffic must not mix with what it checks.
class WrittenRecords : public OwnerFixture {};

TEST_F(WrittenRecords, ABoolChangeIsTheseBytesAndCountsOneRead) {
  // The count is taken just before the change because setting up the fixture may have added reads
  // of its own.
  auto const reads = fan->readCount();
  fan->managedIs(true);

  auto const bytes = link.output();
  // The literal continues after the entity's id with 15 bytes: "\0\0\1\4" is attribute 0x104 with
  // its high byte first, and the last byte is the value true. The length is given because the text
  // is full of zero bytes, and a view made without it would end at the first one.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), eid(id(fan)) + raw({"\0\0\1\4"
                                                                   "\0"
                                                                   "\0\0\0\1"
                                                                   "\0\0\0\0"
                                                                   "\0"
                                                                   "\1",
                                                                   15}));
  EXPECT_EQ(fan->readCount(), reads + 1);
}

TEST_F(WrittenRecords, ValuesOfEveryEncoding) {
  // The sensor is created and its records drained first, so that the comparison below holds the
  // twelve changes and nothing of the sensor's announcement.
  auto const sensor = fru->tempSensorIs(SensorId(3));
  sent();

  slot->minPowerIs(Units::Watts(-2.5));
  slot->midplaneSlotIdIs(SlotId(1024));
  fru->idPromAddrOffsetIs(SmbusDeviceId(0xa0));
  fru->uNumIs(0x1234);
  fru->requirementIs(Inventory::requirementMandatory);
  // The explicit length keeps the zero byte inside the text; the record must carry three bytes,
  // not stop after the S.
  fru->serialNumIs(Zor::String8(std::string_view("S\0N", 3)));
  fru->serialNumIs("");
  fru->deviationIs("D1", true);
  fru->deviationDel("D1");
  sensor->offOnPowerLossIs(true);
  dir->generationIdMarkerInc(Fru::GenerationId(0x01020304));
  dir->outOfDatePowerSuppliesMetadataIs({5, 6});

  // Records written at once keep the order of the changes, not of the ids: 0x20b comes before
  // 0x10c for the supply. The double -2.5 is -1.25 times 2, so its sign bit is set, its exponent
  // field is 0x400 and its fraction is .25, which gives 0xc004000000000000. An empty text is a
  // bare length of zero, and a deletion carries the negated attribute id and the key without a
  // value.
  EXPECT_EQ(written(), (Records{
                           update(slot, 0x108, u64(0xc004000000000000)),
                           update(slot, 0x10c, u32(1024)),
                           update(fru, 0x20b, u8(0xa0)),
                           update(fru, 0x10c, u16(0x1234)),
                           update(fru, 0x10b, u32(2)),
                           update(fru, 0x107, str({"S\0N", 3})),
                           update(fru, 0x107, u32(0)),
                           update(fru, 0x183, str("D1") + u8(1)),
                           update(fru, -0x183, str("D1")),
                           boolUpdate(sensor, 0x182, true),
                           update(dir, 0x108, u32(0x01020304)),
                           update(dir, 0x105, u32(5) + u32(6)),
                       }));
}

TEST_F(WrittenRecords, ALongTextGoesAtOnceInFullPieces) {
  auto const text = textOfSize(70000);
  fru->descriptionIs(text);

  // A full piece is what remains of the record after 26 bytes of header and the 4-byte length:
  // 32705 bytes of text.
  constexpr std::size_t piece = 32735 - 26 - 4;
  // The length in front of a piece counts the text still to come, this piece included, and not the
  // size of the piece. For 70000 bytes the starts are 0, 32705 and 65410, and the lengths are
  // 70000, 37295 and 4590; substr() cuts the last piece at the end of the text.
  auto const at = [&](std::size_t start) {
    return update(fru, 0x102, u32(70000 - start) + raw(text.view().substr(start, piece)));
  };
  EXPECT_THAT(written(), ElementsAre(at(0), at(piece), at(2 * piece)));
}

TEST_F(WrittenRecords, EveryChildIsAnnouncedWithItsArgumentsAndRemovedByItsKey) {
  auto const fixed = ps::fixedDirFactory("fixed");
  link.mount(fixed);
  // A second slot is needed because the fixture's own slot already holds a supply.
  auto const other = dir->powerSupplySlotIs(SlotId(2));
  // The directory is mounted beforehand so that it has an id to stand in the component's
  // arguments, and so that no record about it appears among those the case compares.
  auto const parts = Zor::make<Zor::Dir>("parts");
  link.mount(parts);
  sent();

  struct Case {
    EntityPtr parent;
    int attr;
    std::function<EntityPtr()> add;
    // The constructor arguments in their order, as the announcement must carry them.
    Bytes args;
    std::function<void()> remove;
    // Unset for an attribute that holds a single child, whose removal has no key to give. For a
    // collection it may be less than the arguments: an output sensor is announced with name and
    // text but removed by name.
    std::optional<Bytes> key = {};
  };
  auto const sensor = str("name") + str("text");
  // clang-format off
  Case const cases[] = {
    {fan, 0x103, [&] { return fan->physicalPropertiesIs("r", 9, 8, 7, Environment::Cooling::airflowBackToFront); },
     str("r") + u32(9) + u32(8) + u32(7) + u32(2), [&] { fan->physicalPropertiesDel(); }},
    {slot, 0x103, [&] { return slot->deviceBaseIs("d", SmbusDeviceId(4)); },
     str("d") + u8(4), [&] { slot->deviceBaseDel(); }},
    {slot, 0x104, [&] { return slot->alternateDeviceBaseIs("", SmbusDeviceId(5)); },
     str("") + u8(5), [&] { slot->alternateDeviceBaseDel(); }},
    {other, 0x109, [&] { return other->fruIs(SlotId(6)); }, u32(6), [&] { other->fruDel(); }},
    {fru, 0x184, [&] { return fru->componentIs("c", parts.get()); },
     str("c") + u64(id(parts)), [&] { fru->componentDel(); }},
    {fru, 0x204, [&] { return fru->tempSensorIs(SensorId(200)); },
     u8(200), [&] { fru->tempSensorDel(SensorId(200)); }, u8(200)},
    {fru, 0x205, [&] { return fru->inputVoltageSensorIs("name", "text"); },
     sensor, [&] { fru->inputVoltageSensorDel(); }},
    {fru, 0x206, [&] { return fru->inputCurrentSensorIs("name", "text"); },
     sensor, [&] { fru->inputCurrentSensorDel(); }},
    {fru, 0x207, [&] { return fru->outputVoltageSensorIs("name", "text"); },
     sensor, [&] { fru->outputVoltageSensorDel("name"); }, str("name")},
    {fru, 0x208, [&] { return fru->outputCurrentSensorIs("name", "text"); },
     sensor, [&] { fru->outputCurrentSensorDel("name"); }, str("name")},
    {fru, 0x209, [&] { return fru->fanIs(ps::FanId(255)); },
     u8(255), [&] { fru->fanDel(ps::FanId(255)); }, u8(255)},
    {dir, 0x102, [&] { return dir->powerSupplySlotIs(SlotId(7)); },
     u32(7), [&] { dir->powerSupplySlotDel(SlotId(7)); }, u32(7)},
    {fixed, 0x102, [&] { return fixed->powerSupplyFixedIs(SlotId(8)); },
     u32(8), [&] { fixed->powerSupplyFixedDel(SlotId(8)); }, u32(8)},
  };
  // clang-format on

  std::set<std::uint64_t> ids;
  for (auto const& test : cases) {
    SCOPED_TRACE(test.parent->attributeString(test.attr).view());
    auto child = test.add();
    auto const childId = id(child);
    // Ids given out by this side are odd, and none may be used twice, even though every earlier
    // child has died by then.
    EXPECT_TRUE(childId % 2 == 1 && ids.insert(childId).second);
    EXPECT_THAT(written(), ElementsAre(announcement(test.parent, test.attr, test.args, child)));
    // The new child's own state is still to come; it is drained here so that it does not mix with
    // the removal.
    sent();

    // The local pointer keeps the child alive through its removal, so the removal record comes
    // alone.
    test.remove();
    EXPECT_THAT(sent(), ElementsAre(Record{id(test.parent), -test.attr, test.key.value_or(Bytes()),
                                           test.key.has_value()}));
    // Dropping the last reference ends the child's life, and that, not the removal, is what
    // releases its id.
    child = nullptr;
    EXPECT_THAT(sent(), ElementsAre(release(childId, died)));
  }
}

TEST_F(WrittenRecords, ANewEntitysWholeStateFollowsInOrderOfAttributeId) {
  auto const other = ps::slotDirFactory("other");
  auto const member = other->powerSupplySlotIs(SlotId(9));
  // The element sits at index 4, not 0, so the queue's bounds go out as 4 and 5 and cannot be
  // mistaken for a plain count.
  other->supportedPowerSuppliesIs(4, "PWR");
  link.mount(other);

  auto const records = sent();
  // A child attribute that is unset is still reported, as a removal without a key, so the receiver
  // drops whatever it may hold there.
  auto const removal = [&](int attr) { return Record{id(member), -attr, {}, 0}; };
  EXPECT_EQ(records.front(), orphan({"Inventory::PowerSupply::SlotDir"}, str("other"), other));
  // Collections and queues are enclosed in begin and end markers, even an empty one such as 0x106,
  // which tells the receiver that there are no elements. Attribute 0x8d appears for the mounted
  // root but not for its member below.
  EXPECT_EQ(about(other, records),
            (Records{
                update(other, 0x8d, u8(1)),
                marker(other, 0x102, begin),
                announcement(other, 0x102, u32(9), member),
                marker(other, 0x102, end),
                update(other, 0x103, u32(4) + u32(5)),
                marker(other, 0x104, begin),
                update(other, 0x104, u32(4) + str("PWR")),
                marker(other, 0x104, end),
                update(other, 0x105, u32(0) + u32(0)),
                marker(other, 0x106, begin),
                marker(other, 0x106, end),
                boolUpdate(other, 0x107, false),
                update(other, 0x108, u32(0)),
                update(other, 0x103, u32(4) + u32(5)), // again, after the walks
                update(other, 0x105, u32(0) + u32(0)),
            }));
  // The member has no children, so 0x103, 0x104 and 0x109 are removals, while null references are
  // written as id 0. The bits 0xfff0000000000000 are negative infinity, the value the power has
  // before anyone sets it.
  EXPECT_EQ(about(member, records), (Records{
                                        removal(0x103),
                                        removal(0x104),
                                        update(member, 0x105, u64(0)),
                                        update(member, 0x106, u64(0)),
                                        update(member, 0x107, u64(0)),
                                        update(member, 0x108, u64(0xfff0000000000000)),
                                        removal(0x109),
                                        boolUpdate(member, 0x10a, false),
                                        boolUpdate(member, 0x10b, false),
                                        update(member, 0x10c, u32(9)),
                                    }));
}

TEST_F(WrittenRecords, AnOrphanNamesItsTypesAndItsConstructorKey) {
  auto const renumbered = Zor::make<ps::TempSensor>(SensorId(3));
  // The id is changed after construction, so the announcement must show 3, the key the sensor was
  // made with, and not 99.
  renumbered->localIdIs(SensorId(99));

  constexpr auto current = "Inventory::Sensor::CurrentSensor";
  constexpr auto voltage = "Inventory::Sensor::VoltageSensor";
  std::vector<std::string_view> const unit = {"Inventory::FruBase", "Inventory::ComponentBase"};
  auto const sensor = str("n") + str("");
  struct Case {
    EntityPtr entity;
    std::string type;
    std::vector<std::string_view> bases;
    Bytes key;
    // How much mounting adds to the entity's read count; the two directories made by factories
    // expect none.
    unsigned int reads = 1;
  };
  Case const cases[] = {
      {Zor::make<ps::Fan>(ps::FanId(7)), "Fan", {}, u8(7)},
      {renumbered, "TempSensor", {"Inventory::TempSensor"}, u8(3)},
      {Zor::make<ps::InputCurrentSensor>("n", ""), "InputCurrentSensor", {current}, sensor},
      {Zor::make<ps::OutputCurrentSensor>("n", ""), "OutputCurrentSensor", {current}, sensor},
      {Zor::make<ps::InputVoltageSensor>("n", ""), "InputVoltageSensor", {voltage}, sensor},
      {Zor::make<ps::OutputVoltageSensor>("n", ""), "OutputVoltageSensor", {voltage}, sensor},
      {Zor::make<ps::PowerSupplyFru>(SlotId(4)), "PowerSupplyFru", unit, u32(4)},
      {Zor::make<ps::PowerSupplyFixed>(SlotId(5)), "PowerSupplyFixed", unit, u32(5)},
      {Zor::make<ps::Slot>(SlotId(6)), "Slot", {}, u32(6)},
      {ps::slotDirFactory(""), "SlotDir", {}, str(""), 0},
      {ps::fixedDirFactory("f"), "FixedDir", {}, str("f"), 0},
  };
  // The case is copied because its list of bases is extended below.
  for (auto test : cases) {
    auto const type = "Inventory::PowerSupply::" + test.type;
    SCOPED_TRACE(type);
    // The entity's own type leads the list, followed by its bases.
    test.bases.insert(test.bases.begin(), type);
    auto const reads = test.entity->readCount();
    link.mount(test.entity);
    EXPECT_EQ(test.entity->readCount() - reads, test.reads);
    // Mounting writes just the announcement and the 0x8d mark at once; the rest of the entity's
    // state is not among these records.
    EXPECT_THAT(written(), ElementsAre(orphan(test.bases, test.key, test.entity),
                                       update(test.entity, 0x8d, u8(1))));
  }
}

TEST_F(WrittenRecords, AReferentIsAnnouncedOnceBeforeItsFirstReference) {
  auto gpo = Zor::make<Inventory::Gpo>("line");
  slot->presentIs(gpo);
  // The second reference reuses the id from the first, so no further announcement comes between
  // the two updates.
  slot->powerOkIs(gpo);
  slot->presentIs(nullptr);
  auto const gpoId = id(gpo);
  EXPECT_THAT(sent(), ElementsAre(orphan({"Inventory::Gpo"}, str("line"), gpo),
                                  update(slot, 0x105, u64(gpoId)), update(slot, 0x107, u64(gpoId)),
                                  update(slot, 0x105, u64(0))));

  // The slot still refers to the line here, so it lives on until powerOk is cleared. The cleared
  // reference must be written before the release, or the receiver would hold an id that is already
  // gone.
  gpo = nullptr;
  slot->powerOkIs(nullptr);
  EXPECT_THAT(sent(), ElementsAre(update(slot, 0x107, u64(0)), release(gpoId, died)));
}

TEST_F(WrittenRecords, AReferentInTheTreeIsAnnouncedThroughItsAncestors) {
  // With this flag the directory defers the new slot's announcement, so nobody has named the slot
  // or its device when the supply comes to refer to the device.
  flagIs(dir, Flag::alwaysDefer, true);
  auto const other = dir->powerSupplySlotIs(SlotId(2));
  auto const device = other->deviceBaseIs("d", SmbusDeviceId(4));
  // The supply does not defer, and writing its reference brings out the missing announcements
  // first, from the directory downwards, because a child can be announced only under a parent the
  // receiver knows.
  fru->deviceBaseIs(device);

  EXPECT_THAT(written(), ElementsAre(announcement(dir, 0x102, u32(2), other),
                                     announcement(other, 0x103, str("d") + u8(4), device),
                                     update(fru, 0x20a, u64(id(device)))));
  // The directory's deferred turn still follows, and the mirror must agree after it too.
  sent();
  EXPECT_EQ(mirrorsDifference(), "");
}

TEST_F(WrittenRecords, AnOrphanThatJoinsTheTreeIsReleasedAndReferredToAgain) {
  auto const other = ps::slotDirFactory("other");
  auto const device = other->powerSupplySlotIs(SlotId(1))->deviceBaseIs("d", SmbusDeviceId(4));
  // The device's directory is not mounted, so the device goes out as an orphan that carries its
  // own constructor key.
  fru->deviceBaseIs(device);
  auto const asOrphan = id(device);
  EXPECT_EQ(sent().front(), orphan({"Inventory::Smbus::Device"}, str("d") + u8(4), device));

  link.mount(other);
  auto const records = sent();
  // Joining the tree gives the device a new id as a child of its slot. The old id is withdrawn,
  // not dead, and the supply's reference is written again as the last record, since the one sent
  // before names the old id.
  EXPECT_NE(id(device), asOrphan);
  EXPECT_THAT(records, testing::Contains(release(asOrphan, withdrawn)));
  EXPECT_EQ(records.back(), update(fru, 0x20a, u64(id(device))));
}

TEST_F(WrittenRecords, UnloggedAttributesAreNotWritten) {
  auto const sensor = fru->inputVoltageSensorIs("v", "");
  // Set before the sensor's first transfer, so this covers the whole state; the config below is
  // set afterwards and covers a single change.
  sensor->envSensorStatusIs(Zor::make<Environment::Power::VoltageRailStatus>("status"));
  std::vector<int> attrs;
  for (auto const& record : about(sensor, sent())) attrs.push_back(record.attr);
  EXPECT_THAT(attrs, ElementsAre(0x102, 0x103, 0x106, 0x107, 0x108, 0x109));

  sensor->envSensorConfigIs(Zor::make<Environment::Power::VoltageRailConfig>("config"));
  // Nothing at all is sent, so the config object is not announced as a referent either.
  EXPECT_THAT(sent(), IsEmpty());
}

} // namespace
} // namespace test::out
