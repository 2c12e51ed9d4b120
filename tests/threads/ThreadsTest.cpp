// "scripts/test tsan" runs this under ThreadSanitizer.

#include "tests/support/Chassis.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"
#include "tests/support/Reflection.h"

#include <gtest/gtest.h>

#include <barrier>
#include <latch>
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

struct Counter : Zor::GenericReactor {
  void onAttribute(Zor::AttributeId, Ptr<GenericIf const> const&) override { ++heard; }

  unsigned int heard = 0;
};

/// For each round: `prepare(round)` stores what `held` is to hold, and then `host(round)` runs in
/// one thread while another copies and drops Ptrs of what `held` holds, keeping one of its own for
/// the round. Once both are through, `check(round)` sees what the round left. Returns the rounds
/// whose check failed.
template <class T>
unsigned int whileCopying(Ptr<T> const& held, unsigned int rounds,
                          std::function<void(unsigned int)> const& prepare,
                          std::function<void(unsigned int)> const& host,
                          std::function<bool(unsigned int)> const& check) {
  std::barrier meet(2);
  unsigned int wrong = 0;
  {
    std::jthread const hosting([&] {
      for (unsigned int round = 0; round < rounds; ++round) {
        prepare(round);
        meet.arrive_and_wait();
        host(round);
        meet.arrive_and_wait();
        if (!check(round)) ++wrong;
      }
    });
    std::jthread const copying([&] {
      for (unsigned int round = 0; round < rounds; ++round) {
        meet.arrive_and_wait();
        {
          Ptr<T> const own = held;
          for (int copy = 0; copy < 2000; ++copy) Ptr<T> const again = own;
        }
        meet.arrive_and_wait();
      }
    });
  }
  return wrong;
}

TEST(Threads, AReactorSwitchedInOneThreadKeepsTheCountsOfAnother) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  Ptr<Counter> const reactor = Zor::make<Counter>();
  auto const wrong = whileCopying(
      reactor, 200, [](unsigned int) {},
      [&](unsigned int) {
        for (int flip = 0; flip < 1000; ++flip) reactor->hasNotificationActiveIs(flip % 2);
      },
      [&](unsigned int) { return reactor->references() == 1 && reactor->hasNotificationActive(); });
  EXPECT_EQ(wrong, 0u);
}

TEST(Threads, AMirrorMarkingItsCopyForDeletionKeepsTheCountsOfAnotherThread) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  auto const slots = ps::slotDirFactory("psu");
  auto const slotsCopy = ps::slotDirFactory("psu");
  Connection links;
  links.mount(slots, slotsCopy);
  auto const slot = slots->powerSupplySlotIs(SlotId(1));
  links.settle();
  auto const slotCopy = slotsCopy->powerSupplySlot(SlotId(1));
  Ptr<ps::PowerSupplyFru> fruCopy;
  auto const wrong = whileCopying(
      fruCopy, 1000,
      [&](unsigned int round) {
        slot->fruIs(SlotId(1))->serialNumIs(Zor::format("SN%u", round));
        links.settle();
        fruCopy = slotCopy->fru();
      },
      [&](unsigned int) {
        // The fru dies at the owner, and the mirror marks its copy before it lets go of it.
        slot->fruDel();
        links.settle();
      },
      [&](unsigned int) {
        bool const right = fruCopy && fruCopy->references() == 1 && !slotCopy->fru();
        fruCopy = nullptr;
        return right;
      });
  EXPECT_EQ(wrong, 0u);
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

/// Reads the process's type objects through the generic interface and by index, as a tool that
/// shows the model's types does; every thread shares them.
std::string reflectOnTheTypes(unsigned int) {
  Ptr<Zor::ZorType> const type = ps::Slot::_fwkType();
  std::string seen;
  for (unsigned int round = 0; round < 300; ++round) {
    seen = shown(Zor::wrap(type));
    auto const& attributes = type->attributeQ();
    for (auto const& entry : attributes) {
      auto const attribute = attributes[entry->zor_index()]->value();
      seen.append(" ").append(shown(Zor::wrap(attribute)));
    }
  }
  return seen;
}

TEST(Threads, ReflectOnTheSharedTypesAtOnce) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  auto const alone = reflectOnTheTypes(0);
  EXPECT_EQ(inTwoThreads(reflectOnTheTypes), std::pair(alone, alone));
}

