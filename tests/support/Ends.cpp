#include "tests/support/Ends.h"

#include <algorithm>
#include <optional>
#include <set>
#include <typeinfo>

namespace test {
namespace {

using Zor::EntityId;
using Zor::NboAttrLog::Demuxer;
using Zor::NboAttrLog::Ledger;
using Announcer = Ledger::Announcer;
using Standing = Ledger::Standing;

/// How one end has an id, with who announced it: the ledger's standing, told apart by announcer.
enum class Has { none, pending, mine, theirs, lent, unfollowed };

char const* name(Has has) {
  switch (has) {
  case Has::none: return "none";
  case Has::pending: return "pending";
  case Has::mine: return "mine";
  case Has::theirs: return "theirs";
  case Has::lent: return "lent";
  case Has::unfollowed: return "unfollowed";
  }
  return "?";
}

Has has(Ledger::Entry const& entry) {
  switch (entry.standing) {
  case Standing::unknown: return Has::none;
  case Standing::pending: return Has::pending;
  case Standing::known: return entry.announcer == Announcer::thisEnd ? Has::mine : Has::theirs;
  case Standing::lent: return Has::lent;
  case Standing::unfollowed: return Has::unfollowed;
  }
  return Has::none;
}

/// Whose role an id is of: the owner's ids have bit 1 clear, the mirror's set.
enum class Role { owner, mirror };

struct Pair {
  Role role;
  Has atOwner;
  Has atMirror;
  /// Only where the mirror does not write.
  bool readOnly = false;
  char const* why;
  /// Only for an entity that the end which announced it has in none of its trees.
  bool outOfTheTrees = false;
  /// Only for an entity in a copy that the mirror's host has unmounted, which the link still
  /// carries.
  bool unfollowedCopy = false;
  /// Only for an entity that the end which announced it has under a parent that has left the link
  /// at both ends, or under such an entity of its own.
  bool underLeftParent = false;
};

/// Every pair that two idle ends may hold for one id. Any other is a fault of the link: an id that
/// one end speaks of and the other has no entry for, or has for another entity, or speaks of as
/// announced by the wrong end.
constexpr Pair allowed[] = {
    {Role::owner, Has::mine, Has::theirs, false, "the owner announced it, the mirror has a copy"},
    {Role::owner, Has::mine, Has::lent, false,
     "the mirror's host has taken the copy's adapter off the link"},
    {Role::owner, Has::mine, Has::unfollowed, false,
     "the mirror has unmounted the root that the entity is in"},
    {Role::owner, Has::mine, Has::none, false,
     "the owner's entity has left its trees, and the mirror let go of its copy as it left: a "
     "reference to it brings the mirror's report and the entity's announcement anew",
     true},
    {Role::mirror, Has::theirs, Has::mine, false,
     "the mirror announced it, the owner has the entity"},
    {Role::mirror, Has::lent, Has::mine, false,
     "the owner's host has taken the adapter of the mirror's entity off the link"},
    {Role::mirror, Has::none, Has::pending, true,
     "a read-only mirror's own entity, which it never announces"},
    {Role::mirror, Has::none, Has::pending, false,
     "an entity of a copy that the mirror's host has unmounted, whose adapter it put back: the "
     "copy "
     "stays as it is, and the mirror leaves it for the owner to announce",
     false, true},
    {Role::mirror, Has::none, Has::mine, false,
     "the mirror's entity has left its trees, and the owner let go of its copy as it left, as "
     "above",
     true},
    {Role::mirror, Has::none, Has::mine, false,
     "the mirror announced it under an entity whose adapter the owner's host took off before the "
     "announcement arrived: the owner dropped it, and the mirror announces it again under the id "
     "by which the owner announces the parent anew",
     false, false, true},
};

bool isAllowed(Role role, Has atOwner, Has atMirror, bool mirrorWrites, bool outOfTheTrees,
               bool unfollowedCopy, bool underLeftParent) {
  if (atOwner == Has::none && atMirror == Has::none) return true;
  return std::ranges::any_of(allowed, [&](Pair const& pair) {
    return pair.role == role && pair.atOwner == atOwner && pair.atMirror == atMirror &&
           !(pair.readOnly && mirrorWrites) && (!pair.outOfTheTrees || outOfTheTrees) &&
           (!pair.unfollowedCopy || unfollowedCopy) && (!pair.underLeftParent || underLeftParent);
  });
}

/// Whether the chain of parents under which the mirror announced an entity that the owner has no
/// entry for leads, through more such entities of the mirror's, to an id that neither end has.
bool underLeftParent(Demuxer const& owner, Demuxer const& mirror, EntityId id) {
  for (std::size_t depth = 0; id && depth < 64; ++depth) {
    auto const atOwner = owner.ledger().entry(id);
    auto const atMirror = mirror.ledger().entry(id);
    if (atOwner.standing == Standing::unknown && atMirror.standing == Standing::unknown)
      return true;
    bool const mirrors = (id.value() & 2) != 0 && atOwner.standing == Standing::unknown &&
                         has(atMirror) == Has::mine;
    if (!mirrors) return false;
    id = atMirror.under;
  }
  return false;
}

/// Whether the entity is in a tree that the link carries as a root. A child that was made and not
/// stored has a parent, but no place below it, which its full name shows.
bool inATree(Demuxer const& end, Zor::Entity const& entity) {
  Zor::Entity const* top = &entity;
  while (top->parent()) top = top->parent().get();
  auto const trees = end.ledger().trees();
  return std::ranges::find(trees, top) != trees.end() &&
         entity.fullName().view().starts_with(top->fullName().view());
}

std::string fullName(Zor::Entity const* entity) {
  return entity ? std::string(entity->fullName().view()) : std::string("nothing");
}

/// The references of an entity, by attribute.
std::vector<std::pair<Zor::AttributeId, Zor::Entity const*>>
referencesOf(Zor::Entity const& entity) {
  std::vector<std::pair<Zor::AttributeId, Zor::Entity const*>> found;
  entity.zorForEachReferent(
      [](void* given, Zor::AttributeId id, Zor::Entity const& referent) {
        static_cast<decltype(found)*>(given)->emplace_back(id, &referent);
      },
      &found);
  return found;
}

class Check {
public:
  Check(Link const& owner, Link const& mirror) : ends_{&owner.demuxer(), &mirror.demuxer()} {}

