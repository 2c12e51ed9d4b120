// What a host call, a record or an unmount costs beside a large tree on the same link. Each costs
// what it touches, so each pair of sizes must give nearly the same time. A step that walks the
// whole link shows as a ratio near the ratio of the sizes.
//
// A step costs microseconds where it touches little and milliseconds where it walks, and the link
// it needs takes long to build. So each benchmark builds its link once, and times a fixed number of
// rounds, each of as many steps as fill a few milliseconds. Every step leaves the link as it found
// it, so that the steps are equal; and the trees must still agree at the end.

#include "bench/Heap.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"
#include "tests/support/PeerRecords.h"
#include "tests/support/Trees.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bench {
namespace {

using namespace test;

/// The processor time of this thread, which the load of the machine does not lengthen, so that a
/// ratio of two figures is the same on a busy machine as on an idle one.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

/// What each round of steps lasts at least: long enough that a hiccup of the machine does not
/// decide the figure, short enough that a step which walks the link still gets a round to itself.
constexpr double roundSeconds = 0.005;
constexpr int rounds = 10;

/// The entities that a populated slot brings onto a link, the one that its directory shares left
/// out.
constexpr unsigned int entitiesInASlot = 20;

/// Times `step` in rounds, and gives the processor time of one step, or of one of its `items`, as
/// the time of an iteration: the benchmark uses manual time and `rounds` iterations. Its CPU column
/// is then that of a whole round. `prepare`, if given, runs untimed before each step. A failure,
/// such as a link that a step has closed, fails the benchmark.
void timeSteps(benchmark::State& state, std::function<void()> const& step,
               std::function<void()> const& prepare = nullptr, double items = 1) {
  // The seconds of `count` steps.
  auto const run = [&](std::size_t count) {
    if (!prepare) {
      auto const begin = threadSeconds();
      for (std::size_t done = 0; done < count; ++done) step();
      return threadSeconds() - begin;
    }
    double seconds = 0;
    for (std::size_t done = 0; done < count; ++done) {
      prepare();
      auto const begin = threadSeconds();
      step();
      seconds += threadSeconds() - begin;
    }
    return seconds;
  };
  try {
    // The first step warms the caches, and the next ones tell how many fill a round.
    run(1);
    std::size_t count = 0;
    double spent = 0;
    do {
      spent += run(1);
      ++count;
    } while (spent < roundSeconds / 2);
    double const each = spent / double(count);
    auto const steps = std::max<std::size_t>(1, std::size_t(std::ceil(roundSeconds / each)));

    for (auto _ : state) state.SetIterationTime(run(steps) / double(steps) / items);
    state.counters["steps"] = double(steps);
  } catch (std::exception const& error) {
    state.SkipWithError(error.what());
  }
}

/// The benchmark at a smaller and a larger size.
void registerSizes(char const* name, void (*work)(benchmark::State&), int few, int many) {
  benchmark::RegisterBenchmark(name, work)
      ->Arg(few)
      ->Arg(many)
      ->UseManualTime()
      ->Iterations(rounds)
      ->Unit(benchmark::kMicrosecond);
}

/// Trees and their copies.
using Trees = std::vector<std::pair<Ptr<ps::SlotDir>, Ptr<ps::SlotDir>>>;

/// Both ends have nothing left to send, the link is open, its ledgers hold, and the trees agree.
void requireAgreement(benchmark::State& state, Connection& connection, Trees const& trees) {
  if (state.error_occurred()) return;
  try {
    connection.settle();
  } catch (std::exception const& error) {
    return state.SkipWithError(error.what());
  }
  require(state, connection.owner.idle() && connection.mirror.idle(), "the link is not idle");
  require(state, connection.owner.demuxer().audit().empty(), "the owner's ledger is wrong");
  require(state, connection.mirror.demuxer().audit().empty(), "the mirror's ledger is wrong");
  for (auto const& [dir, copy] : trees) {
    require(state, dump(dir) == dump(copy), "the mirror differs");
  }
}

void takeOff(Link& link, Ptr<Zor::Entity> const& entity) {
  entity->zorNboAttrLogSaDel(link.demuxer().out());
}

void putOn(Link& link, Ptr<Zor::Entity> const& entity) {
  entity->zorNboAttrLogSaIs(link.demuxer().adapterFlags(), 1, link.demuxer().out(), nullptr);
}

void move(Ptr<Zor::Entity> const& entity, Link& from, Link& to) {
  entity->zorNboAttrLogSa(from.demuxer().out())->doRemountSelf(to.demuxer().out());
}

Ptr<ps::Fan> firstFan(Ptr<ps::SlotDir> const& dir) {
  return dir->powerSupplySlot(SlotId(1))->fru()->fan(ps::FanId(1));
}

/// An entity and everything that it holds as its children.
void addFamily(std::vector<Ptr<Zor::Entity>>& family, Zor::Entity& entity) {
  family.emplace_back(&entity);
  entity.zorForEachTarget([&](Zor::AttributeId, Zor::Entity& target, bool owned) {
    if (owned) addFamily(family, target);
  });
}

/// A populated tree and its copy, settled on a connection.
struct Mirrored {
  explicit Mirrored(unsigned int slots, bool mirrorWrites = false)
      : dir(populatedSlotDir(slots)), connection(mirrorWrites) {
    connection.mount(dir, copy);
    connection.settle();
  }

