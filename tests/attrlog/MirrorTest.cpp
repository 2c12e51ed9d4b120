#include "tests/support/Dump.h"
#include "tests/support/Links.h"
#include "tests/support/Trees.h"

#include <gtest/gtest.h>

namespace test {
namespace {

TEST(Mirror, ReceivesEveryAttributeAndSaysNothing) {
  auto const slots = populatedSlotDir();
  auto const fixed = populatedFixedDir();
  auto const slotsCopy = ps::slotDirFactory("psu");
  auto const fixedCopy = ps::fixedDirFactory("fixed");
  Connection connection;
  connection.mount(slots, slotsCopy);
  connection.mount(fixed, fixedCopy);

  EXPECT_EQ(connection.settle().fromMirror, 0u);
  EXPECT_EQ(difference(dump(slots, fixed), dump(slotsCopy, fixedCopy)), "");
  EXPECT_TRUE(connection.owner.idle() && connection.mirror.idle());
}

} // namespace
} // namespace test