  std::string run() {
    auto const& owner = *ends_[0];
    auto const& mirror = *ends_[1];
    std::set<std::uint64_t> ids;
    for (auto const* end : ends_) {
      for (auto const& adapter : end->reactor()) ids.insert(adapter->entityId().value());
      end->ledger().forEachKept(
          [&](EntityId const& id, Ledger::Kept const&) { ids.insert(id.value()); });
      for (auto const& [id, why] : end->ledger().releases()) ids.insert(id.value());
    }
    bool const mirrorWrites = mirror.bothEndsWrite();
    for (auto const value : ids) {
      auto const id = EntityId::of(value);
      auto const atOwner = owner.ledger().entry(id);
      auto const atMirror = mirror.ledger().entry(id);
      auto const role = (value & 2) != 0 ? Role::mirror : Role::owner;
      auto const& announcer = role == Role::owner ? atOwner : atMirror;
      bool const outOfTheTrees =
          announcer.entity && !inATree(role == Role::owner ? owner : mirror, *announcer.entity);
      bool const unfollowedCopy =
          atMirror.entity && mirror.ledger().inUnfollowedTree(*atMirror.entity);
      bool const underLeft =
          role == Role::mirror && atMirror.under && underLeftParent(owner, mirror, atMirror.under);
      if (!isAllowed(role, has(atOwner), has(atMirror), mirrorWrites, outOfTheTrees, unfollowedCopy,
                     underLeft)) {
        fault("id " + std::to_string(value) + " of the " +
              (role == Role::owner ? "owner's" : "mirror's") + " role is " + name(has(atOwner)) +
              " at the owner (" + fullName(atOwner.entity) + ") and " + name(has(atMirror)) +
              " at the mirror (" + fullName(atMirror.entity) + ")");
      }
      // Both ends speak of one entity: of one type, and in the same place where both have it in
      // a tree. Out of the trees, a referent's copy may stand alone where the original has a
      // parent.
      if (atOwner.adapter && atMirror.adapter && atOwner.entity && atMirror.entity) {
        bool const same = typeid(*atOwner.entity) == typeid(*atMirror.entity) &&
                          (!inATree(owner, *atOwner.entity) || !inATree(mirror, *atMirror.entity) ||
                           fullName(atOwner.entity) == fullName(atMirror.entity));
        if (!same)
          fault("id " + std::to_string(value) + " names " + fullName(atOwner.entity) +
                " at the owner and " + fullName(atMirror.entity) + " at the mirror");
      }
    }
    for (std::size_t at = 0; at < 2; ++at) {
      auto const& here = *ends_[at];
      auto const& there = *ends_[1 - at];
      auto const* end = at == 0 ? "the owner" : "the mirror";
      for (auto const& [id, why] : here.ledger().releases()) {
        if (there.reactor(id))
          fault(std::string(end) + " owes a release for id " + std::to_string(id.value()) +
                ", which its peer has in use");
      }
      referencesOfKnown(here, there, end);
      keptOffTheLinks(here, end);
    }
    return std::move(faults_);
  }

private:
  void fault(std::string const& text) { faults_.append(text).append("\n"); }

