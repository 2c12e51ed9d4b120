#include "tests/fuzz/Hostile.h"

#include "tests/support/Chassis.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"

#include <map>
#include <optional>

namespace test {
namespace {

/// A process counts its ids up in these steps.
constexpr unsigned int idStep = 4;

// The std::logic_error is not a Zor::Exception, so errorOf lets it through. A failed check
// therefore leaves survive as an exception and is not mistaken for an error that closed the link.
void require(bool holds, std::string const& otherwise) {
  if (!holds) throw std::logic_error(otherwise);
}

Chassis populatedChassis() { return {populatedSlotDir(1), populatedFixedDir(1)}; }

std::string dumpOf(Chassis const& chassis) { return dump(chassis.slots, chassis.fixed); }

// Slots go first, because ownersId(0) stands for the SlotDir and the other ids are counted from
// its id.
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

// Returns an empty string if the call raises nothing. Other exceptions than Zor::Exception pass
// through to the caller.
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

/// What the victim's host does where the stream asks for it. It lets go of what it keeps before
/// the link goes.
class Host {
public:
  Host(Link& link, Chassis const& chassis, bool allowed)
      : link_(link), chassis_(chassis), allowed_(allowed) {}

  void call(Record const& record) {
    auto const id = record.entity;
    auto& demuxer = link_.demuxer();
    if (!allowed_) return;
    auto const& out = demuxer.out();
    switch (static_cast<HostCall>(record.attr)) {
    case HostCall::takeOff: {
      // An id without an adapter on this link, such as one already taken off, makes the call do
      // nothing.
      auto* const adapter = demuxer.reactor(Zor::EntityId::of(id));
      Ptr<Zor::Entity> const entity = adapter ? adapter->zorNotifierEntity() : nullptr;
      if (!entity) return;
      auto taken = entity->zorNboAttrLogSaDel(out);
      // Without the odd byte, `taken` lets go of its adapter when this block ends. With it, the
      // adapter outlives its place on the link, until the host goes.
      if (!record.payload.empty() && (std::to_integer<int>(record.payload[0]) & 1))
        kept_.push_back(std::move(taken));
      off_.insert_or_assign(id, entity);
      return;
    }
    case HostCall::putBack:
      // extract also forgets the entity, so a second putBack under the same id does nothing unless
      // another takeOff comes between.
      if (auto const found = off_.extract(id))
        found.mapped()->zorNboAttrLogSaIs(demuxer.adapterFlags(), 1, out, nullptr);
      return;
    case HostCall::unmount:
      for (Ptr<Zor::Entity> const& root :
           {Ptr<Zor::Entity>(chassis_.slots), Ptr<Zor::Entity>(chassis_.fixed)}) {
        if (idOn(link_, root) == id) link_.unmount(root);
      }
      return;
    }
  }

private:
  Link& link_;
  Chassis const& chassis_;
  bool const allowed_;
  std::map<std::uint64_t, Ptr<Zor::Entity>> off_;
  std::vector<Ptr<Zor::Entity::ZorNboAttrLogSa>> kept_;
};

/// What the link keeps for entities off it, it keeps by an odd id of the peer's role. A peer that
/// names entities by even ids, as an older one may, or announces one under an id of the receiver's
/// role, is not yet one whose entities the host takes off or unfollows; nor is one whose stream
/// cannot be cut into records, which may hide such ids. `peers` is the low two bits of the peer's
/// ids.
bool mayCallTheHost(std::span<std::byte const> stream, int peers) {
  // The whole stream is judged before any of it is fed, so one unsuitable record bars the host
  // calls before it too. The last eight bytes of an announcement begin with the id, high byte
  // first, so its low two bits are in the byte at offset 3: 17 gives 1, and 7 gives 3.
  Bytes rest;
  for (auto const& record : decode(stream, &rest)) {
    auto const& payload = record.payload;
    bool const announces = record.kindCode == 0x97 || record.attr == 0x88 || record.attr == 0x90;
    if (record.entity % 2 == 0 ||
        (announces && payload.size() >= 8 &&
         (std::to_integer<int>(payload[payload.size() - 8 + 3]) & 3) != peers))
      return false;
  }
  return rest.empty();
}

// Relies on the enumerators being consecutive. A new host call has to go between takeOff and
// unmount, or this range must be widened.
bool isHostCall(std::int32_t attr) {
  return attr >= static_cast<std::int32_t>(HostCall::takeOff) &&
         attr <= static_cast<std::int32_t>(HostCall::unmount);
}

/// How many bytes the stream has before its first host call, and that call, if it has one whole.
std::pair<std::size_t, std::optional<Record>> untilHostCall(std::span<std::byte const> stream) {
  // Reads a big-endian number of up to four bytes.
  auto const number = [&](std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t end = at + size; at < end; ++at)
      value = value << 8 | std::to_integer<unsigned>(stream[at]);
    return value;
  };
  std::size_t at = 0;
  while (stream.size() - at >= 22) {
    // A header has 22 bytes with the payload's size at offset 13, or, if the byte at offset 12 is
    // 1, 26 bytes with the size at offset 22. A one-byte payload after the short header thus makes
    // a record of 23 bytes.
    std::size_t const start = number(at + 12, 1) == 1 ? 26 : 22;
    if (number(at + 12, 1) > 1 || stream.size() - at < start) break;
    std::size_t const size = start + (start == 26 ? number(at + 22, 4) : number(at + 13, 4));
    if (stream.size() - at < size) break;
    if (isHostCall(static_cast<std::int32_t>(number(at + 8, 4)))) {
      auto records = decode(stream.subspan(at, size));
      if (!records.empty()) return {at, records.front()};
    }
    at += size;
  }
  // Bytes that cannot be cut into records count as ordinary stream, so the link itself gets to
  // judge them.
  return {stream.size(), std::nullopt};
}

// `split` must not be 0, or the loop over the pieces would never advance; survive sees to that.
// With a split of 10, a stretch of 25 bytes arrives as 10, 10 and 5.
std::string feed(Link& link, Host& host, std::span<std::byte const> stream, std::size_t split) {
  auto const check = [&] {
    auto const faults = link.demuxer().audit();
    require(faults.empty(), "the link's ledger: " + faults);
    drain(link);
  };
  auto error = errorOf([&] {
    while (!stream.empty()) {
      auto const [before, call] = untilHostCall(stream);
      for (auto bytes = stream.first(before); !bytes.empty();
           bytes = bytes.subspan(std::min(split, bytes.size()))) {
        link.receive(bytes.first(std::min(split, bytes.size())));
        check();
      }
      stream = stream.subspan(before);
      if (!call) continue;
      // The call's own bytes are skipped, so the link never receives them.
      stream = stream.subspan(call->bytes().size());
      // A host call on an open link that its peer has not harmed raises nothing.
      try {
        host.call(*call);
      } catch (std::exception const& raised) {
        // Turned into a std::logic_error, so that errorOf cannot take it for the link's own. The
        // check below stands outside this try, because an error from draining may rightly close
        // the link.
        require(false, std::string("the host's call raised: ") + raised.what());
      }
      check();
    }
  });
  // On a link that is still open both sides are empty, so this also catches an error that first
  // shows up here.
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

  // Mounts the given tree on a new mirror and plays the stream to it in one piece. Whatever the
  // tree held before, it must end up equal to the dump, with nothing left to send.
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
  // The seed varies the shape of the recording: 4 starts with a populated tree, 5 starts empty and
  // ends with an unmount, and 20 does both.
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
  // Counted before the mirror makes its changes, so that entities it adds do not extend the range
  // of the owner's ids.
  auto const idCount = connection.owner.demuxer().reactor().size();
  Bytes stream;
  for (auto record : decode(recordChanges(connection.mirror, mirror, seed))) {
    // Replaces the owner's ids where they are a record's entity or its entire payload. With a
    // firstId of 5, id 13 becomes ownersId(2). The ids that the mirror gave out match none of
    // these and stay as they are.
    for (unsigned int n = 0; n < idCount; ++n) {
      if (record.entity == firstId + idStep * n) record.entity = ownersId(n);
      if (record.payload == u64(firstId + idStep * n)) record.payload = u64(ownersId(n));
    }
    stream = std::move(stream) + record.bytes();
  }
  return stream;
}

} // namespace

