// Texts that arrive in pieces, and the input that records arrive in.

#include "tests/attrlog/in/Peer.h"

namespace test::peer {
namespace {

using InboundText = MirrorFixture;

// The count falls with each piece: 6 with "ab", 4 with "cd", 2 with "ef". An empty record does not
// disturb a text in flight, but with none in flight it sets the description to empty.
TEST_F(InboundText, IsAppliedOnceWhenItIsComplete) {
  receive(
      {{fruId, 0x102, u32(6) + raw("ab")}, {fruId, 0x102, {}}, {fruId, 0x102, u32(4) + raw("cd")}});
  EXPECT_THAT(listener.take(), IsEmpty());
  EXPECT_TRUE(hasFlowIn(fruId));

  receive({{fruId, 0x102, u32(2) + raw("ef")}});
  EXPECT_THAT(listener.take(), ElementsAre("description"));
  EXPECT_EQ(fru->description(), "abcdef");
  EXPECT_FALSE(hasFlowIn(fruId));

  receive({{fruId, 0x102, {}}});
  EXPECT_EQ(fru->description(), "");
}

// Whole texts for another attribute, another index or the other queue are applied at once. The
// last pieces then complete what had waited: "ab" with "cd", and "AB" with "CD" at index 5.
TEST_F(InboundText, IsNotSplicedWithAWholeOneThatComesBetween) {
  receive({{fruId, 0x102, u32(4) + raw("ab")},
           {fruId, 0x103, str("xy")},
           {dirId, 0x104, u32(5) + u32(4) + raw("AB")},
           {dirId, 0x106, u32(5) + str("XY")},
           {dirId, 0x104, u32(3) + str("ZZ")},
           {fruId, 0x102, str("cd")},
           {dirId, 0x104, u32(5) + str("CD")}});
  EXPECT_EQ(fru->description(), "abcd");
  EXPECT_EQ(fru->modelName(), "xy");
  EXPECT_EQ(contents(dir->supportedPowerSupplies()), "3=ZZ 5=ABCD");
  EXPECT_EQ(contents(dir->outOfDatePowerSupplies()), "5=XY");
}

TEST_F(InboundText, IsDroppedByAnAbortForEitherQueue) {
  for (int queue : {0x104, 0x106}) {
    // The piece brings 4 of 9 bytes, so it stays in flight until the abort. An abort for 0x106
    // drops it too, although it belongs to 0x104.
    receive({{dirId, 0x104, u32(5) + u32(9) + raw("lost")}, abortMarker(dirId, queue)});
    EXPECT_FALSE(hasFlowIn(dirId));
  }
  // An abort with nothing in flight is harmless, and a new text at the same index starts afresh.
  receive({abortMarker(dirId, 0x104), {dirId, 0x104, u32(5) + str("again")}});
  EXPECT_EQ(contents(dir->supportedPowerSupplies()), "5=again");
}

// Between the two queues only an abort drops a text: the begin and end for 0x106 leave the piece
// for 0x104 alone, as do aborts for attributes that are no queue.
TEST_F(InboundText, OutlastsTheMarkersOfOtherAttributes) {
  receive({{dirId, 0x104, u32(5) + u32(4) + raw("AB")},
           abortMarker(dirId, 0x102),
           beginMarker(dirId, 0x106),
           endMarker(dirId, 0x106),
           {dirId, 0x104, u32(5) + str("CD")},
           {fruId, 0x102, u32(4) + raw("ab")},
           abortMarker(fruId, 0x103),
           {fruId, 0x102, str("cd")}});
  EXPECT_EQ(contents(dir->supportedPowerSupplies()), "5=ABCD");
  EXPECT_EQ(fru->description(), "abcd");
}

TEST_F(InboundText, SilencesOnlyItsOwnAttributeAndOnlyMeanwhile) {
  receive({{fruId, 0x102, u32(4) + raw("ab")}});
  // Changed here while the peer's text is still arriving, so it is not sent: the peer's value is
  // about to replace it. The model name has no text in flight and goes out.
  fru->descriptionIs("overtaken");
  fru->modelNameIs("model");
  receive({{fruId, 0x102, str("cd")}});
  fru->descriptionIs("ours");
  EXPECT_THAT(sent(),
              ElementsAre(Record{fruId, 0x103, str("model")}, Record{fruId, 0x102, str("ours")}));
}

// The sizes make the input wrap at ever other places in a record, and grow while it is wrapped.
TEST_F(InboundText, SurvivesAnySplitOfALongStream) {
  std::vector<Zor::String8> texts;
  Bytes stream;
  for (unsigned int index = 0; index < 60; ++index) {
    // The other texts stay below 60,000 bytes; the one of 5,000,000 at index 50 spans about a
    // hundred pieces of input, so the buffer must grow to hold it.
    texts.push_back(textOfSize(index == 50 ? 5'000'000 : index * 997, index));
    stream =
        std::move(stream) + Record{dirId, 0x104, u32(index) + str(texts.back().view())}.bytes();
  }
  for (std::span<std::byte const> rest = stream; !rest.empty();) {
    // Cuts without regard to records, so headers, indices, counts and texts are all liable to be
    // split.
    auto const size = std::min<std::size_t>(rest.size(), 50021);
    link.receive(rest.first(size));
    rest = rest.subspan(size);
  }
  for (unsigned int index = 0; index < texts.size(); ++index) {
    EXPECT_TRUE(dir->supportedPowerSupplies(index) == texts[index]) << index;
  }

  // 23 bytes each, so that the end of the ring falls on every byte of a record in turn.
  auto const records = flag(fanId, 0x104, true).bytes() + flag(fanId, 0x104, false).bytes();
  auto const before = fan->modificationCount();
  for (int count = 0; count < 70'000; ++count) link.receive(records);
  // Two records a round, setting and clearing the flag in turn, so each is a real change: 70,000
  // times 2. A record lost, repeated or garbled would alter the count.
  EXPECT_EQ(fan->modificationCount() - before, 140'000u);
}

TEST(InboundBytes, AreConfinedByEachAnchorInTurn) {
  auto const in = Zor::make<Zor::NboAttrLog::In>();
  // Seven bytes in all: the outer anchor lets 6 be read and the inner one 4 of these.
  in->append(u32(1) + u16(2) + u8(3));
  {
    Zor::ConnectionInSizeAnchor const outer(*in, 6);
    {
      Zor::ConnectionInSizeAnchor const inner(*in, 4);
      // The failed read consumes nothing, as all 4 bytes are still there for the next call.
      EXPECT_THROW(in->nextBytes(5), Zor::AttrLogRecordException);
      EXPECT_EQ(in->nextBytes(4), 4u);
      EXPECT_THROW(in->nextU8(), Zor::AttrLogRecordException);
    }
    // After the inner 4 only 2 of the outer 6 are left, so an anchor of 3 does not fit. Its
    // failure leaves the outer limit in place, and the u16 can still be read.
    EXPECT_THROW(Zor::ConnectionInSizeAnchor(*in, 3), Zor::AttrLogRecordException);
    EXPECT_EQ(in->nextU16(), 2);
  }
  EXPECT_EQ(in->nextU8(), 3);
}

} // namespace
} // namespace test::peer