  /// Mounts a root of one slot beside the large one, on both ends.
  void mountSmall() {
    connection.mount(small, smallCopy);
    connection.settle();
  }

  Ptr<ps::SlotDir> const dir;
  Ptr<ps::SlotDir> const copy = ps::slotDirFactory("psu");
  Ptr<ps::SlotDir> const small = populatedSlotDir(1, "small");
  Ptr<ps::SlotDir> const smallCopy = ps::slotDirFactory("small");
  Connection connection;
};

// The owner's host takes the adapter of one fan off the link and puts it back. The peer releases
// the fan and hears of it again, and what refers to it is written again.
void putBackAdapter(benchmark::State& state) {
  Mirrored link(state.range());
  auto const fan = firstFan(link.dir);
  timeSteps(state, [&] {
    takeOff(link.connection.owner, fan);
    putOn(link.connection.owner, fan);
    link.connection.settle();
  });
  requireAgreement(state, link.connection, {{link.dir, link.copy}});
}

// The owner's host moves the adapter of one fan to a link that carries nothing else, and back.
void moveAdapter(benchmark::State& state) {
  Mirrored link(state.range());
  Connection beside;
  auto const fan = firstFan(link.dir);
  auto const settle = [&] {
    for (bool moved = true; moved;) {
      auto const here = link.connection.settle();
      auto const there = beside.settle();
      moved = here.fromOwner + here.fromMirror + there.fromOwner + there.fromMirror > 0;
    }
  };
  timeSteps(state, [&] {
    move(fan, link.connection.owner, beside.owner);
    settle();
    move(fan, beside.owner, link.connection.owner);
    settle();
  });
  requireAgreement(state, link.connection, {{link.dir, link.copy}});
  require(state, beside.owner.idle() && beside.mirror.idle(), "the side link is not idle");
}

// Both ends unmount a root of one slot, and mount it again, beside a root of many slots. The
// mirror lets go of its copy first, the owner then withdraws the root, and neither may look at the
// other root to find what goes.
void unmountRoot(benchmark::State& state) {
  Mirrored link(state.range());
  auto& connection = link.connection;
  auto const& small = link.small;
  auto const& smallCopy = link.smallCopy;
  link.mountSmall();
  timeSteps(state, [&] {
    connection.mirror.unmount(smallCopy);
    connection.owner.unmount(small);
    connection.settle();
    connection.mount(small, smallCopy);
    connection.settle();
  });
  requireAgreement(state, connection, {{link.dir, link.copy}, {small, smallCopy}});
}

// A supply comes and goes in a root of one slot, at a mirror whose host has taken the adapters of
// every entity of the other root's slots off the link. None of those is the one that arrives.
void hotSwapBesideOff(benchmark::State& state) {
  Mirrored link(state.range());
  auto& connection = link.connection;
  auto const& small = link.small;
  auto const& smallCopy = link.smallCopy;
  link.mountSmall();
  std::vector<Ptr<Zor::Entity>> off;
  for (auto const& slot : link.copy->powerSupplySlot()) addFamily(off, *slot);
  for (auto const& entity : off) takeOff(connection.mirror, entity);
  state.counters["off"] = double(off.size());

  auto const slot = small->powerSupplySlot(SlotId(1));
  timeSteps(state, [&] {
    slot->fruDel();
    connection.settle();
    populate(*slot->fruIs(SlotId(1)), 1);
    connection.settle();
  });
  requireAgreement(state, connection, {{small, smallCopy}});
}

/// A writing mirror whose host has taken the adapters of every entity of the large root's slots off
/// the link, and which has made a fan of its own in the small root.
struct MirroredWithLent : Mirrored {
  explicit MirroredWithLent(unsigned int slots) : Mirrored(slots, true) {
    mountSmall();
    for (auto const& slot : copy->powerSupplySlot()) addFamily(off, *slot);
    for (auto const& entity : off) takeOff(connection.mirror, entity);
    made = smallCopy->powerSupplySlot(SlotId(1))->fru()->fanIs(ps::FanId(200));
    connection.settle();
  }

