// Four processes in one thread: an owner, two mirrors, and a third mirror that the first one feeds.
// One of them at a time makes random changes, while their links stall, split and break.
//
// WATTBAY_SEEDS=17 replays one seed, and WATTBAY_SEEDS=1-10000 runs a range.

#include "tests/support/Chassis.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace test {
namespace {

void require(bool holds, std::string const& otherwise) {
  if (!holds) throw std::runtime_error(otherwise);
}

/// One direction of a connection, with the bytes that are on their way.
class Stream {
public:
  /// Changes do not travel this way, so an attribute record in it is an echo.
  bool upstream = false;

  explicit Stream(bool congested = false) : congested_(congested) {}

  std::size_t send(Link& from, std::size_t most) {
    auto bytes = from.output();
    bytes = bytes.first(std::min(most, bytes.size()));
    onTheWay_.insert(onTheWay_.end(), bytes.begin(), bytes.end());
    if (upstream) checkForEcho(bytes);
    from.outputSent(bytes.size());
    return bytes.size();
  }

  std::size_t deliver(Link& to, std::size_t most) {
    auto const count = std::min(most, onTheWay_.size() - delivered_);
    to.receive(std::span(onTheWay_).subspan(delivered_, count));
    delivered_ += count;
    if (delivered_ == onTheWay_.size()) onTheWay_.clear(), delivered_ = 0;
    return count;
  }

  void moveAtRandom(Link& from, Link& to, Random& random) {
    if (stalledFor_ > 0) return void(--stalledFor_);
    if (random.oneIn(40)) stalledFor_ = random.below(100);
    static constexpr std::size_t bounds[] = {1, 40, 400, 40'000, 400'000};
    auto const most = 1 + random.below(random.among(bounds));
    if (random.oneIn(150)) congested_ = !congested_;
    if (!congested_) send(from, most);
    for (auto count = random.below(12); congested_ && count > 0; --count) trickle(from);
    auto const split = 1 + random.below(random.among(bounds));
    for (auto count = random.below(60); count > 0 && deliver(to, split) > 0; --count) continue;
  }

private:
  /// Keeps the output so full that each turn of a flow-out ends after its first record.
  void trickle(Link& from) {
    constexpr auto threshold =
        Link::minOutputCapacity - Zor::NboAttrLog::Out::plainMessageSize - 64;
    auto const buffered = from.output().size();
    send(from, buffered - std::min(buffered, threshold));
  }

  void checkForEcho(std::span<std::byte const> bytes) {
    undecoded_.insert(undecoded_.end(), bytes.begin(), bytes.end());
    for (auto const& record : decode(undecoded_, &undecoded_)) {
      if (record.attr == Zor::NboAttrLog::releaseAttrId) continue;
      require(record.attr == Zor::NboAttrLog::unknownReferentAttrId,
              "echoed " + testing::PrintToString(record));
    }
  }

  Bytes onTheWay_;
  std::size_t delivered_ = 0;
  Bytes undecoded_;
  std::size_t stalledFor_ = 0;
  bool congested_;
};

struct Edge {
  std::size_t owner;
  std::size_t mirror;
  std::optional<Connection> links = {};
  Stream down = Stream();
  Stream up = Stream();
  /// The mirror has let go of its copy of the owner's slots, which the owner goes on changing and
  /// referring to. Only a new connection brings that copy up to date again.
  bool mirrorLeftSlots = false;
};

class Simulation {
public:
  explicit Simulation(std::uint64_t seed) : random_(seed), mirrorWrites_(random_.oneIn(2)) {
    if (random_.oneIn(2)) nodes_[0] = {populatedSlotDir(), populatedFixedDir()};
  }

  void run() {
    for (int phase = 0; phase < 6; ++phase) {
      runPhase(phase > 0 && mirrorWrites_ ? random_.below(nodes_.size()) : 0);
      checkIdle();
      if (phase < 5 && !random_.oneIn(3)) continue;
      for (auto& node : nodes_) node.kept.clear();
      settle();
      checkIdle();
      checkNothingIsLeftOver();
    }
  }

private:
  void runPhase(std::size_t writer) {
    for (auto& edge : edges_) {
      bool const writerIsBelow = writer == edge.mirror || (writer == 3 && edge.mirror == 1);
      edge.down.upstream = writerIsBelow;
      edge.up.upstream = !writerIsBelow;
    }
    auto const busyness = 1 + random_.below(6);
    for (auto steps = random_.below(200); steps > 0; --steps) {
      for (auto count = random_.below(busyness + 1); count > 0; --count) {
        nodes_[writer].changeAtRandom(random_);
      }
      for (auto& edge : edges_) step(edge, writer == 0);
    }

    // A new connection makes the owner write, which it must not while a mirror's changes travel.
    if (writer != 0) settle();
    for (auto& edge : edges_) {
      edge.down.upstream = false;
      edge.up.upstream = true;
      if (edge.mirrorLeftSlots) edge.links.reset();
      if (!edge.links) connect(edge);
    }
    settle();
  }

