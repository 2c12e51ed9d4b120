// "scripts/test tsan" runs this under ThreadSanitizer.

#include "tests/support/Chassis.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"
#include "tests/support/Reflection.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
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
  chassis.reflects = false;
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

/// Runs `work(0)` and `work(1)` in two threads at once, and returns what each returned.
template <class Work>
auto inTwoThreads(Work work) {
  std::invoke_result_t<Work, unsigned int> results[2];
  {
    std::jthread const first([&] { results[0] = work(0); });
    std::jthread const second([&] { results[1] = work(1); });
  }
  return std::pair(results[0], results[1]);
}

// Links share the process's list of links, the serial of entity ids, and a mirror that receives a
// root reads every other link. So one lock covers every link of the process: making and destroying
// one, each of its calls, and each change to a tree that is mounted on one.
std::mutex linksLock;

/// Mirrors a tree of its own over three pairs of links in turn, one after the other, and moves the
/// bytes a little at a time, so that the other thread's links run in between.
std::pair<std::string, std::string> mirrorATreeOfItsOwn(unsigned int seed) {
  Chassis chassis;
  auto const slotsCopy = ps::slotDirFactory("psu");
  auto const fixedCopy = ps::fixedDirFactory("fixed");
  Random random(seed);
  std::optional<Connection> links;
  for (unsigned int round = 0; round < 600; ++round) {
    std::scoped_lock const held(linksLock);
    if (round % 200 == 0) {
      links.reset();
      links.emplace(seed == 1);
      links->mount(chassis.slots, slotsCopy);
      links->mount(chassis.fixed, fixedCopy);
    }
    for (int count = 0; count < 3; ++count) chassis.changeAtRandom(random);
    auto const fromOwner = links->owner.output();
    links->mirror.receive(fromOwner);
    links->owner.outputSent(fromOwner.size());
    auto const fromMirror = links->mirror.output();
    links->owner.receive(fromMirror);
    links->mirror.outputSent(fromMirror.size());
  }
  std::scoped_lock const held(linksLock);
  links->settle();
  links.reset();
  return {dump(chassis.slots, chassis.fixed), dump(slotsCopy, fixedCopy)};
}

TEST(Threads, EachMirrorATreeOfTheirOwnOverLinksOfTheirOwnUnderOneLock) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  auto const [first, second] = inTwoThreads(mirrorATreeOfItsOwn);
  EXPECT_EQ(difference(first.first, first.second), "");
  EXPECT_EQ(difference(second.first, second.second), "");
}

struct Counter : Zor::GenericReactor {
  void onAttribute(Zor::AttributeId, Ptr<GenericIf const> const&) override { ++heard; }

  unsigned int heard = 0;
};

/// Builds and reads a tree through the generic interface alone, as a tool does.
std::string reflectOnATreeOfItsOwn(unsigned int seed) {
  auto const* type = Zor::ZorType::typeNode("Inventory::PowerSupply::SlotDir");
  auto const dir = Zor::wrap(type->newEntity("psu", nullptr));
  auto const slots = type->attr("powerSupplySlot");
  auto const counter = Zor::make<Counter>();
  counter->notifierIs(dir);
  std::string seen;
  for (unsigned int round = 0; round < 300; ++round) {
    auto const key = slots->keyType()->genericIf(Zor::format("%u", 1 + round % 7), false);
    auto const slot = dir->attributeOp({slots->attributeId(), Op::opSet}, nullptr,
                                       Zor::make<GenericIf::List_>(GenericIf::List{key}));
    auto const minPower = slot->type()->attr("minPower");
    set(slot, "minPower", minPower->type()->genericIf(Zor::format("%u", round + seed), false));
    auto const fru = set(slot, "fru", Zor::make<GenericIf::List_>(GenericIf::List{key}));
    set(fru, "serialNum", Zor::wrap(Zor::String8(Zor::format("SN%u", round))));
    auto const fullName = entityOf(fru)->fullName();
    seen = shown(get(slot, "minPower"));
    seen.append(" ").append(fullName.view());
    for (auto at = dir->attributeIteratorConst(slots->attributeId()); at; ++at) {
      seen.append(" ").append(shown(dir->attributeIterator_iterObj(at)));
    }
    if (round % 3 == 0) request(dir, "powerSupplySlot", Op::opDel, key);
  }
  return seen + Zor::format(" heard %u", counter->heard).charPtr();
}

TEST(Threads, EachReflectOnATreeOfTheirOwnWithThreadSafePointers) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  auto const alone = std::pair(reflectOnATreeOfItsOwn(0), reflectOnATreeOfItsOwn(1));
  EXPECT_EQ(inTwoThreads(reflectOnATreeOfItsOwn), alone);
}

} // namespace
} // namespace test