  std::vector<Ptr<Zor::Entity>> off;
  Ptr<ps::Fan> made;
};

// That mirror's host puts its own fan's adapter back. The fan is announced anew, and what refers
// to it is written again: not what the entities that the host has off the link refer to.
void putBackBesideLent(benchmark::State& state) {
  MirroredWithLent link(state.range());
  state.counters["off"] = double(link.off.size());
  timeSteps(state, [&] {
    takeOff(link.connection.mirror, link.made);
    putOn(link.connection.mirror, link.made);
    link.connection.settle();
  });
  requireAgreement(state, link.connection, {{link.small, link.smallCopy}});
}

// The owner's host has taken the adapters of a fan that the mirror made in each slot off the link.
// Both ends unmount a root of one slot and mount it again: the owner looks at what it has lent in
// that root alone.
void unmountBesideLent(benchmark::State& state) {
  Mirrored link(state.range(), true);
  auto& connection = link.connection;
  link.mountSmall();
  for (auto const& slot : link.copy->powerSupplySlot()) slot->fru()->fanIs(ps::FanId(200));
  connection.settle();
  for (auto const& slot : link.dir->powerSupplySlot())
    takeOff(connection.owner, slot->fru()->fan(ps::FanId(200)));
  timeSteps(state, [&] {
    connection.mirror.unmount(link.smallCopy);
    connection.owner.unmount(link.small);
    connection.settle();
    connection.mount(link.small, link.smallCopy);
    connection.settle();
  });
  requireAgreement(state, connection, {{link.small, link.smallCopy}});
}

// One fan's adapter off and on again in a root of 16 slots, on a link that has carried 8 roots of
// range / 8 slots and unmounted them, against the same on a fresh link. Once the large tree is
// gone, the link must neither cost nor hold what it did while it carried that tree.
void putBackAfter(benchmark::State& state) {
  Connection connection;
  connection.settle();
  tidyHeap();
  auto const before = liveBytes();
  if (auto const slots = unsigned(state.range()) / 8) {
    Trees large;
    for (int root = 0; root < 8; ++root) {
      auto const name = Zor::format("large%d", root);
      large.emplace_back(populatedSlotDir(slots, name), ps::slotDirFactory(name));
      connection.mount(large.back().first, large.back().second);
    }
    connection.settle();
    for (auto const& [dir, copy] : large) {
      connection.mirror.unmount(copy);
      connection.owner.unmount(dir);
    }
    connection.settle();
  }
  tidyHeap();
  // Only the link holds what is left.
  if (state.range() > 0) {
    auto const left = double(liveBytes()) - double(before);
    state.counters["heapLeftAfterPeak"] = left;
    // The tables of a fresh link, and the allocator's rounding: nothing in proportion to the tree.
    require(state, left < 64 * 1024, "the link holds what the large tree needed");
  }

  auto const dir = populatedSlotDir(16, "small");
  auto const copy = ps::slotDirFactory("small");
  connection.mount(dir, copy);
  connection.settle();
  auto const fan = firstFan(dir);
  timeSteps(state, [&] {
    takeOff(connection.owner, fan);
    putOn(connection.owner, fan);
    connection.settle();
  });
  requireAgreement(state, connection, {{dir, copy}});
}

// A mirror that is up to date stops reading, and the owner replaces every supply three times. The
// mirror then catches up, a capacity's worth of records at a time: each slot's share of that costs
// the same however many slots there are. The time is that of one slot.
void catchUp(benchmark::State& state) {
  Mirrored link(state.range());
  unsigned int seed = 0;
  timeSteps(
      state, [&] { link.connection.settle(); },
      [&] {
        for (int swap = 0; swap < 3; ++swap) {
          ++seed;
          for (auto const& slot : link.dir->powerSupplySlot()) {
            slot->fruDel();
            populate(*slot->fruIs(slot->slotId()), seed);
          }
        }
      },
      double(state.range()));
  requireAgreement(state, link.connection, {{link.dir, link.copy}});
}

/// A mirror with about `range` of the owner's entities on its link, in roots of at most the most
/// slots that a root can have, beside a small root. Bytes come to it as from a peer that is written
/// by hand, and it answers the real owner.
struct LargeMirror {
  explicit LargeMirror(benchmark::State& state, bool mirrorWrites = false)
      : connection(mirrorWrites) {
    auto const slots = unsigned(state.range()) / entitiesInASlot;
    auto const roots = (slots + SlotId::max - 1) / SlotId::max;
    for (unsigned int root = 0; root < roots; ++root) {
      auto const name = Zor::format("large%u", root);
      trees.emplace_back(populatedSlotDir(slots / roots, name), ps::slotDirFactory(name));
      connection.mount(trees.back().first, trees.back().second);
    }
    connection.mount(small, smallCopy);
    trees.emplace_back(small, smallCopy);
    connection.settle();
    state.counters["entities"] = double(connection.mirror.demuxer().reactor().size());
  }

