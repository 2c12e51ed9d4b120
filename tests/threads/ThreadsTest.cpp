// "scripts/test tsan" runs this under ThreadSanitizer.

#include "tests/support/Chassis.h"
#include "tests/support/Dump.h"

#include <gtest/gtest.h>

#include <thread>

namespace test {
namespace {

struct Shared {
  Zor::String8 text = textOfSize(100);
  Ptr<Inventory::Gpo> gpo = Zor::make<Inventory::Gpo>("powerOk");
  Ptr<Inventory::Smbus::Device> device =
      Zor::make<Inventory::Smbus::Device>("pmbus", Hardware::SmbusDeviceId(1));
};

/// Holds its own references to what is shared, so that either thread may be the one that frees it.
std::string changeATree(Shared shared) {
  Chassis chassis;
  Random random(1);
  for (unsigned int round = 0; round < 2000; ++round) {
    auto const slot = chassis.slots->powerSupplySlotIs(SlotId(1 + round % 2));
    slot->powerOkIs(shared.gpo);
    auto const fru = slot->fruIs(slot->slotId());
    fru->deviceBaseIs(shared.device);
    fru->serialNumIs(shared.text);
    fru->deviationIs(shared.gpo->name(), shared.device->deviceId().value() == 1);
    // The random changes may have left the indices where this one would be refused.
    chassis.slots->supportedPowerSuppliesMetadataIs({0, 0});
    chassis.slots->supportedPowerSuppliesIs(round % 5, shared.text);
    auto const wrapped = Zor::wrap(fru);
    wrapped->attributeOp({wrapped->attributeId("kvn"), Zor::GenericIf::AttributeOp::opSet}, nullptr,
                         Zor::wrap(shared.text));
    for (int count = 0; count < 5; ++count) chassis.changeAtRandom(random);
  }
  return dump(chassis.slots, chassis.fixed);
}

TEST(Threads, ShareStringsAndReferentsAndEachChangeATreeOfTheirOwn) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  Shared shared;
  auto const gpo = shared.gpo;
  std::string trees[2];
  {
    std::jthread const first([&, shared]() mutable { trees[0] = changeATree(std::move(shared)); });
    std::jthread const second(
        [&, shared = std::move(shared)]() mutable { trees[1] = changeATree(std::move(shared)); });
  }
  EXPECT_EQ(difference(trees[0], trees[1]), "");
  EXPECT_EQ(gpo->references(), 1u);
}

} // namespace
} // namespace test
