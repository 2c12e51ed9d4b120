// The check that holds two idle ends of a link side by side finds what one end knows and the other
// does not, here between the ends of two different connections, which agree on nothing.

#include "tests/support/Ends.h"
#include "tests/support/Links.h"
#include "tests/support/Trees.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::HasSubstr;

TEST(EndsCheck, FindsIdsThatOnlyOneEndKnows) {
  for (bool const mirrorWrites : {false, true}) {
    SCOPED_TRACE(mirrorWrites ? "mirrorWrites" : "read-only");
    Connection one(mirrorWrites), other(mirrorWrites);
    auto const slots = populatedSlotDir(1), copy = ps::slotDirFactory("psu");
    auto const otherSlots = populatedSlotDir(1), otherCopy = ps::slotDirFactory("psu");
    one.mount(slots, copy);
    other.mount(otherSlots, otherCopy);
    one.settle();
    other.settle();
    EXPECT_EQ(acrossEnds(one.owner, one.mirror), "");
    auto const faults = acrossEnds(one.owner, other.mirror);
    EXPECT_THAT(faults, HasSubstr("is mine at the owner (psu/powerSupplySlot/1) and none at the "
                                  "mirror (nothing)"));
    EXPECT_THAT(faults, HasSubstr("is none at the owner (nothing) and theirs at the mirror (psu)"));
    EXPECT_THAT(acrossEnds(other.owner, one.mirror), HasSubstr("which the peer does not know"));
  }
}

} // namespace
} // namespace test