  /// The records arrive at the mirror, and what it has to say goes to the owner.
  void receive(Bytes const& bytes) {
    connection.mirror.receive(bytes);
    connection.settle();
  }

  Connection connection;
  Ptr<ps::SlotDir> const small = populatedSlotDir(1, "small");
  Ptr<ps::SlotDir> const smallCopy = ps::slotDirFactory("small");
  Trees trees;
};

/// An id of the owner's kind that no entity of the process has.
constexpr peer::Id unusedOwnersId = std::uint64_t{1} << 40 | 1;

Bytes bytesOf(peer::Records const& records) {
  Bytes bytes;
  for (auto const& record : records) bytes = std::move(bytes) + record.bytes();
  return bytes;
}

// The peer unmounts the small root and mounts it again. The mirror has announced nothing there, so
// it has nothing to withdraw.
void mountRecord(benchmark::State& state) {
  LargeMirror mirror(state);
  auto const root = idOn(mirror.connection.owner, mirror.small);
  auto const bytes = bytesOf({{root, 0x8d, u8(0)}, {root, 0x8d, u8(1)}});
  timeSteps(state, [&] { mirror.receive(bytes); });
  requireAgreement(state, mirror.connection, mirror.trees);
}

// The peer announces an empty root that the mirror does not follow, mounts it and lets it die.
void tinyRoot(benchmark::State& state) {
  LargeMirror mirror(state);
  auto const bytes =
      bytesOf({peer::orphan(ps::SlotDir::zorTypeName, str("visiting"), unusedOwnersId),
               {unusedOwnersId, 0x8d, u8(1)},
               peer::release(unusedOwnersId, true)});
  timeSteps(state, [&] { mirror.receive(bytes); });
  requireAgreement(state, mirror.connection, mirror.trees);
}

// Where both ends write, the mirror has made a referent of its own for the small root's slot's
// `present`, and the peer reports that it does not know it. The mirror announces the referent
// again by itself, under a new id, and writes again what refers to it.
void unknownReferent(benchmark::State& state) {
  LargeMirror mirror(state, true);
  auto const slot = mirror.small->powerSupplySlot(SlotId(1));
  auto const present = Zor::make<Inventory::Gpo>("the mirror's own");
  mirror.smallCopy->powerSupplySlot(SlotId(1))->presentIs(present);
  mirror.connection.settle();
  auto const holder = idOn(mirror.connection.owner, slot);
  timeSteps(state, [&] {
    auto const referent = idOn(mirror.connection.mirror, present);
    mirror.receive(bytesOf({{holder, 0x8e, u32(0x105) + eid(referent)}}));
  });
  requireAgreement(state, mirror.connection, mirror.trees);
  require(state, slot->present() && slot->present()->name() == "the mirror's own",
          "the owner has lost the referent");
}

// The owner has released as dead every fan of the large roots and left it in its fru, and those
// outnumber the rest. A fan that the owner announces in the small root's fru and releases as dead
// takes the place of the one before it, which dies: neither costs what the dead fans beside it are.
void deathBesideDead(benchmark::State& state) {
  LargeMirror mirror(state);
  auto& connection = mirror.connection;
  for (auto const& [dir, copy] : mirror.trees) {
    if (dir == mirror.small) continue;
    for (auto const& slot : dir->powerSupplySlot()) {
      for (unsigned char number = 3; number <= 40; ++number) slot->fru()->fanIs(ps::FanId(number));
    }
  }
  auto const fru = mirror.small->powerSupplySlot(SlotId(1))->fru();
  fru->fanIs(ps::FanId(200));
  connection.settle();
  peer::Records released;
  for (auto const& [dir, copy] : mirror.trees) {
    if (dir == mirror.small) continue;
    for (auto const& slot : dir->powerSupplySlot()) {
      for (auto const& fan : slot->fru()->fan())
        released.push_back(peer::release(idOn(connection.owner, fan), true));
    }
  }
  mirror.receive(bytesOf(released));
  state.counters["dead"] = double(released.size());

  auto const parent = idOn(connection.owner, fru);
  auto id = unusedOwnersId;
  timeSteps(state, [&] {
    id += 4;
    mirror.receive(bytesOf({peer::child(parent, 0x209, u8(200), id), peer::release(id, true)}));
  });
  requireAgreement(state, connection, mirror.trees);
}

/// The multiplier of a Fibonacci hash, and its inverse modulo 2^64.
constexpr std::uint64_t golden = 0x9e3779b97f4a7c15;
constexpr std::uint64_t inverse(std::uint64_t odd) {
  std::uint64_t inverse = odd;
  for (int step = 0; step < 5; ++step) inverse *= 2 - odd * inverse;
  return inverse;
}

/// Odd ids of the owner's kind that a peer could choose against a table that places an id by the
/// bits from 32 on of (id ^ high word) * golden: those bits agree up to bit 49, so every id falls
/// into one cell of any table up to 2^18 cells. The ordinary ones are contiguous, as an owner hands
/// them out.
std::vector<peer::Id> peersIds(std::size_t count, bool colliding) {
  std::vector<peer::Id> ids;
  for (std::uint64_t index = 0; ids.size() < count; ++index) {
    if (!colliding) {
      ids.push_back(unusedOwnersId + 2 * index);
      continue;
    }
    for (std::uint64_t low : {0, 1}) {
      auto const mixed = (index + 1) << 50 | std::uint64_t{0x2a5a5} << 32 | low;
      auto const x = mixed * inverse(golden);
      auto const high = x >> 32;
      auto const id = high << 32 | (std::uint32_t(x) ^ high);
      if (id & 1 && high) ids.push_back(id);
    }
  }
  return ids;
}

// The peer has announced `range` roots that the mirror does not follow, by ids of its choice. A
// record for one of them is skipped, and one more such root comes and goes. Neither may cost more
// for ids that the peer picked to share a cell.
template <bool colliding>
void peersRoots(benchmark::State& state) {
  Mirrored link(1);
  auto& connection = link.connection;
  auto ids = peersIds(std::size_t(state.range()) + 1, colliding);
  auto const visiting = ids.back();
  ids.pop_back();
  peer::Records announced;
  for (auto const id : ids) {
    announced.push_back(
        peer::orphan(ps::SlotDir::zorTypeName, str(Zor::format("r%llu", 0ull + id).view()), id));
  }
  auto const before = threadSeconds();
  connection.mirror.receive(bytesOf(announced));
  connection.settle();
  state.counters["announceMs"] = (threadSeconds() - before) * 1e3;

  auto const bytes = bytesOf({peer::flag(ids[ids.size() / 2], 0x107, true),
                              peer::orphan(ps::SlotDir::zorTypeName, str("visiting"), visiting),
                              peer::release(visiting, true)});
  timeSteps(state, [&] {
    connection.mirror.receive(bytes);
    connection.settle();
  });
  requireAgreement(state, connection, {{link.dir, link.copy}});
}

/// Names of one length. The colliding ones all have the same string hash: each is one of two
/// blocks of six letters that take the hash to the same state, thirteen times over, which a peer
/// finds in a fraction of a second.
std::vector<Zor::String8> peersNames(std::size_t count, bool colliding) {
  std::vector<Zor::String8> names;
  if (!colliding) {
    for (std::size_t index = 0; index < count; ++index)
      names.emplace_back(Zor::format("%078zu", index));
    return names;
  }
  static std::vector<std::pair<std::string, std::string>> const blocks = [] {
    std::vector<std::pair<std::string, std::string>> blocks;
    std::uint32_t state = 2166136261u;
    auto const after = [](std::uint32_t state, std::string const& block) {
      for (unsigned char byte : block) state = (state ^ byte) * 16777619u;
      return state;
    };
    // Six letters or digits that a counter picks at random.
    auto const block = [](std::uint64_t number) {
      static constexpr std::string_view alphabet =
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      number = (number + 1) * 0x9e3779b97f4a7c15;
      number ^= number >> 29;
      std::string letters;
      for (int letter = 0; letter < 6; ++letter, number /= alphabet.size())
        letters += alphabet[number % alphabet.size()];
      return letters;
    };
    while (blocks.size() < 13) {
      std::unordered_map<std::uint32_t, std::string> seen;
      for (std::uint64_t number = blocks.size() << 32;; ++number) {
        auto letters = block(number);
        auto const [other, fresh] = seen.try_emplace(after(state, letters), letters);
        if (fresh || other->second == letters) continue;
        blocks.emplace_back(other->second, std::move(letters));
        state = other->first;
        break;
      }
    }
    return blocks;
  }();
  for (std::size_t index = 0; index < count; ++index) {
    std::string name;
    for (std::size_t bit = 0; bit < blocks.size(); ++bit)
      name += index >> bit & 1 ? blocks[bit].second : blocks[bit].first;
    names.emplace_back(name);
  }
  return names;
}

// A supply's `deviation` has `range` entries, under names of the owner's choice, which its mirror
// received. One entry changes twice. That may not cost more for names that share a hash.
template <bool colliding>
void peersDeviations(benchmark::State& state) {
  Mirrored link(1);
  auto& connection = link.connection;
  auto const fru = link.dir->powerSupplySlot(SlotId(1))->fru();
  auto const names = peersNames(std::size_t(state.range()), colliding);
  auto const before = threadSeconds();
  for (auto const& name : names) fru->deviationIs(name, true);
  connection.settle();
  state.counters["fillMs"] = (threadSeconds() - before) * 1e3;
  auto const copy = link.copy->powerSupplySlot(SlotId(1))->fru();
  require(state, copy->deviation().size() == fru->deviation().size(), "the mirror lacks entries");
  require(state,
          !colliding || std::ranges::all_of(names,
                                            [&](Zor::String8 const& each) {
                                              return each.hash() == names.front().hash();
                                            }),
          "the names do not share a hash");

  auto const& name = names[names.size() / 2];
  timeSteps(state, [&] {
    fru->deviationIs(name, false);
    connection.settle();
    fru->deviationIs(name, true);
    connection.settle();
  });
  requireAgreement(state, connection, {{link.dir, link.copy}});
}

/// Roots of one populated slot each, mounted and settled beside what the connection carries.
Trees mountRootsOfOneSlot(Connection& connection, int count, char const* prefix = "beside") {
  Trees trees;
  for (int root = 0; root < count; ++root) {
    auto const name = Zor::format("%s%d", prefix, root);
    trees.emplace_back(populatedSlotDir(1, name), ps::slotDirFactory(name));
    connection.mount(trees.back().first, trees.back().second);
  }
  connection.settle();
  return trees;
}

// A writing mirror's host has taken the adapters of every slot but the first off the link; all of
// them refer to one powerOk. It takes the first slot's adapter off and puts it back: the slot's
// reference joins and leaves those of the other lent holders of that referent, and neither looks
// at them.
void putBackBesideSharedReferent(benchmark::State& state) {
  Mirrored link(state.range(), true);
  auto& connection = link.connection;
  auto const first = link.copy->powerSupplySlot(SlotId(1));
  for (auto const& slot : link.copy->powerSupplySlot()) {
    if (slot != first) takeOff(connection.mirror, slot);
  }
  connection.settle();
  timeSteps(state, [&] {
    takeOff(connection.mirror, first);
    putOn(connection.mirror, first);
    connection.settle();
  });
  requireAgreement(state, connection, {{link.dir, link.copy}});
}

// The owner's host takes the adapter of one fan off the link and puts it back, beside other roots
// of one slot each: what refers to the fan is written again, and no root is looked at for it.
void putBackBesideRoots(benchmark::State& state) {
  Connection connection;
  auto const trees = mountRootsOfOneSlot(connection, int(state.range()));
  auto const fan = firstFan(trees.front().first);
  timeSteps(state, [&] {
    takeOff(connection.owner, fan);
    putOn(connection.owner, fan);
    connection.settle();
  });
  requireAgreement(state, connection, trees);
}

// Both ends mount a root of one slot and unmount it, beside other roots of one slot each.
void mountBesideRoots(benchmark::State& state) {
  Connection connection;
  auto trees = mountRootsOfOneSlot(connection, int(state.range()));
  auto const small = populatedSlotDir(1, "small");
  auto const smallCopy = ps::slotDirFactory("small");
  timeSteps(state, [&] {
    connection.mount(small, smallCopy);
    connection.settle();
    connection.mirror.unmount(smallCopy);
    connection.owner.unmount(small);
    connection.settle();
  });
  trees.emplace_back(small, smallCopy);
  connection.mount(small, smallCopy);
  requireAgreement(state, connection, trees);
}

// The owner adds a fan to a supply and removes it, while the process has other mirror links that
// carry nothing: the mirror has no reason to look at them for the fan.
void fanBesideLinks(benchmark::State& state) {
  Mirrored link(1);
  std::vector<std::unique_ptr<Connection>> idle;
  for (int count = 0; count < state.range(); ++count) {
    idle.push_back(std::make_unique<Connection>());
    idle.back()->settle();
  }
  auto const fru = link.dir->powerSupplySlot(SlotId(1))->fru();
  timeSteps(state, [&] {
    fru->fanIs(ps::FanId(200));
    link.connection.settle();
    fru->fanDel(ps::FanId(200));
    link.connection.settle();
  });
  requireAgreement(state, link.connection, {{link.dir, link.copy}});
}

// The mirror's host mounts a root to receive the owner's into, which has not arrived, and
// unmounts it again, beside other roots of one slot each.
void waitingRootBesideRoots(benchmark::State& state) {
  Connection connection;
  auto const trees = mountRootsOfOneSlot(connection, int(state.range()));
  auto const waiting = ps::slotDirFactory("waiting");
  timeSteps(state, [&] {
    connection.mirror.mount(waiting);
    connection.mirror.unmount(waiting);
    connection.settle();
  });
  requireAgreement(state, connection, trees);
}

/// A link on which the owner has mounted `range` referents as roots, which the mirror takes as
/// roots that it does not follow.
struct OrphanRoots {
  explicit OrphanRoots(benchmark::State& state) {
    for (int count = 0; count < state.range(); ++count) {
      roots.push_back(Zor::make<Inventory::Gpo>(Zor::format("line%d", count)));
      connection.owner.mount(roots.back());
    }
    connection.settle();
    state.counters["roots"] = double(connection.mirror.roots().size());
  }

