/*
 * Checks how FanId, SlotId and an Inventory enumeration compare, print and refuse values. Numbers
 * and text go in through constructors, an instance function and strepToValue(), and input out of
 * range has to raise a RangeException, mostly with its message compared. The cases share no state,
 * so their order does not matter.
 */
#include "tests/support/Trees.h"

#include <gmock/gmock.h>

#include <iomanip>
#include <sstream>

namespace test {
namespace {

using ps::FanId;
using testing::HasSubstr;
using testing::StrEq;
using testing::ThrowsMessage;
using Zor::RangeException;

TEST(FanId, OrdersAsAnUnsignedByte) {
  EXPECT_EQ(FanId(), FanId(0));
  EXPECT_GT(FanId(200), FanId(100));
  EXPECT_LE(FanId(255), FanId(255));
  EXPECT_NE(FanId(1), FanId(2));
}

TEST(FanId, IsWrittenAsANumberAndReadBack) {
  for (int number = 0; number < 256; ++number) {
    FanId const id(static_cast<unsigned char>(number));
    EXPECT_EQ(ps::valueToStrep(id).view(), std::to_string(number));
    EXPECT_EQ(Zor::strepToValue<FanId>(ps::valueToStrep(id)), id);
  }
  // Neither the hex flag nor the width affects the number: 65 comes out without padding, not as 41
  // and not as the character A.
  EXPECT_EQ((std::ostringstream() << std::hex << std::setw(8) << FanId(65)).str(), "65");
}

TEST(FanId, TextThatIsNoByteIsRefusedNamingTheAttribute) {
  // 4294967297 is 2^32 + 1 and would pass as 1 if cut to 32 bits; the text after it does not fit
  // in 64 bits either.
  for (auto const* text : {"256", "-1", "4294967297", "99999999999999999999", "", "fan"}) {
    EXPECT_THAT([&] { Zor::strepToValue<FanId>(text); },
                ThrowsMessage<RangeException>(HasSubstr("attribute value")))
        << text;
  }
}

TEST(FanId, ARangeMayGoOnAfterTheNumberButAWholeTextMayNot) {
  Zor::String8::IteratorConst begin("12x");
  // The constructor moves begin past the digits it reads, so it ends at position 2, on the x.
  EXPECT_EQ(FanId(begin, Zor::String8::IteratorConst("12x", 3)), FanId(12));
  EXPECT_EQ(begin.position(), 2);
  EXPECT_THAT([] { Zor::strepToValue<FanId>("12x"); },
              ThrowsMessage<RangeException>(StrEq("junk at column 2 deserializing 12x")));
}

TEST(SlotId, IsFromOneTo1024) {
  EXPECT_EQ(SlotId().value(), 1u);
  EXPECT_LT(SlotId(1), SlotId(1024));
  for (unsigned int number : {0u, 1025u, ~0u}) {
    EXPECT_THAT([&] { return SlotId(number); },
                ThrowsMessage<RangeException>(
                    StrEq("SlotId::value < SlotId::min or > SlotId::max not allowed")));
  }
}

TEST(Enumeration, InstanceRefusesANumberThatIsNoEnumerator) {
  EXPECT_EQ(Inventory::RequirementInstance(2), Inventory::requirementMandatory);
  EXPECT_THROW(Inventory::RequirementInstance(3), RangeException);
}

} // namespace
} // namespace test
