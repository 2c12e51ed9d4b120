// A tool that links the library but reaches it by name alone, so that it calls nothing in it.

#include <Wattbay.h>
#include <gtest/gtest.h>

TEST(LinkedHost, KeepsTheLibraryAlthoughTheLinkerDropsUnusedOnes) {
  EXPECT_TRUE(Zor::ZorType::typeNode("Inventory::PowerSupply::SlotDir"));
}