/// Each round, a thread's mounted tree refers to a new referent, which another thread's own tree
/// refers to as well; the mounted tree lets go of it, and then the other thread does, last, while
/// the first one's links go on. The link that knows the referent hears that, under the lock.
TEST(Threads, DropAReferentOfAnotherThreadsMountedTreeUnderTheLock) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  std::barrier meet(2);
  Ptr<Inventory::Gpo> handed;
  std::pair<std::string, std::string> trees;
  unsigned int const rounds = 300;
  {
    std::jthread const mounting([&] {
      Chassis chassis;
      chassis.reflects = false;
      auto const slotsCopy = ps::slotDirFactory("psu");
      auto const fixedCopy = ps::fixedDirFactory("fixed");
      Random random(3);
      std::optional<Connection> links;
      auto const slot = chassis.slots->powerSupplySlotIs(SlotId(1));
      {
        std::scoped_lock const held(linksLock);
        links.emplace();
        links->mount(chassis.slots, slotsCopy);
        links->mount(chassis.fixed, fixedCopy);
      }
      for (unsigned int round = 0; round < rounds; ++round) {
        {
          std::scoped_lock const held(linksLock);
          handed = Zor::make<Inventory::Gpo>(Zor::format("present%u", round));
          slot->presentIs(handed);
          links->settle();
        }
        meet.arrive_and_wait(); // the other thread takes it
        meet.arrive_and_wait();
        {
          std::scoped_lock const held(linksLock);
          slot->presentIs(nullptr);
        }
        meet.arrive_and_wait(); // the other thread lets go of it
        for (int count = 0; count < 3; ++count) {
          std::scoped_lock const held(linksLock);
          chassis.changeAtRandom(random);
          links->settle();
        }
        meet.arrive_and_wait();
      }
      std::scoped_lock const held(linksLock);
      links->settle();
      links.reset();
      trees = {dump(chassis.slots, chassis.fixed), dump(slotsCopy, fixedCopy)};
    });
    std::jthread const referring([&] {
      auto const slots = ps::slotDirFactory("own");
      auto const slot = slots->powerSupplySlotIs(SlotId(1));
      for (unsigned int round = 0; round < rounds; ++round) {
        meet.arrive_and_wait();
        {
          std::scoped_lock const held(linksLock);
          slot->presentIs(std::exchange(handed, nullptr));
        }
        meet.arrive_and_wait();
        meet.arrive_and_wait();
        {
          // The last reference.
          std::scoped_lock const held(linksLock);
          slot->presentIs(nullptr);
        }
        meet.arrive_and_wait();
      }
    });
  }
  EXPECT_EQ(difference(trees.first, trees.second), "");
}

/// Takes the adapters of some slots off its own link, keeps them, and changes the slots outside
/// the lock once that link is gone; the other thread's links start to receive meanwhile.
void changeSlotsTakenOffTheirLink(unsigned int seed, std::latch& taken) {
  Chassis chassis;
  chassis.reflects = false;
  auto const slotsCopy = ps::slotDirFactory("psu");
  auto const fixedCopy = ps::fixedDirFactory("fixed");
  std::vector<Ptr<ps::Slot>> slots;
  std::vector<Ptr<Zor::Entity::ZorNboAttrLogSa>> adapters;
  {
    std::scoped_lock const held(linksLock);
    Connection links;
    links.mount(chassis.slots, slotsCopy);
    links.mount(chassis.fixed, fixedCopy);
    for (unsigned int id = 11; id < 15; ++id)
      slots.push_back(chassis.slots->powerSupplySlotIs(SlotId(id)));
    links.settle();
    for (auto const& slot : slots) {
      adapters.push_back(slot->zorNboAttrLogSaDel(links.owner.demuxer().out()));
      chassis.slots->powerSupplySlotDel(slot->slotId());
    }
    links.settle();
  }
  taken.count_down();
  Random random(seed);
  for (unsigned int round = 0; round < 3000; ++round) {
    auto const& slot = slots[round % slots.size()];
    slot->minPowerIs(Units::Watts(round));
    chassis.changeAtRandom(*slot, random);
  }
}

TEST(Threads, ChangeATreeOffEveryLinkWhileOtherThreadsLinksReceive) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  std::latch taken(1);
  std::pair<std::string, std::string> mirrored;
  {
    std::jthread const changing([&] { changeSlotsTakenOffTheirLink(2, taken); });
    std::jthread const mirroring([&] {
      taken.wait();
      mirrored = mirrorATreeOfItsOwn(1);
    });
  }
  EXPECT_EQ(difference(mirrored.first, mirrored.second), "");
}

/// Enters a tree of its own into the root and finds its entities there by path, under the lock
/// that every user of the root takes; what is outside the root it names without the lock.
std::string enterATreeInTheRoot(unsigned int seed) {
  Zor::Name const name = Zor::format("psu%u", seed);
  auto const slots = ps::slotDirFactory(name);
  std::string seen;
  for (unsigned int round = 0; round < 500; ++round) {
    auto const slot = slots->powerSupplySlotIs(SlotId(1 + round % 3));
    seen = slot->fullName().view();
    std::scoped_lock const held(linksLock);
    Zor::Dir::root()->entryIs(slots);
    auto const path = slot->fullName();
    auto const found = Zor::strepToValue<Ptr<ps::Slot>>(path);
    seen.append(" ").append(path.view()).append(found == slot ? " found" : " lost");
    Zor::Dir::root()->entryDel(name);
  }
  return seen;
}

TEST(Threads, EnterTreesInTheRootAndFindThemThereUnderTheLock) {
  Zor::VFPtrInterface::enableThreadSafePointers = true;
  EXPECT_EQ(inTwoThreads(enterATreeInTheRoot),
            std::pair(std::string("psu0/powerSupplySlot/2 /psu0/powerSupplySlot/2 found"),
                      std::string("psu1/powerSupplySlot/2 /psu1/powerSupplySlot/2 found")));
}

} // namespace
} // namespace test
