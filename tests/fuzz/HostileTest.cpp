#include "tests/fuzz/Hostile.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::HasSubstr;

// Otherwise the fuzzer would start from streams that are refused at their first record.
TEST(Hostile, RecordedStreamsAreAcceptedExceptByAReadOnlyOwner) {
  for (auto const& input : recordedInputs()) {
    if (static_cast<Victim>(input[0]) == Victim::readOnlyOwner) {
      EXPECT_THAT(survive(input), HasSubstr("write-update from readonly proxy"));
    } else {
      EXPECT_EQ(survive(input), "");
    }
  }
}

TEST(Hostile, RegressionCasesDoNoHarm) {
  for (auto const& [name, input, expected] : regressionCases()) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_NO_THROW(error = survive(input));
    EXPECT_EQ(error.empty(), expected.empty()) << error;
    EXPECT_THAT(error, HasSubstr(expected));
  }
}

} // namespace
} // namespace test