  /// Where the peer knows an entity, it knows where each of its references leads.
  void referencesOfKnown(Demuxer const& here, Demuxer const& there, char const* end) {
    for (auto const& adapter : here.reactor()) {
      auto const* entity = adapter->zorNotifierEntity();
      // Out of its trees, the peer may have let go of the copy, and the entity's changes do not
      // travel; a reference to it brings a report and an announcement anew.
      if (!entity || !adapter->isKnownToPeer() || !inATree(here, *entity)) continue;
      // A holder whose adapter is switched off, at either end, owes its state, references and all.
      auto const* copy = there.reactor(adapter->entityId());
      if (!adapter->hasNotificationActive() || (copy && !copy->hasNotificationActive())) continue;
      for (auto const& [attr, referent] : referencesOf(*entity)) {
        auto const where = std::string(end) + "'s " + fullName(entity) + " (id " +
                           std::to_string(adapter->entityId().value()) + "), reference " +
                           std::to_string(attr);
        // A referent that this end keeps lent or unfollowed has the id that the peer knows.
        auto const* onLink = here.reactorOf(*referent);
        auto const keptId = onLink ? std::nullopt : keptIdOf(here, referent);
        if (!onLink && !keptId) {
          fault(where + " leads to " + fullName(referent) + ", which is not on the link");
          continue;
        }
        auto const referentId = onLink ? onLink->entityId() : *keptId;
        auto const* peers = there.referent(referentId);
        if ((onLink && !onLink->isKnownToPeer()) || !peers)
          fault(where + " leads to id " + std::to_string(referentId.value()) +
                ", which the peer does not know");
      }
    }
  }

  static std::optional<EntityId> keptIdOf(Demuxer const& end, Zor::Entity const* entity) {
    std::optional<EntityId> found;
    end.ledger().forEachKept([&](EntityId const& id, Ledger::Kept const& kept) {
      if (kept.entity.get() == entity) found = id;
    });
    return found;
  }

  /// What an end keeps for an id off the link has no other id on it. (Another link of the process
  /// may carry it: one to which the host has moved its adapter, or one that a copy feeds.)
  void keptOffTheLinks(Demuxer const& here, char const* end) {
    here.ledger().forEachKept([&](EntityId const& id, Ledger::Kept const& kept) {
      if (!kept.entity) return;
      if (auto const* adapter = here.reactorOf(*kept.entity)) {
        fault(std::string(end) + " keeps id " + std::to_string(id.value()) + " " +
              (kept.standing == Standing::lent ? "lent" : "unfollowed") + " for " +
              fullName(kept.entity.get()) + ", which has id " +
              std::to_string(adapter->entityId().value()) + " on the link");
      }
    });
  }

  Demuxer const* ends_[2];
  std::string faults_;
};

} // namespace

std::string acrossEnds(Link const& owner, Link const& mirror) { return Check(owner, mirror).run(); }

} // namespace test
