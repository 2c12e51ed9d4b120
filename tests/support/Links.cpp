/*
 * Passes bytes between two links in memory. A link is emptied by taking its output, using those
 * bytes and reporting their number with outputSent, until the output is empty; a connection does
 * so in both directions in turn.
 */
#include "tests/support/Links.h"

#include "tests/support/Ends.h"

#include <stdexcept>

namespace test {
namespace {

std::size_t transfer(Link& from, Link& to) {
  auto const bytes = from.output();
  to.receive(bytes);
  from.outputSent(bytes.size());
  return bytes.size();
}

} // namespace

Link::Options options(Link::Role role, bool mirrorWrites) {
  return {.role = role,
          .peerName = role == Link::Role::owner ? "mirror" : "owner",
          .mirrorWrites = mirrorWrites,
          .outputCapacity = Link::minOutputCapacity};
}

Bytes drain(Link& link) {
  Bytes all;
  for (auto bytes = link.output(); !bytes.empty(); bytes = link.output()) {
    all.insert(all.end(), bytes.begin(), bytes.end());
    link.outputSent(bytes.size());
  }
  return all;
}

std::uint64_t idOn(Link const& link, Zor::Ptr<Zor::Entity> const& entity) {
  return entity->entityId(link.demuxer().out(), false, false, false).value();
}

Connection::Traffic Connection::settle() {
  Traffic traffic;
  for (;;) {
    auto const down = transfer(owner, mirror);
    auto const up = transfer(mirror, owner);
    // Both directions must be empty in the same pass, since bytes that an end has just received
    // can make it answer. After 40 bytes down and 8 up another pass follows; 0 and 0 end the loop.
    if (down + up == 0) {
      // Where both ends have sent and received all, they agree on every id.
      if (checksEnds && owner.idle() && mirror.idle()) {
        if (auto const faults = acrossEnds(owner, mirror); !faults.empty())
          throw std::logic_error("the ends of a settled connection disagree:\n" + faults);
      }
      return traffic;
    }
    traffic.fromOwner += down;
    traffic.fromMirror += up;
  }
}

} // namespace test