  Connection connection;
  std::vector<Ptr<Inventory::Gpo>> roots;
};

// The owner mounts one more referent as a root and unmounts it.
void orphanRoot(benchmark::State& state) {
  OrphanRoots link(state);
  auto const line = Zor::make<Inventory::Gpo>("one more");
  timeSteps(state, [&] {
    link.connection.owner.mount(line);
    link.connection.settle();
    link.connection.owner.unmount(line);
    link.connection.settle();
  });
  requireAgreement(state, link.connection, {});
  require(state, link.connection.mirror.roots().size() == link.roots.size(),
          "the mirror has lost roots");
}

// The peer releases an id that the mirror does not know, beside those roots.
void unknownRelease(benchmark::State& state) {
  OrphanRoots link(state);
  auto const bytes = bytesOf({peer::release(unusedOwnersId, true)});
  timeSteps(state, [&] {
    link.connection.mirror.receive(bytes);
    link.connection.settle();
  });
  requireAgreement(state, link.connection, {});
  require(state, link.connection.mirror.roots().size() == link.roots.size(),
          "the mirror has lost roots");
}

bool const registered = [] {
  registerSizes("putBackAdapter", putBackAdapter, 64, 1024);
  registerSizes("moveAdapter", moveAdapter, 64, 1024);
  registerSizes("unmountRoot", unmountRoot, 64, 1024);
  registerSizes("hotSwapBesideOff", hotSwapBesideOff, 64, 1024);
  registerSizes("putBackBesideLent", putBackBesideLent, 64, 1024);
  registerSizes("unmountBesideLent", unmountBesideLent, 64, 1024);
  registerSizes("putBackAfter", putBackAfter, 0, 8 * 1024);
  registerSizes("mountRecord", mountRecord, 2'000, 100'000);
  registerSizes("tinyRoot", tinyRoot, 2'000, 100'000);
  registerSizes("unknownReferent", unknownReferent, 2'000, 100'000);
  registerSizes("catchUp", catchUp, 128, 1024);
  registerSizes("deathBesideDead", deathBesideDead, 2'000, 32'000);
  registerSizes("peersRoots", peersRoots<false>, 1'000, 16'000);
  registerSizes("collidingRoots", peersRoots<true>, 1'000, 16'000);
  registerSizes("peersNames", peersDeviations<false>, 250, 8'000);
  registerSizes("collidingNames", peersDeviations<true>, 250, 8'000);
  registerSizes("putBackBesideSharedReferent", putBackBesideSharedReferent, 32, 1024);
  registerSizes("putBackBesideRoots", putBackBesideRoots, 1, 1024);
  registerSizes("mountBesideRoots", mountBesideRoots, 1, 1024);
  registerSizes("fanBesideLinks", fanBesideLinks, 1, 1024);
  registerSizes("waitingRootBesideRoots", waitingRootBesideRoots, 1, 16);
  registerSizes("orphanRoot", orphanRoot, 1'000, 16'000);
  registerSizes("unknownRelease", unknownRelease, 1'000, 16'000);
  return true;
}();

} // namespace
} // namespace bench
