#include "tests/fuzz/Hostile.h"

#include "tests/support/Chassis.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"

namespace test {
namespace {

/// A process counts its ids up in these steps.
constexpr unsigned int idStep = 4;

void require(bool holds, std::string const& otherwise) {
  if (!holds) throw std::logic_error(otherwise);
}

Chassis populatedChassis() { return {populatedSlotDir(1), populatedFixedDir(1)}; }

std::string dumpOf(Chassis const& chassis) { return dump(chassis.slots, chassis.fixed); }

void mount(Link& link, Chassis const& chassis) {
  link.mount(chassis.slots);
  link.mount(chassis.fixed);
}

void withRealIds(Bytes& stream, std::uint64_t firstId) {
  auto const standIn = u32(ownersId(0));
  for (std::size_t at = 0; at + 4 <= stream.size(); ++at) {
    if (!std::equal(&standIn[0], &standIn[3], &stream[at])) continue;
    auto const id = u32(firstId + idStep * std::to_integer<unsigned int>(stream[at + 3]));
    std::ranges::copy(id, &stream[at]);
  }
}

std::string errorOf(auto const& call) {
  try {
    call();
    return {};
  } catch (Zor::Exception const& error) {
    std::string const text(error.text().view());
    require(text.starts_with("link to \""), "the error does not name the peer: " + text);
    return text;
  }
}

std::string feed(Link& link, std::span<std::byte const> stream, std::size_t split) {
  auto error = errorOf([&] {
    for (; !stream.empty(); stream = stream.subspan(std::min(split, stream.size()))) {
      link.receive(stream.first(std::min(split, stream.size())));
      auto const faults = link.demuxer().audit();
      require(faults.empty(), "the link's ledger: " + faults);
      drain(link);
    }
  });
  require(errorOf([&] { link.output(); }) == error, "a closed link does not repeat its error");
  return error;
}

/// A tree as its owner would send it on a fresh link.
struct Published {
  explicit Published(Chassis const& chassis) : dump(dumpOf(chassis)) {
    Link link(options(Link::Role::owner));
    mount(link, chassis);
    stream = drain(link);
  }

  void requireToBringUpToDate(Chassis const& mirror) const {
    Link link(options(Link::Role::mirror));
    mount(link, mirror);
    link.receive(stream);
    require(link.idle(), "the mirror has something to say to a fresh link");
    auto const differs = difference(dump, dumpOf(mirror));
    require(differs.empty(), "after a fresh link:\n" + differs);
  }

  std::string dump;
  Bytes stream;
};

Bytes recordChanges(Link& link, Chassis& chassis, std::uint64_t seed) {
  Random random(seed);
  Bytes stream;
  for (int count = 0; count < 12; ++count) {
    chassis.changeAtRandom(random);
    stream = stream + drain(link);
  }
  return stream;
}

Bytes recordOwner(std::uint64_t seed) {
  auto chassis = seed % 4 == 0 ? populatedChassis() : Chassis();
  Link link(options(Link::Role::owner));
  mount(link, chassis);
  auto stream = drain(link);
  stream = stream + recordChanges(link, chassis, seed);
  if (seed % 5 == 0) link.unmount(chassis.slots);
  return stream + drain(link);
}

Bytes recordMirror(std::uint64_t seed) {
  auto const owner = populatedChassis();
  Chassis mirror;
  Connection connection(true);
  mount(connection.mirror, mirror);
  mount(connection.owner, owner);
  connection.settle();

  auto const firstId = idOn(connection.owner, owner.slots);
  auto const idCount = connection.owner.demuxer().reactor().size();
  Bytes stream;
  for (auto record : decode(recordChanges(connection.mirror, mirror, seed))) {
    for (unsigned int n = 0; n < idCount; ++n) {
      if (record.entity == firstId + idStep * n) record.entity = ownersId(n);
      if (record.payload == u64(firstId + idStep * n)) record.payload = u64(ownersId(n));
    }
    stream = std::move(stream) + record.bytes();
  }
  return stream;
}

} // namespace

Bytes hostileInput(Victim victim, Bytes const& stream) {
  return u8(static_cast<std::uint8_t>(victim)) + u8(0) + stream;
}

std::string survive(std::span<std::byte const> input) {
  if (input.size() < inputPrefixSize) return {};
  auto const victim = static_cast<Victim>(std::to_integer<int>(input[0]) % 4);
  auto const split =
      input[1] == std::byte{0} ? input.size() : std::to_integer<std::size_t>(input[1]);
  Bytes stream(input.begin() + inputPrefixSize, input.end());

  bool const isMirror = victim == Victim::mirror || victim == Victim::writingMirror;
  bool const mirrorWrites = victim == Victim::writingMirror || victim == Victim::writableOwner;
  auto const chassis = populatedChassis();
  std::string error;
  {
    Link link(options(isMirror ? Link::Role::mirror : Link::Role::owner, mirrorWrites));
    mount(link, chassis);
    drain(link);
    if (!isMirror) withRealIds(stream, idOn(link, chassis.slots));
    error = feed(link, stream, split);
  }

  for (auto const* entity : chassis.reachable(false)) {
    require(entity->zorReactors().count() == 0, "the link has left a reactor behind");
  }
  static Published const unharmed(populatedChassis());
  if (victim == Victim::readOnlyOwner) {
    auto const differs = difference(unharmed.dump, dumpOf(chassis));
    require(differs.empty(), "a read-only peer has changed the owner:\n" + differs);
  } else if (isMirror) {
    unharmed.requireToBringUpToDate(chassis);
  } else {
    Published(chassis).requireToBringUpToDate(Chassis());
  }
  return error;
}

std::vector<Bytes> recordedInputs() {
  std::vector<Bytes> inputs;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    auto const down = recordOwner(seed);
    auto const up = recordMirror(seed);
    inputs.push_back(hostileInput(seed % 3 ? Victim::mirror : Victim::writingMirror, down));
    inputs.push_back(hostileInput(seed % 8 ? Victim::writableOwner : Victim::readOnlyOwner, up));
  }
  return inputs;
}

} // namespace test
