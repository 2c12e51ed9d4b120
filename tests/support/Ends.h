#pragma once

#include <Wattbay.h>

#include <string>

namespace test {

using Zor::NboAttrLog::Link;

/// Holds the two ends of one link side by side, once both are idle, and says what does not hold;
/// empty if all is well:
/// - every id that one end calls known to the peer has an entry at the peer, for a copy of the
///   same entity;
/// - no release is owed for an id that the other end has in use;
/// - every reference of an entity that the peer knows leads to an entity on the link that the peer
///   knows (what it leads to at the peer, a change that a host's call lost may leave behind);
/// - an entity that one end keeps lent or unfollowed has no other id on that end's link;
/// - the pair of standings for every id is one that docs/architecture.md allows.
std::string acrossEnds(Link const& owner, Link const& mirror);

} // namespace test
