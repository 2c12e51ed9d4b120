/*
 * Pins down the string type: it holds any bytes, shares its buffer between copies, and has one
 * empty value however it is made. Ordering, hash, cutting, formatting and the iterator are checked
 * on short literals.
 */
#include "Zor/core/String8.h"

#include <gmock/gmock.h>

#include <sstream>

namespace {

using namespace std::literals;
using Zor::String8;

TEST(String, HoldsAnyBytesAndSharesThem) {
  String8 const text("a\0\xff"sv);
  Zor::Name const name = text;
  EXPECT_EQ(name.view(), "a\0\xff"sv);
  // Equal pointers show that the conversion shares the bytes instead of copying them.
  EXPECT_EQ(name.charPtr(), text.charPtr());
  EXPECT_EQ(text.charPtr()[3], '\0');
  EXPECT_NE(text, "a");
  EXPECT_EQ((std::ostringstream() << text).str(), "a\0\xff"sv);
  EXPECT_EQ(("<" + text + ">").view(), "<a\0\xff>"sv);
}

TEST(String, EveryWayToNothingGivesTheEmptyString) {
  char const* const null = nullptr;
  for (String8 const& empty :
       {String8(), String8(null), String8(""), String8(std::string_view()),
        String8("abc").substr(3, 1), String8() + "", Zor::format("%s", "")}) {
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, null);
    EXPECT_STREQ(empty.charPtr(), "");
    EXPECT_EQ(empty.hash(), String8().hash());
  }
}

TEST(String, OrdersAsUnsignedBytes) {
  EXPECT_LT(String8(), String8("\0"sv));
  EXPECT_LT(String8("ab"), String8("b"));
  // As signed chars, 0x80 would be -128 and sort before "z".
  EXPECT_LT(String8("z"), String8("\x80"));
}

// Both ends of a link walk a collection in the order of this hash.
TEST(String, HashIsFnv1a) { EXPECT_EQ(String8("foobar").hash(), 0xbf9cf968); }

TEST(String, SubstrIsCutToWhatThereIs) {
  String8 const text = "power";
  EXPECT_EQ(text.substr(1, 3), "owe");
  // In 32 bits, 3 + 4294967295 wraps to 2, an end before the start.
  EXPECT_EQ(text.substr(3, ~0u), "er");
  // A negative start counts as 0 and the length stays whole; it does not count from the end.
  EXPECT_EQ(text.substr(-4, 2), "po");
  // Cut to 32 bits, this start would be 0 and give "po".
  EXPECT_EQ(text.substr(1ll << 40, 2), "");
}

TEST(String, FormatHasNoLimitOfLength) {
  std::string const word(10'000, 'w');
  EXPECT_EQ(Zor::format("%s:%d", word.c_str(), -7).view(), word + ":-7");
}

TEST(StringIterator, KeepsItsTextAndGivesTheRest) {
  // The formatted string is a temporary, so the iterator must keep the text alive itself.
  String8::IteratorConst at(Zor::format("fan%d", 12), 3);
  EXPECT_TRUE(at);
  EXPECT_EQ(String8(at), "12");
  at.advance(2);
  EXPECT_TRUE(at.eot());
  EXPECT_EQ(String8(at), "");

  EXPECT_TRUE(String8::Iterator().eot());
  EXPECT_FALSE(String8::IteratorConst("", -1).eot());
}

} // namespace