  void step(Edge& edge, bool ownerWrites) {
    if (!edge.links) {
      if (ownerWrites && random_.oneIn(8)) connect(edge);
    } else if (random_.oneIn(150)) {
      edge.links.reset();
    } else if (ownerWrites && random_.oneIn(200)) {
      edge.links->owner.unmount(nodes_[edge.owner].slots);
      edge.links->owner.mount(nodes_[edge.owner].slots);
    } else if (ownerWrites && !edge.mirrorLeftSlots && random_.oneIn(300)) {
      edge.links->mirror.unmount(nodes_[edge.mirror].slots);
      edge.mirrorLeftSlots = true;
    } else {
      edge.down.moveAtRandom(edge.links->owner, edge.links->mirror, random_);
      edge.up.moveAtRandom(edge.links->mirror, edge.links->owner, random_);
    }
  }

  void connect(Edge& edge) {
    edge.mirrorLeftSlots = false;
    edge.down = edge.up = Stream(random_.oneIn(2));
    edge.up.upstream = true;
    edge.links.emplace(mirrorWrites_);
    edge.links->mount(nodes_[edge.owner].slots, nodes_[edge.mirror].slots);
    edge.links->mount(nodes_[edge.owner].fixed, nodes_[edge.mirror].fixed);
  }

  void settle() {
    for (std::size_t moved = 1, round = 0; std::exchange(moved, 0) > 0; ++round) {
      require(round < 10'000, "the links never fall silent");
      for (auto& edge : edges_) {
        if (!edge.links) continue;
        moved += edge.down.send(edge.links->owner, SIZE_MAX);
        moved += edge.down.deliver(edge.links->mirror, SIZE_MAX);
        moved += edge.up.send(edge.links->mirror, SIZE_MAX);
        moved += edge.up.deliver(edge.links->owner, SIZE_MAX);
      }
    }
  }

  void checkIdle() const {
    auto const expected = dump(nodes_[0].slots, nodes_[0].fixed);
    for (auto const& edge : edges_) {
      auto const& [slots, fixed, kept] = nodes_[edge.mirror];
      auto const differs = difference(expected, dump(slots, fixed));
      require(differs.empty(), "mirror " + std::to_string(edge.mirror) + " differs:\n" + differs);
      for (auto const* link : {&edge.links->owner, &edge.links->mirror}) {
        require(link->idle(), "a silent link is not idle");
        for (auto const& adapter : link->demuxer().reactor()) {
          require(!adapter->flowOut() && !adapter->flowIn(), "an idle link has flow state");
        }
      }
    }
  }

  void checkNothingIsLeftOver() const {
    auto const entities = nodes_[0].reachable(false).size();
    for (auto const& edge : edges_) {
      for (auto const* link : {&edge.links->owner, &edge.links->mirror}) {
        auto const adapters = link->demuxer().reactor().size();
        require(adapters == entities, std::to_string(adapters) + " adapters serve " +
                                          std::to_string(entities) + " entities");
      }
    }
  }

  Random random_;
  bool const mirrorWrites_;
  std::array<Chassis, 4> nodes_;
  std::array<Edge, 3> edges_{Edge{0, 1}, Edge{0, 2}, Edge{1, 3}};
};

TEST(Simulation, EveryTreeEqualsTheOwnersWheneverTheLinksAreIdle) {
  unsigned long first = 1, last = 150;
  if (auto const* seeds = std::getenv("WATTBAY_SEEDS")) {
    if (std::sscanf(seeds, "%lu-%lu", &first, &last) == 1) last = first;
  }
  for (auto seed = first; seed <= last; ++seed) {
    try {
      Simulation(seed).run();
    } catch (std::exception const& error) {
      ADD_FAILURE() << "seed " << seed << ": " << error.what();
    }
  }
}

} // namespace
} // namespace test
