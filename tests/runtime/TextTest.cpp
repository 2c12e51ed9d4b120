/*
 * Checks the text form of plain values in both directions: what is written reads back equal, and
 * text that is no value of the type is refused with an exact message. Two helpers carry most
 * cases, one for the round trip and one that turns a refusal into its message.
 */
#include "Zor/core/Text.h"

#include "platform/inventory/Values.h"

#include <gmock/gmock.h>

#include <bit>
#include <cmath>

namespace {

using Hardware::TempSensorPosition;
using testing::HasSubstr;
using Zor::strepToValue;
using Zor::String8;
using Zor::valueToStrep;

template <class V>
void expectForm(V value, char const* text) {
  EXPECT_EQ(valueToStrep(value), text);
  EXPECT_EQ(strepToValue<V>(text), value) << text;
}

// Gives the message of the RangeException, or "accepted" if the text was read. Any other exception
// escapes and fails the test.
template <class V>
std::string refusal(char const* text) {
  try {
    strepToValue<V>(text);
  } catch (Zor::RangeException const& error) {
    return error.what();
  }
  return "accepted";
}

TEST(Text, EachKindOfValueReadsBackWhatItWrites) {
  expectForm(true, "true");
  expectForm(false, "false");
  expectForm<unsigned char>(255, "255");
  expectForm<unsigned short>(65535, "65535");
  expectForm(0xffffffffu, "4294967295");
  expectForm(String8(" two words "), " two words ");
  expectForm(Zor::Name(), "");
  expectForm(Units::Celsius(-0.5), "-0.5");
  expectForm(Units::Watts::unknown(), "-inf");
  expectForm(Inventory::SlotId(1024), "1024");
  expectForm(Hardware::positionInlet, "positionInlet");
  // No name belongs to 77, so the number is written instead and is still read back.
  expectForm(TempSensorPosition(77), "77");
}

TEST(Text, ADoubleKeepsEveryBit) {
  using Limits = std::numeric_limits<double>;
  for (double value : {0.1, -0.0, 1.0 / 3, 1e21, Limits::lowest(), -Limits::min(),
                       Limits::denorm_min(), Limits::infinity()}) {
    auto const back = strepToValue<double>(valueToStrep(value));
    // Comparing bits tells -0.0 from 0.0, which == takes as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << value;
  }
  // NaN is unequal even to itself, so it is checked apart from the loop.
  EXPECT_TRUE(std::isnan(strepToValue<double>(valueToStrep(Limits::quiet_NaN()))));
}

TEST(Text, LeftoversAreReportedWithTheirColumn) {
  // Columns count from 0: the digits take 0 and 1, and the "x" is at 2.
  EXPECT_EQ(refusal<unsigned int>("12x"), "junk at column 2 deserializing 12x");
  EXPECT_EQ(refusal<double>("1.5 "), "junk at column 3 deserializing 1.5 ");
  // The "%s" must come out as it went in, so the input may not serve as a format string.
  EXPECT_EQ(refusal<bool>("true %s"), "junk at column 4 deserializing true %s");
}

TEST(Text, ANumberIsNeverCutToFit) {
  EXPECT_EQ(refusal<unsigned short>("65536"), "65536 is not in 0..65535");
  EXPECT_EQ(refusal<unsigned int>("-1"), "-1 is not in 0..4294967295");
  EXPECT_EQ(refusal<bool>("2"), "2 is not in 0..1");
  // This is 2 to the 64th plus 1, which would wrap to 1 in 64 bits and pass the range check.
  EXPECT_THAT(refusal<unsigned int>("18446744073709551617"), HasSubstr("out of range"));
  EXPECT_THAT(refusal<double>("1e999"), HasSubstr("out of range"));
  // One above 1024, which is accepted as a slot id.
  EXPECT_THAT(refusal<Inventory::SlotId>("1025"), HasSubstr("SlotId::max"));
}

TEST(Text, WhatIsNoValueIsRefused) {
  for (auto const* text : {"", " 1", "+1", "one"}) {
    EXPECT_THAT(refusal<unsigned int>(text), HasSubstr("not a number")) << text;
  }
  // A mere beginning of the name positionInlet does not count as the name.
  EXPECT_THAT(refusal<TempSensorPosition>("positionIn"), HasSubstr("positionIn"));
}

// A word that a named kind does not know is most likely one of its names misspelt.
TEST(Text, AWordThatNamesNothingIsShownBesideTheNames) {
  EXPECT_EQ(refusal<bool>("yes"), "\"yes\" is not a number, nor one of false, true");
  EXPECT_EQ(refusal<Inventory::Requirement>("mandatory"),
            "\"mandatory\" is not a number, nor one of requirementUnknown, requirementOptional, "
            "requirementMandatory");
  EXPECT_EQ(refusal<Environment::Cooling::AirflowDirection>(""),
            "\"\" is not a number, nor one of airflowUnknown, airflowFrontToBack, "
            "airflowBackToFront");
}

TEST(Text, ReadingStopsAtTheEndOfTheRange) {
  String8::IteratorConst begin("a12345", 1);
  // Built on the text of begin, so that both positions refer to the same string.
  String8::IteratorConst const end(begin.text(), 4);
  // Reads the characters at 1, 2 and 3 and leaves begin at the end, 4, though more digits follow.
  // The null pointer only conveys the result type.
  EXPECT_EQ(Zor::sequenceToValue(begin, end, static_cast<long long*>(nullptr)), 123);
  EXPECT_EQ(begin.position(), 4);
}

} // namespace