Record hostCall(HostCall call, std::uint64_t entity, bool keep) {
  return {entity, static_cast<std::int32_t>(call), u8(keep)};
}

Bytes hostileInput(Victim victim, Bytes const& stream) {
  return u8(static_cast<std::uint8_t>(victim)) + u8(0) + stream;
}

std::string survive(std::span<std::byte const> input) {
  if (input.size() < inputPrefixSize) return {};
  // Any byte chooses a victim: 7 % 4 is 3, the read-only owner. So a mutated first byte never
  // makes an input useless.
  auto const victim = static_cast<Victim>(std::to_integer<int>(input[0]) % 4);
  auto const split =
      input[1] == std::byte{0} ? input.size() : std::to_integer<std::size_t>(input[1]);
  Bytes stream(input.begin() + inputPrefixSize, input.end());

  bool const isMirror = victim == Victim::mirror || victim == Victim::writingMirror;
  bool const mirrorWrites = victim == Victim::writingMirror || victim == Victim::writableOwner;
  auto const chassis = populatedChassis();
  std::string error;
  {
    // The block ends the link before the checks below. The host is declared after the link and so
    // is destroyed first, while the link that its adapters belong to still exists.
    Link link(options(isMirror ? Link::Role::mirror : Link::Role::owner, mirrorWrites));
    mount(link, chassis);
    drain(link);
    if (!isMirror) withRealIds(stream, idOn(link, chassis.slots));
    Host host(link, chassis, mayCallTheHost(stream, isMirror ? 1 : 3));
    error = feed(link, host, stream, split);
  }

  for (auto const* entity : chassis.reachable(false)) {
    require(entity->zorReactors().count() == 0, "the link has left a reactor behind");
  }
  // Built on the first call and shared by later ones. It has a chassis of its own, so no input can
  // affect it.
  static Published const unharmed(populatedChassis());
  // What counts as unharmed depends on the victim. A read-only owner's tree must not have changed.
  // A mirror's may have, but a fresh owner must be able to correct it. A writable owner's may have
  // changed for good, so its present state must reach an empty mirror intact.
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
  // Gives 80 inputs, two for each seed. Seeds divisible by 3 go to the writing mirror, and those
  // divisible by 8 to the read-only owner.
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    auto const down = recordOwner(seed);
    auto const up = recordMirror(seed);
    inputs.push_back(hostileInput(seed % 3 ? Victim::mirror : Victim::writingMirror, down));
    inputs.push_back(hostileInput(seed % 8 ? Victim::writableOwner : Victim::readOnlyOwner, up));
  }
  return inputs;
}

} // namespace test
