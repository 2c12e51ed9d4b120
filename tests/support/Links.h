#pragma once

#include "tests/support/Records.h"

#include <Wattbay.h>

namespace test {

using Zor::NboAttrLog::Link;

/// At the smallest capacity. The owner's peer is called "mirror", and the mirror's "owner".
Link::Options options(Link::Role role, bool mirrorWrites = false);

/// Everything that the link has to send.
Bytes drain(Link& link);

/// The id by which the link's peer knows the entity; 0 if it does not.
std::uint64_t idOn(Link const& link, Zor::Ptr<Zor::Entity> const& entity);

/// Two links that face each other.
struct Connection {
  explicit Connection(bool mirrorWrites = false)
      : owner(options(Link::Role::owner, mirrorWrites)),
        mirror(options(Link::Role::mirror, mirrorWrites)) {}

  void mount(Zor::Ptr<Zor::Entity> const& original, Zor::Ptr<Zor::Entity> const& copy) {
    mirror.mount(copy);
    owner.mount(original);
  }

  struct Traffic {
    std::size_t fromOwner = 0;
    std::size_t fromMirror = 0;
  };
  /// Moves bytes both ways until neither end has any, and counts them. Where both ends are idle
  /// then, it raises std::logic_error with what `acrossEnds` finds, unless `checksEnds` is off.
  Traffic settle();

  /// What `checksEnds` starts as. The benchmarks start it off: the check looks at every id of both
  /// ends, which is not what the step that they time costs.
  static inline bool checksEndsAtFirst = true;
  bool checksEnds = checksEndsAtFirst;

  Link owner;
  Link mirror;
};

} // namespace test
