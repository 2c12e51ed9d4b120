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

} // namespace
} // namespace test
