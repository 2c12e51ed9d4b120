// Records that close the link. None of them changes anything.

#include "tests/attrlog/in/Peer.h"

namespace test::peer {
namespace {

// The cases look for these texts with HasSubstr, so the rest of a message, such as the path of the
// entity, may differ from case to case.
constexpr char const* slotRange = "SlotId::value < SlotId::min or > SlotId::max not allowed";
constexpr char const* tooShort = "the record is too short";

// One case: the records before the last only prepare the mirror and must be accepted; the last
// must make the link throw a message that contains the text.
struct Refusal {
  /// The last one is refused.
  Records records;
  char const* text;
};

// Each case gets a new Mirror, because a refusal is final for its link. The helper applies the
// preparing records, takes a dump, feeds the refused record and then compares the dumps.
template <class Error>
void expectRefusals(std::vector<Refusal> const& refusals) {
  // Taken by value: the pop_back below shortens the copy, while the table stays const.
  for (auto [records, text] : refusals) {
    auto const refused = records.back();
    SCOPED_TRACE(refused);
    records.pop_back();
    Mirror mirror(false);
    mirror.receive(records);
    // Forgets the changes of the preparing records, so that the IsEmpty check below sees nothing
    // but what the refused one caused.
    mirror.listener.take();
    auto const before = dump(mirror.dir);

    auto const raises = ThrowsMessage<Error>(AllOf(HasSubstr("\"owner\""), HasSubstr(text)));
    // A valid record follows in the same input. It would set a flag of the fan, so a link that
    // went on after the refusal would change the model.
    auto const bytes = refused.bytes() + flag(fanId, 0x104, true).bytes();
    EXPECT_THAT([&] { mirror.link.receive(bytes); }, raises);
    // The failure sticks: empty input and a request for output raise the same error with the same
    // text.
    EXPECT_THAT([&] { mirror.link.receive({}); }, raises);
    EXPECT_THAT([&] { mirror.link.output(); }, raises);
    EXPECT_EQ(difference(before, dump(mirror.dir)), "");
    EXPECT_THAT(mirror.listener.take(), IsEmpty());
    // No adapter may stay registered with the demuxer of a link that has failed.
    EXPECT_EQ(mirror.demuxer().reactor().size(), 0u);
  }
}

// Numbers are checked at their full width: 0x10001 cut to 16 bits would be 1, and the removal
// would hit the existing slot 1. Keys of children, removals, constructor arguments and plain
// attributes are all covered.
TEST(InboundRefusal, OfANumberOutOfRange) {
  expectRefusals<Zor::RangeException>({
      {{{slotId, 0x10c, u32(0)}}, "psu/powerSupplySlot/1, midplaneSlotId: SlotId::value <"},
      {{child(slotId, 0x109, u32(1025), freeId())}, slotRange},
      {{child(dirId, 0x102, u32(0), freeId())}, slotRange},
      {{{dirId, -0x102, u32(0x10001)}}, slotRange},
      {{orphan("Inventory::PowerSupply::Slot", u32(1025), freeId())}, slotRange},
      {{syncMode(dirId, 3)}, "3 is no sync mode"},
  });
}

TEST(InboundRefusal, OfAnEntityThatDoesNotFit) {
  constexpr char const* wrongType = "Entity is the wrong type";
  constexpr char const* taken = "is not free to be announced";
  // The cases that start with this have a live entity under freeId(). It is then known but of the
  // wrong type, gone again after its release, or in the way of a second announcement with the same
  // id.
  auto const gpo = orphan("Inventory::Gpo", str("line"), freeId());
  expectRefusals<Zor::AttrLogEntityException>({
      {{gpo, {slotId, 0x106, u64(freeId())}}, wrongType},
      {{{fruId, 0x20a, u64(fruId)}}, wrongType},
      {{gpo, child(fruId, 0x184, str("insides") + u64(freeId()), freeId(1))}, wrongType},
      {{{slotId, 0x105, u64(freeId())}}, "unknown entity"},
      {{gpo, release(freeId(), true), {slotId, 0x105, u64(freeId())}}, "unknown entity"},
      {{orphan("No::Such", {}, freeId())}, "unknown type"},
      {{gpo, gpo}, taken},
      {{child(fruId, 0x209, u8(2), fanId)}, taken},
      {{child(fruId, 0x209, u8(1), slotId)}, taken},
      {{child(fruId, 0x209, u8(2), 0)}, taken},
      {{child(fruId, 0x209, u8(2), 1)}, taken},
      {{child(slotId, 0x109, u32(2), fruId)}, taken},
  });
}

// Lengths inside a payload are held against the bytes that are really there: a text that claims
// 0xffffffff bytes and brings one is too short, as is a section that claims 99.
TEST(InboundRefusal, OfAMalformedRecord) {
  expectRefusals<Zor::AttrLogRecordException>({
      {{{fanId, 0x104, {}}}, tooShort},
      {{{fanId, 0x104, u8(2)}}, "a bool of 2 is neither 0 nor 1"},
      {{{fanId, 0x104, u8(1), 2}}, "variableSize 2 is neither 0 nor 1"},
      {{{fanId, 0x104, u8(1), 0, 16 * 1024 * 1024}}, "over the limit"},
      {{{fruId, 0x183, str("D1")}}, tooShort},
      {{{fruId, 0x183, u32(0xffffffff) + u8(1)}}, tooShort},
      {{{dirId, 0x103, u32(1)}}, tooShort},
      {{{fruId, 0x209, u8(2) + u32(5)}}, tooShort},
      {{{1, 0x88, section(3, str("Inventory::Gpo"))}}, "lacks its section 1"},
      {{{1, 0x88, u8(1) + u32(99) + str("Inventory::Gpo")}}, tooShort},
      {{orphan("Inventory::Gpo", u32(5), freeId())}, tooShort},
      {{marker(fruId, 0x209, 3)}, "no kind of transaction marker"},
      {{{slotId, 0x8e, u32(0x105) + eid(freeId())}}, "cannot have written"},
  });
}

TEST(InboundRefusal, OfAWrapperWithWrongLengths) {
  // Wraps the announcement of fan 2 with whatever lengths the caller gives. The region holds two
  // u32, so 8 is its right length and 7 is one byte short.
  auto const fan = [](std::uint16_t regionLength, std::uint16_t argsLength) {
    return Record{fruId, 144,
                  u16(regionLength) + u16(argsLength) + u32(0x209) + u32(0) + u8(2) +
                      eid(freeId())};
  };
  expectRefusals<Zor::AttrLogRecordException>({
      {{fan(0, 0)}, "regionLength"},
      {{fan(7, 0)}, "regionLength"},
      {{fan(24, 0)}, "regionLength"},
      {{fan(8, 12)}, "ctorArgsLength"},
      {{fan(8, 22)}, "ctorArgsLength"},
      {{fan(8, 14)}, tooShort},
      {{{slotId, -144, u16(8) + u16(9) + u32(-0x109)}}, "ctorArgsLength"},
      {{{slotId, 144, u16(8) + u16(0) + u32(0x109)}}, tooShort},
  });
}

TEST(InboundRefusal, OfAPieceThatDoesNotFit) {
  // The u32 in front of a piece counts the bytes still to come, this piece included: 4 with "ab"
  // leaves 2 missing. A next piece that again says 4, or that says 1, contradicts that and is
  // refused.
  Record const text{fruId, 0x102, u32(4) + raw("ab")};
  // In a queue the index, here 5, comes before the count. Another index or the other queue
  // therefore means another text, even where the count would fit.
  Record const element{dirId, 0x104, u32(5) + u32(4) + raw("ab")};
  constexpr char const* second = "another is still in flight";
  expectRefusals<Zor::AttrLogRecordException>({
      {{text, {fruId, 0x103, u32(4) + raw("cd")}}, second},
      {{element, {dirId, 0x104, u32(6) + u32(4) + raw("cd")}}, second},
      {{element, {dirId, 0x106, u32(5) + u32(2) + raw("c")}}, second},
      {{text, text}, "the text in flight lacks 2"},
      {{element, {dirId, 0x104, u32(5) + str("c")}}, "the text in flight lacks 2"},
      {{{fruId, 0x102, u32(1) + raw("ab")}}, "are to come"},
      {{{fruId, 0x102, u32(0xffffffff) + raw("ab")}}, "are to come"},
      {{{fruId, 0x102, u16(0)}}, tooShort},
  });
}

TEST(InboundRefusal, OfEverythingThatAReadOnlyPeerSends) {
  auto const dir = populatedSlotDir();
  auto const before = dump(dir);
  using Make = Record (*)(Id);
  // Functions of the id, because the id of the directory is known only after it has been mounted
  // on the link of that round.
  Make const writes[] = {
      [](Id id) { return flag(id, 0x107, false); },
      [](Id id) {
        return Record{id, -0x102, u32(1)};
      },
      [](Id id) { return child(id, 0x102, u32(9), freeId()); },
      [](Id id) {
        return Record{id, -144, u16(8) + u16(0) + u32(-0x102) + u32(1)};
      },
      [](Id id) { return beginMarker(id, 0x102); },
      [](Id id) { return endMarker(id, 0x104); },
      [](Id id) { return syncMode(id, 1); },
      [](Id id) { return release(id, true); },
      [](Id id) {
        return Record{id, 0x8d, u8(0)};
      },
      [](Id) { return orphan("Inventory::Gpo", str("line"), freeId()); },
  };
  for (auto const write : writes) {
    // A new link each time, since a refused write ends the old one; the directory is shared and
    // must still match the first dump after every round.
    Link owner(options(Link::Role::owner));
    owner.mount(dir);
    drain(owner);
    auto const record = write(idOn(owner, dir));
    // A record with attr 0x88 announces an entity that does not exist yet, so the message cannot
    // give a name as it does for "psu".
    auto const text = std::string("write-update from readonly proxy: ") +
                      (record.attr == 0x88 ? "a new entity" : "psu") + " peerName: mirror";
    EXPECT_THAT([&] { owner.receive(record.bytes()); },
                ThrowsMessage<Zor::InternalException>(testing::EndsWith(text)))
        << record;
    EXPECT_EQ(difference(before, dump(dir)), "") << record;
  }
}

TEST(InboundRefusal, OfWhatOnlyTheOwnerMaySay) {
  auto const dir = ps::slotDirFactory("psu");
  // Only the first pair is spelt out; the braces after it take their type from it.
  for (auto const& [attr, text] : {std::pair(0x8c, "did not announce"), {0x8d, "only the owner"}}) {
    // With the second argument true the link no longer answers 0x8d with the read-only message, as
    // it does in the test above, so the record gets as far as the check for its own attribute.
    Link owner(options(Link::Role::owner, true));
    owner.mount(dir);
    auto const bytes = Record{idOn(owner, dir), attr, u8(1)}.bytes();
    EXPECT_THAT([&] { owner.receive(bytes); }, ThrowsMessage<Zor::Exception>(HasSubstr(text)));
  }
}

} // namespace
} // namespace test::peer
