// Every short sequence of host calls, changes and deliveries on a tiny tree at both ends of a link:
// a root with a slot that has a fru, a fan and a device, a second root, and one reference. After
// each sequence every adapter comes back and every root is mounted again, and once the links are
// silent the trees are equal, each id names the copy in its place, and both ledgers agree.
//
// Sequences that bring both ends to the same state are explored once. WATTBAY_EXPLORE_DEPTH sets
// how many steps a sequence has at most, WATTBAY_EXPLORE_EVERYTHING=1 tries the classes of
// sequences that are held back too, WATTBAY_EXPLORE_LIST=1 prints every sequence that fails with
// the classes that hold it back, WATTBAY_EXPLORE_TRACE=1 names each sequence on the error stream
// before it runs, to find one that crashes, and WATTBAY_EXPLORE_UNMERGED=1 goes on from every
// sequence, to count them.
//
// Before the owner changes everything again, the trees may differ only by a kind of loss that the
// README allows a host: a change that reached an entity while the other end's host had its adapter
// off the link, switched off or moved, or was undone by the whole state that such an adapter owes
// when it comes back; a change that an unmounted root did not follow, or that the mirror's host
// made in its unmounted copy, or made while it had the entity's adapter off and unmounted the root
// before the adapter came back; a change of the mirror's on its way when a new pair of links came.
// Each first step prints, for every difference that it found, each kind that the steps before
// allow, and a sequence whose trees differ in any other way fails, naming the difference. Where the
// ends agree on the slot's value, it is the one that every change made, unless one of these kinds
// lost a change at both ends. The tiny tree has its limits: the explorer brings every root back by
// a new pair of links where the mirror's mount is refused, which brings an unmounted copy up to
// date before it looks; and the classes that it holds back hold back every change of the fans or
// the reference while an adapter is off at the other end, and every announcement anew of an entity
// whose adapter the other end has off, so that the losses that it finds are all of the slot's
// value.

#include "tests/support/Dump.h"
#include "tests/support/Ends.h"
#include "tests/support/Links.h"
#include "tests/support/Trees.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <typeinfo>

namespace test {
namespace {

using Adapter = Zor::Entity::ZorNboAttrLogSa;

void require(bool holds, std::string const& otherwise) {
  if (!holds) throw std::runtime_error(otherwise);
}

enum class End : std::uint8_t { owner, mirror };
/// What a host call is made on.
enum class Target : std::uint8_t { root, slot, fru, fan, device };
enum class Root : std::uint8_t { psu, aux };

enum class Kind : std::uint8_t {
  takeOff,
  putBack,
  switchOff,
  switchOn,
  moveAway,
  moveBack,
  unmount,
  mount,
  change,
  newChild,
  removeChild,
  refer,
  newPair,
  deliverDown,
  deliverUp,
  deliverAll,
};

struct Step {
  Kind kind;
  End end = End::owner;
  Target target = Target::root;
  Root root = Root::psu;
};

char const* const kindNames[] = {
    "take off",          "put back",         "switch off",     "switch on",
    "move away",         "move back",        "unmount",        "mount",
    "change a value",    "add a child",      "remove a child", "set the reference",
    "new pair of links", "deliver one down", "deliver one up", "deliver all"};
char const* const targetNames[] = {"psu", "slot", "fru", "fan", "device"};

std::string describe(Step const& step) {
  std::string text = kindNames[static_cast<int>(step.kind)];
  if (step.kind >= Kind::newPair) return text;
  text += step.end == End::owner ? " at the owner" : " at the mirror";
  if (step.kind <= Kind::moveBack) text += std::string(": ") + targetNames[int(step.target)];
  if (step.kind == Kind::unmount || step.kind == Kind::mount)
    text += step.root == Root::psu ? ": psu" : ": aux";
  return text;
}

std::string describe(std::vector<Step> const& steps) {
  std::string text;
  for (auto const& step : steps) text += (text.empty() ? "" : "; ") + describe(step);
  return text.empty() ? "(nothing)" : text;
}

/// Whether the one target is in the other's tree, below it.
bool isBelow(Target target, Target above) {
  switch (above) {
  case Target::root: return target != Target::root;
  case Target::slot: return target != Target::root && target != Target::slot;
  case Target::fru: return target == Target::fan;
  default: return false;
  }
}
bool isOff(Kind kind) {
  return kind == Kind::takeOff || kind == Kind::switchOff || kind == Kind::moveAway;
}
/// A mount at the owner publishes the root anew, and one at the mirror takes it in again.
bool changesTheTree(Kind kind) {
  return kind == Kind::newChild || kind == Kind::removeChild || kind == Kind::refer ||
         kind == Kind::unmount || kind == Kind::mount;
}
End other(End end) { return end == End::owner ? End::mirror : End::owner; }
bool writesAnAttribute(Kind kind) {
  return kind == Kind::change || kind == Kind::newChild || kind == Kind::removeChild ||
         kind == Kind::refer;
}
/// Adding and removing a child both write the collection of fans.
bool sameAttribute(Kind one, Kind other) {
  auto const fans = [](Kind kind) { return kind == Kind::newChild || kind == Kind::removeChild; };
  return one == other || (fans(one) && fans(other));
}

/// What each end's host has off its link before each step of a sequence: adapters taken off,
/// switched off or moved to the side link, and roots unmounted since the start or the last new pair
/// of links.
struct Off {
  std::set<Target> adapters[2];
  bool unmounted[2] = {false, false};
  /// The end has changed its tree since the links were last settled.
  bool changed[2] = {false, false};
  /// Of those off, the ones that are back, before the links have settled.
  std::set<Target> returning[2];
  /// The kinds of change that the end has made since the links were last settled.
  std::set<Kind> wrote[2];
  /// A new pair of links has come since.
  bool newPair = false;
  /// The adapters that the mirror's host has moved to the side link, at some time.
  std::set<Target> mirrorMoved;
  /// The mirror's host has set the reference, at some time.
  bool mirrorReferred = false;
};

std::vector<Off> offBefore(std::vector<Step> const& steps) {
  std::vector<Off> all;
  Off now;
  for (auto const& step : steps) {
    all.push_back(now);
    auto& off = now.adapters[int(step.end)];
    switch (step.kind) {
    case Kind::takeOff:
    case Kind::switchOff:
    case Kind::moveAway:
      off.insert(step.target);
      now.returning[int(step.end)].erase(step.target);
      break;
    // Until the links have settled, what its return sends is on its way.
    case Kind::putBack:
    case Kind::switchOn:
    case Kind::moveBack: now.returning[int(step.end)].insert(step.target); break;
    case Kind::unmount: now.unmounted[int(step.end)] = true; break;
    // What a return sent on the old pair may still be on its way on the side link.
    case Kind::newPair:
      now.unmounted[0] = now.unmounted[1] = false;
      now.changed[int(End::owner)] = true;
      now.newPair = true;
      break;
    case Kind::deliverAll:
      now.changed[0] = now.changed[1] = false;
      now.wrote[0].clear();
      now.wrote[1].clear();
      now.newPair = false;
      for (int end = 0; end < 2; ++end) {
        for (auto const target : std::exchange(now.returning[end], {}))
          now.adapters[end].erase(target);
      }
      break;
    default: break;
    }
    if (changesTheTree(step.kind)) now.changed[int(step.end)] = true;
    if (step.kind == Kind::moveAway && step.end == End::mirror) now.mirrorMoved.insert(step.target);
    if (step.kind == Kind::refer && step.end == End::mirror) now.mirrorReferred = true;
    if (writesAnAttribute(step.kind)) now.wrote[int(step.end)].insert(step.kind);
  }
  return all;
}

/// Whether some step of the sequence is one that the test picks, made while the hosts have off
/// what the test picks.
bool anyStep(std::vector<Step> const& steps, auto const& picks) {
  auto const off = offBefore(steps);
  for (std::size_t at = 0; at < steps.size(); ++at) {
    if (picks(steps[at], off[at])) return true;
  }
  return false;
}

/// Whether the sequence does what the README tells a host not to: two ends write the same attribute
/// at once, or the mirror changes an entity before the whole state that a new pair of links sends
/// has arrived.
bool isMisuse(std::vector<Step> const& steps) {
  return anyStep(steps, [](Step const& step, Off const& off) {
    if (!writesAnAttribute(step.kind)) return false;
    if (step.end == End::mirror && off.newPair) return true;
    return std::ranges::any_of(off.wrote[int(other(step.end))],
                               [&](Kind kind) { return sameAttribute(kind, step.kind); });
  });
}

/// Whether one end's host takes an adapter off, switches it off or moves it while the other end's
/// host has one off.
bool offWhileOtherIsOff(std::vector<Step> const& steps) {
  return anyStep(steps, [](Step const& step, Off const& off) {
    return isOff(step.kind) && !off.adapters[int(other(step.end))].empty();
  });
}

/// Classes of sequences that the explorer leaves out, with what they bring about today. Each one
/// that mends close goes back in by taking it off this list.
struct HeldBack {
  char const* failure;
  std::function<bool(std::vector<Step> const&)> matches;
  /// What it holds back where the mirror does not write, if that is more.
  std::function<bool(std::vector<Step> const&)> readOnly = nullptr;
  /// It holds back only where the mirror writes: a read-only mirror passes every such sequence.
  bool onlyWithMirrorWrites = false;

  bool holds(std::vector<Step> const& steps, bool mirrorWrites) const {
    if (!mirrorWrites && onlyWithMirrorWrites) return false;
    return !mirrorWrites && readOnly ? readOnly(steps) : matches(steps);
  }
};
std::vector<HeldBack> const heldBack = {
    {"One end's host takes an adapter off, switches it off or moves it while the other end's host "
     "has the same one off, or one above or below it, or any one where the mirror does not write: "
     "the ledgers disagree about an id (one end calls it known, the other has no entry, or a "
     "writing mirror keeps pending a copy that waits for the owner to announce it anew), a link "
     "closes (reference to unknown entity), the mirror's id names another copy than the one in its "
     "place, a writing mirror's copy is replaced, or the owner's host finds a new fan in the place "
     "of its own; and where a writing mirror's host switches "
     "its root off and on, and the owner's host takes the slot off or moves it, the owner's tree "
     "loses its fru; and a read-only mirror whose host has a fan off misses the owner's removal of "
     "it, made while the owner's host had the fru off.",
     [](auto const& steps) {
       return anyStep(steps, [](Step const& step, Off const& off) {
         return isOff(step.kind) &&
                std::ranges::any_of(off.adapters[int(other(step.end))], [&](Target target) {
                  return target == step.target || isBelow(step.target, target) ||
                         isBelow(target, step.target);
                });
       });
     },
     offWhileOtherIsOff},
    {"One end changes its tree (adds or removes a child, sets the reference, unmounts or mounts a "
     "root) "
     "while the other end's host has an adapter off, or before that change has arrived: the "
     "announcement is lost at the other end, which has no entry for an id that the first calls "
     "known, or the mirror's id names another copy than the one in its place, or the trees differ "
     "after everything has changed again.",
     [](auto const& steps) {
       return anyStep(steps, [](Step const& step, Off const& off) {
         auto const there = int(other(step.end));
         return (changesTheTree(step.kind) && !off.adapters[there].empty()) ||
                (isOff(step.kind) && off.changed[there]);
       });
     }},
    {"A writing mirror's host moves an adapter to the side link while it has a descendant's off: "
     "the ledgers disagree about the descendant's child (the owner calls it known, the mirror has "
     "no entry).",
     [](auto const& steps) {
       return anyStep(steps, [](Step const& step, Off const& off) {
         return step.end == End::mirror && step.kind == Kind::moveAway &&
                std::ranges::any_of(off.adapters[1],
                                    [&](Target target) { return isBelow(target, step.target); });
       });
     },
     nullptr, true},
    {"The mirror's host sets the reference, the owner unmounts a root, in either order, and the "
     "mirror then unmounts psu, the fru's root: the owner's fru refers to a device that is not "
     "on the link, named as the one in the root that the owner unmounted.",
     [](auto const& steps) {
       return anyStep(steps, [](Step const& step, Off const& off) {
         return step.end == End::mirror && step.kind == Kind::unmount && step.root == Root::psu &&
                off.unmounted[0] && off.mirrorReferred;
       });
     }},
};

/// Classes held back as those above, that only the long run's five steps reach.
std::vector<HeldBack> const heldBackLonger = {
    {"The mirror's host sets the reference while the owner has a root unmounted, or has mounted "
     "one "
     "again and that has not settled, or the owner unmounts a root while the mirror's reference is "
     "on its way: both ends idle, the mirror's fru refers to the other root's device while the "
     "owner's refers to none, the reference that the mirror's host set last; or the mirror's "
     "ledger calls an id of its role known that the owner has no entry for (the other root's "
     "device).",
     [](auto const& steps) {
       auto const off = offBefore(steps);
       bool remounted = false;
       for (std::size_t at = 0; at < steps.size(); ++at) {
         auto const& step = steps[at];
         if (step.kind == Kind::deliverAll) remounted = false;
         if (step.end == End::owner && step.kind == Kind::mount) remounted = true;
         bool const refers = step.end == End::mirror && step.kind == Kind::refer &&
                             (off[at].unmounted[0] || remounted);
         bool const unmounts = step.end == End::owner && step.kind == Kind::unmount &&
                               off[at].wrote[1].contains(Kind::refer);
         if (refers || unmounts) return true;
       }
       return false;
     }},
    {"A writing mirror's host has the root, the slot and the device off and switches or moves the "
     "fru off and back: the mirror's link closes (entity id N is not free to be announced).",
     [](auto const& steps) {
       return anyStep(steps, [](Step const& step, Off const& off) {
         auto const& mirrorOff = off.adapters[1];
         return step.end == End::mirror && step.target == Target::fru &&
                (step.kind == Kind::switchOn || step.kind == Kind::moveBack) &&
                mirrorOff.contains(Target::root) && mirrorOff.contains(Target::slot) &&
                mirrorOff.contains(Target::device);
       });
     },
     nullptr, true},
    {"After a new pair of links, a writing mirror's host unmounts aux, sets the reference and "
     "unmounts psu, in that order: the ends disagree about an id.",
     [](auto const& steps) {
       // The steps of the class, each after the one before.
       Step const wanted[] = {{Kind::newPair},
                              {Kind::unmount, End::mirror, Target::root, Root::aux},
                              {Kind::refer, End::mirror},
                              {Kind::unmount, End::mirror, Target::root, Root::psu}};
       std::size_t next = 0;
       for (auto const& step : steps) {
         if (next == std::size(wanted)) break;
         auto const& want = wanted[next];
         if (step.kind == want.kind && (step.kind == Kind::newPair || step.end == want.end) &&
             (step.kind != Kind::unmount || step.root == want.root))
           ++next;
       }
       return next == std::size(wanted);
     },
     nullptr, true},
};

/// Every step that the explorer tries.
std::vector<Step> allSteps(bool mirrorWrites) {
  std::vector<Step> steps;
  for (auto const end : {End::owner, End::mirror}) {
    for (auto const kind : {Kind::takeOff, Kind::putBack, Kind::switchOff, Kind::switchOn,
                            Kind::moveAway, Kind::moveBack}) {
      for (auto const target :
           {Target::root, Target::slot, Target::fru, Target::fan, Target::device}) {
        // A root leaves a link by its unmount, and has no place to come back to from another.
        if ((kind == Kind::moveAway || kind == Kind::moveBack) && target == Target::root) continue;
        steps.push_back({kind, end, target});
      }
    }
    for (auto const kind : {Kind::unmount, Kind::mount}) {
      for (auto const root : {Root::psu, Root::aux})
        steps.push_back({kind, end, Target::root, root});
    }
    // A read-only mirror's host changes nothing of its copies.
    if (end == End::mirror && !mirrorWrites) continue;
    for (auto const kind : {Kind::change, Kind::newChild, Kind::removeChild, Kind::refer})
      steps.push_back({kind, end});
  }
  for (auto const kind : {Kind::newPair, Kind::deliverDown, Kind::deliverUp, Kind::deliverAll})
    steps.push_back({kind});
  return steps;
}

/// What the explorer's steps write: the slot's value, the fru's collection of fans, the fru's
/// reference.
enum class Attribute : std::uint8_t { value, fans, reference };
char const* const attributeNames[] = {"the slot's value", "the fru's fans", "the fru's reference"};

std::optional<Attribute> attributeOf(Kind kind) {
  switch (kind) {
  case Kind::change: return Attribute::value;
  case Kind::newChild:
  case Kind::removeChild: return Attribute::fans;
  case Kind::refer: return Attribute::reference;
  default: return std::nullopt;
  }
}
Target holderOf(Attribute attribute) {
  return attribute == Attribute::value ? Target::slot : Target::fru;
}

/// The step that brings back what the step took off its link.
Kind returnOf(Kind kind) {
  return kind == Kind::takeOff     ? Kind::putBack
         : kind == Kind::switchOff ? Kind::switchOn
                                   : Kind::moveBack;
}
std::string endName(End end) { return end == End::owner ? "the owner" : "the mirror"; }

/// The kinds of loss that the README allows a host, by which a change that one end made of the
/// attribute may be missing at the other end once every adapter is back and the links are silent:
/// the change was on its way, or made, while the other end's host had the entity's adapter taken
/// off, switched off or moved to the side link, up to the links' settling after it came back (what
/// the peer sends for it then is lost, or its whole state undoes the change); or while the other
/// end had the root unmounted, up to the settling after its mount. Each kind is named so that the
/// explorer can say which it found.
std::set<std::string> allowedLosses(std::vector<Step> const& steps, bool mirrorWrites,
                                    Attribute attribute) {
  std::set<std::string> kinds;
  auto const settledBefore = [&](std::size_t at) {
    std::size_t start = 0;
    for (std::size_t before = 0; before < at; ++before) {
      if (steps[before].kind == Kind::deliverAll) start = before + 1;
    }
    return start;
  };
  auto const settledAfter = [&](std::size_t at) {
    while (at < steps.size() && steps[at].kind != Kind::deliverAll) ++at;
    return at;
  };
  auto const changedWithin = [&](End by, std::size_t start, std::size_t stop) {
    for (std::size_t at = start; at < stop && at < steps.size(); ++at) {
      if (steps[at].end == by && attributeOf(steps[at].kind) == attribute) return true;
    }
    return false;
  };
  for (std::size_t at = 0; at < steps.size(); ++at) {
    auto const& step = steps[at];
    auto back = at + 1;
    std::string how;
    // The whole state that an adapter owes where its end writes holds the entities under it; and a
    // move takes the adapters of the entities under it off the link with its own, at either end.
    bool const above = step.target == Target::root ||
                       (step.target == Target::slot && holderOf(attribute) == Target::fru);
    bool const takesThem = step.end == End::owner || mirrorWrites || step.kind == Kind::moveAway;
    if (isOff(step.kind) && (step.target == holderOf(attribute) || (above && takesThem))) {
      while (back < steps.size() &&
             !(steps[back].kind == returnOf(step.kind) && steps[back].end == step.end &&
               steps[back].target == step.target))
        ++back;
      how = std::string(kindNames[int(step.kind)]) + " " + targetNames[int(step.target)];
    } else if (step.kind == Kind::unmount && step.root == Root::psu) {
      while (back < steps.size() && steps[back].kind != Kind::newPair &&
             !(steps[back].kind == Kind::mount && steps[back].end == step.end &&
               steps[back].root == Root::psu))
        ++back;
      how = "unmount psu";
    } else if (step.kind == Kind::newPair) {
      // What was on its way on the old pair is gone, and the owner's whole state comes anew.
      if (changedWithin(End::mirror, settledBefore(at), at))
        kinds.insert(std::string("the mirror's change of ") + attributeNames[int(attribute)] +
                     ", on its way when a new pair of links came");
      continue;
    } else {
      continue;
    }
    for (auto const by : {other(step.end), step.end}) {
      // The mirror's own change is lost by its unmounted copy only: it does not go out from there.
      // The owner's goes out when it mounts the root again.
      if (by == step.end && (step.kind != Kind::unmount || by == End::owner)) continue;
      // What the mirror changed while its host had the entity's adapter off is owed until the
      // adapter comes back, and an unmount before that drops it with the rest of the copy.
      auto start = by == step.end ? at : settledBefore(at);
      if (by == step.end) {
        for (std::size_t off = 0; off < at; ++off) {
          auto const& taken = steps[off];
          bool const holds = taken.target == holderOf(attribute) || taken.target == Target::root ||
                             (taken.target == Target::slot && holderOf(attribute) == Target::fru);
          if (taken.end != by || !isOff(taken.kind) || !holds) continue;
          bool const back = std::any_of(steps.begin() + off + 1, steps.begin() + at, [&](auto& b) {
            return b.kind == returnOf(taken.kind) && b.end == by && b.target == taken.target;
          });
          if (!back) start = std::min(start, off);
        }
      }
      if (changedWithin(by, start, settledAfter(back))) {
        kinds.insert(endName(by) + "'s change of " + attributeNames[int(attribute)] + ", while " +
                     endName(step.end) + "'s host did " + how);
      }
    }
  }
  return kinds;
}

/// Each line of both roots' dumps by its path, with the numbers that tell entities apart taken
/// out: a reference is told by what its referent holds.
std::map<std::string, std::string> linesOf(Ptr<ps::SlotDir> const& psu,
                                           Ptr<ps::SlotDir> const& aux) {
  std::map<std::string, std::string> lines;
  for (auto const& [name, root] : {std::pair("psu:", psu), std::pair("aux:", aux)}) {
    std::istringstream text(dump(root));
    for (std::string line; std::getline(text, line);) {
      auto const equals = line.find(" = ");
      std::string value;
      for (std::size_t at = equals + 3; at < line.size(); ++at) {
        value += line[at];
        if (line[at] != '#') continue;
        while (at + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[at + 1]))) ++at;
      }
      lines[name + line.substr(0, equals)] = value;
    }
  }
  return lines;
}

/// The attribute of the tiny tree that a line of the dump belongs to, where it is one that the
/// explorer's steps write.
std::optional<Attribute> attributeAt(std::string const& path) {
  std::string const fru = "psu:slots/powerSupplySlot/1/fru";
  if (path.starts_with(fru + "/fan/")) return Attribute::fans;
  if (path == fru + "/deviceBase") return Attribute::reference;
  if (path == "psu:slots/powerSupplySlot/1/invertFanDirection") return Attribute::value;
  return std::nullopt;
}

/// The length of the first record in the bytes, or 0 if it is not complete.
std::size_t firstRecord(Bytes const& bytes) {
  auto const number = [&](std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t end = at + size; at < end; ++at)
      value = value << 8 | std::to_integer<unsigned>(bytes[at]);
    return value;
  };
  if (bytes.size() < 22) return 0;
  bool const variable = number(12, 1) != 0;
  std::size_t const start = variable ? 26 : 22;
  if (bytes.size() < start) return 0;
  std::size_t const size = variable ? number(22, 4) : number(13, 4);
  return bytes.size() - start < size ? 0 : start + size;
}

/// One process's trees.
struct Trees {
  Ptr<ps::SlotDir> psu = ps::slotDirFactory("psu");
  Ptr<ps::SlotDir> aux = ps::slotDirFactory("aux");

  Ptr<ps::Slot> slot() const { return psu->powerSupplySlot(SlotId(1)); }
  Ptr<ps::PowerSupplyFru> fru() const {
    auto const found = slot();
    return found ? found->fru() : nullptr;
  }
  Ptr<Zor::Entity> entity(Target target) const {
    switch (target) {
    case Target::root: return psu;
    case Target::slot: return slot();
    case Target::fru: return fru();
    case Target::fan: return fru() ? Ptr<Zor::Entity>(fru()->fan(ps::FanId(1))) : nullptr;
    case Target::device: return slot() ? Ptr<Zor::Entity>(slot()->deviceBase()) : nullptr;
    }
    return nullptr;
  }
  Ptr<ps::SlotDir> const& root(Root which) const { return which == Root::psu ? psu : aux; }
  std::string dump() const { return test::dump(psu) + test::dump(aux); }
};

/// Both processes, the pair of links between them and a side pair, the bytes on their way, and
/// what each host holds.
class World {
public:
  explicit World(bool mirrorWrites) : mirrorWrites_(mirrorWrites), side_(mirrorWrites) {
    auto const& slot = owner_.psu->powerSupplySlotIs(SlotId(1));
    slot->deviceBaseIs("pmbus", Hardware::SmbusDeviceId(0x10));
    slot->fruIs(SlotId(1))->fanIs(ps::FanId(1));
    slot->fru()->deviceBaseIs(slot->deviceBase());
    owner_.aux->powerSupplySlotIs(SlotId(1))->deviceBaseIs("spare", Hardware::SmbusDeviceId(0x20));
    connect();
    settleAll();
    base_ = idOn(links_->owner, owner_.psu) >> 2;
    for (auto const target : {Target::slot, Target::fru, Target::fan, Target::device}) {
      originals_.emplace(target, owner_.entity(target));
      copies_.emplace(target, mirror_.entity(target));
    }
  }

  /// Whether the step did anything.
  bool apply(Step const& step) {
    bool const done = act(step);
    if (done) done_.push_back(step);
    drain();
    side_.settle();
    return done;
  }

  /// Everything that decides what the ends do next, with the ids of this run numbered from its
  /// first one, so that runs that reach the same state give the same key.
  std::string key() const {
    std::ostringstream key;
    key << owner_.dump() << mirror_.dump();
    for (auto const* link : {&links_->owner, &links_->mirror}) key << ledger(link->demuxer());
    for (auto const* bytes : {&down_, &up_}) key << "on the way: " << records(*bytes) << "\n";
    for (auto const& [end, target] : takenOff_) key << "off " << int(end) << int(target) << "\n";
    std::set<std::pair<End, Target>> switchedOff;
    for (auto const& [adapter, at] : switchedOff_) switchedOff.insert(at);
    for (auto const& [end, target] : switchedOff)
      key << "switched off " << int(end) << int(target) << "\n";
    for (auto const& [end, target] : moved_) key << "moved " << int(end) << int(target) << "\n";
    for (auto const& [end, root] : unmounted_) key << "unmounted " << int(end) << int(root) << "\n";
    return key.str();
  }

  /// Every adapter back, every root mounted, the links silent; then every check.
  void finish() {
    settleAll();
    checkEnds("settled as the hosts left it");
    for (auto const& [adapter, at] : std::exchange(switchedOff_, {}))
      adapter->hasNotificationActiveIs(true);
    for (auto const& [end, target] : std::exchange(moved_, {})) moveBack(end, target);
    for (auto const& [end, target] : std::exchange(takenOff_, {})) putOn(end, target);
    drain();
    side_.settle();
    settleAll();
    for (auto const& [end, root] : std::exchange(unmounted_, {})) {
      if (end == End::owner) {
        links_->owner.mount(owner_.root(root));
      } else if (!mountAtTheMirror(root)) {
        connect();
      }
      drain();
    }
    settleAll();
    checkEnds("with every adapter back and every root mounted");
    checkLosses();
    checkOwnersEntities();
    changeAgain();
    checkEnds("once the owner has changed everything again");
    checkNothingLent("once the owner has changed everything again");
    auto const differs = difference(owner_.dump(), mirror_.dump());
    require(differs.empty(), "the mirror differs:\n" + differs);
    checkIdentities();
  }

  /// The trees differ, before the owner changes everything again, only by the kinds of loss that
  /// the README allows a host; the kinds found are kept.
  void checkLosses() {
    auto const owner = linesOf(owner_.psu, owner_.aux);
    auto const mirror = linesOf(mirror_.psu, mirror_.aux);
    std::set<std::string> paths;
    for (auto const* lines : {&owner, &mirror}) {
      for (auto const& [path, value] : *lines) paths.insert(path);
    }
    auto const shown = [](auto const& lines, std::string const& path) {
      auto const found = lines.find(path);
      return found == lines.end() ? std::string("(none)") : found->second;
    };
    for (auto const& path : paths) {
      if (shown(owner, path) == shown(mirror, path)) continue;
      auto const attribute = attributeAt(path);
      auto const kinds =
          attribute ? allowedLosses(done_, mirrorWrites_, *attribute) : std::set<std::string>();
      require(!kinds.empty(), "with every adapter back, the mirror differs in no way that a host "
                              "may lose:\n" +
                                  path + ": the owner's " + shown(owner, path) + ", the mirror's " +
                                  shown(mirror, path));
      losses_.insert(kinds.begin(), kinds.end());
    }
    // Where the ends agree on the slot's value, it is the one that every change made, or a change
    // was lost at both ends: undone by a whole state on its way.
    auto const changes =
        std::ranges::count_if(done_, [](Step const& step) { return step.kind == Kind::change; });
    auto const agreed = owner_.slot()->invertFanDirection();
    if (agreed == mirror_.slot()->invertFanDirection() && agreed != (changes % 2 == 1)) {
      auto const kinds = allowedLosses(done_, mirrorWrites_, Attribute::value);
      require(!kinds.empty(), "with every adapter back, both ends have lost a change of the slot's "
                              "value, which no host may lose");
      losses_.insert(kinds.begin(), kinds.end());
    }
    require(owner != mirror || owner_.dump() == mirror_.dump(),
            "with every adapter back, a reference of the mirror's leads to another entity than the "
            "owner's, which no host may lose:\n" +
                difference(owner_.dump(), mirror_.dump()));
  }
  std::set<std::string> const& losses() const { return losses_; }

  /// What the peer sent for an entity while its adapter was off is lost, and the other end keeps
  /// the old values until they change again: so the owner's host changes each value, the
  /// reference and, where the trees still differ, the fans, and changes them back.
  void changeAgain() {
    auto const slot = owner_.slot();
    auto const fru = owner_.fru();
    require(slot && fru, "the owner's tree has lost its slot or its fru");
    slot->invertFanDirectionIs(!slot->invertFanDirection());
    slot->invertFanDirectionIs(!slot->invertFanDirection());
    auto const referent = fru->deviceBase();
    fru->deviceBaseIs(referent ? nullptr : slot->deviceBase());
    fru->deviceBaseIs(referent);
    settleAll();
    if (owner_.dump() == mirror_.dump()) return;
    for (auto const fan : {ps::FanId(1), ps::FanId(2)}) {
      if (fru->fan(fan)) {
        fru->fanDel(fan);
        fru->fanIs(fan);
      } else {
        fru->fanIs(fan);
        fru->fanDel(fan);
      }
    }
    settleAll();
  }

private:
  Link& link(End end) { return end == End::owner ? links_->owner : links_->mirror; }
  Link& sideLink(End end) { return end == End::owner ? side_.owner : side_.mirror; }
  Trees& trees(End end) { return end == End::owner ? owner_ : mirror_; }
  bool writes(End end) const { return end == End::owner || mirrorWrites_; }

  void connect() {
    links_.reset();
    links_.emplace(mirrorWrites_);
    links_->checksEnds = false; // the explorer checks them itself, and says where
    for (auto const root : {Root::psu, Root::aux})
      links_->mount(owner_.root(root), mirror_.root(root));
    down_.clear();
    up_.clear();
  }

  bool act(Step const& step) {
    auto const end = step.end;
    auto const at = std::pair(end, step.target);
    auto const entity = trees(end).entity(step.target);
    auto& out = link(end).demuxer().out();
    switch (step.kind) {
    case Kind::takeOff: {
      if (!entity || takenOff_.contains(at) || moved_.contains(at)) return false;
      if (!entity->zorNboAttrLogSa(out)) return false;
      entity->zorNboAttrLogSaDel(out);
      takenOff_.insert(at);
      return true;
    }
    case Kind::putBack:
      if (!takenOff_.erase(at)) return false;
      putOn(end, step.target);
      return true;
    case Kind::switchOff: {
      if (!entity || !writes(end)) return false;
      auto const adapter = entity->zorNboAttrLogSa(out);
      if (!adapter || !adapter->hasNotificationActive()) return false;
      adapter->hasNotificationActiveIs(false);
      switchedOff_.emplace_back(adapter, at);
      return true;
    }
    case Kind::switchOn:
      for (auto found = switchedOff_.begin(); found != switchedOff_.end(); ++found) {
        if (found->second != at) continue;
        found->first->hasNotificationActiveIs(true);
        switchedOff_.erase(found);
        return true;
      }
      return false;
    case Kind::moveAway: {
      if (!entity || takenOff_.contains(at) || moved_.contains(at)) return false;
      auto const adapter = entity->zorNboAttrLogSa(out);
      if (!adapter || !adapter->hasNotificationActive()) return false;
      adapter->doRemountSelf(sideLink(end).demuxer().out());
      moved_.insert(at);
      return true;
    }
    case Kind::moveBack:
      if (!moved_.erase(at)) return false;
      moveBack(end, step.target);
      return true;
    case Kind::unmount:
      if (!unmounted_.insert({end, step.root}).second) return false;
      link(end).unmount(trees(end).root(step.root));
      return true;
    case Kind::mount:
      if (!unmounted_.erase({end, step.root})) return false;
      if (end == End::owner) {
        link(end).mount(owner_.root(step.root));
      } else if (!mountAtTheMirror(step.root)) {
        unmounted_.insert({end, step.root});
      }
      return true;
    case Kind::change: {
      auto const slot = trees(end).slot();
      slot->invertFanDirectionIs(!slot->invertFanDirection());
      return true;
    }
    case Kind::newChild: {
      auto const fru = trees(end).fru();
      if (!fru || fru->fan(ps::FanId(2))) return false;
      fru->fanIs(ps::FanId(2));
      return true;
    }
    case Kind::removeChild: {
      auto const fru = trees(end).fru();
      if (!fru || !fru->fan(ps::FanId(1))) return false;
      fru->fanDel(ps::FanId(1));
      // Whatever comes of it, the copy that the mirror's host removed is not the one in its place.
      if (end == End::mirror) copies_.erase(Target::fan);
      return true;
    }
    case Kind::refer: {
      // Its own slot's device, then the other root's, then none.
      auto& own = trees(end);
      auto const fru = own.fru();
      if (!fru) return false;
      auto const mine = own.slot()->deviceBase();
      auto const other = own.aux->powerSupplySlot(SlotId(1))->deviceBase();
      auto const now = fru->deviceBase();
      fru->deviceBaseIs(now == mine ? other : now == other ? nullptr : mine);
      return true;
    }
    case Kind::newPair:
      if (!takenOff_.empty() || !switchedOff_.empty() || !moved_.empty()) return false;
      connect();
      unmounted_.clear();
      return true;
    case Kind::deliverDown: return deliverOne(down_, links_->mirror);
    case Kind::deliverUp: return deliverOne(up_, links_->owner);
    case Kind::deliverAll:
      if (down_.empty() && up_.empty()) return false;
      settleAll();
      return true;
    }
    return false;
  }

  /// Whether the mirror took the mount. It may refuse one with NameInUseException, its link open.
  bool mountAtTheMirror(Root root) {
    try {
      links_->mirror.mount(mirror_.root(root));
      return true;
    } catch (Zor::NameInUseException const&) {
      links_->mirror.output(); // raises if the refusal closed the link
      return false;
    }
  }

  void putOn(End end, Target target) {
    auto const entity = trees(end).entity(target);
    if (!entity) return;
    auto& demuxer = link(end).demuxer();
    entity->zorNboAttrLogSaIs(demuxer.adapterFlags(), 1, demuxer.out(), nullptr);
  }

  void moveBack(End end, Target target) {
    auto const entity = trees(end).entity(target);
    if (!entity) return;
    auto const adapter = entity->zorNboAttrLogSa(sideLink(end).demuxer().out());
    if (adapter) adapter->doRemountSelf(link(end).demuxer().out());
  }

  void drain() {
    for (auto const end : {End::owner, End::mirror}) {
      auto& into = end == End::owner ? down_ : up_;
      auto const bytes = test::drain(link(end));
      into.insert(into.end(), bytes.begin(), bytes.end());
    }
  }

  bool deliverOne(Bytes& bytes, Link& to) {
    auto const size = firstRecord(bytes);
    if (size == 0) return false;
    Bytes const record(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    to.receive(record);
    return true;
  }

  void settleAll() {
    for (int round = 0;; ++round) {
      require(round < 1000, "the links never fall silent");
      drain();
      if (down_.empty() && up_.empty()) break;
      links_->mirror.receive(std::exchange(down_, {}));
      links_->owner.receive(std::exchange(up_, {}));
    }
    side_.settle();
  }

  void checkEnds(std::string const& when) const {
    for (auto const* link : {&links_->owner, &links_->mirror}) {
      require(link->idle(), when + ": a silent link is not idle");
      auto const faults = link->demuxer().audit(true);
      require(faults.empty(), when + ": a ledger: " + faults);
    }
    auto const faults = acrossEnds(links_->owner, links_->mirror);
    require(faults.empty(), when + ": the ends disagree:\n" + faults);
  }

  /// With every adapter back, no end keeps an id lent for an entity in its trees: each one that
  /// left a link with its adapter, or with an ancestor's, is on it again. (One that its host
  /// removed from its tree meanwhile has no place to come back to.)
  void checkNothingLent(std::string const& when) const {
    for (auto const* link : {&links_->owner, &links_->mirror}) {
      link->demuxer().ledger().forEachLent([&](Zor::EntityId const& at, auto const& kept) {
        require(!kept.entity->parent(), when + ": id " + std::to_string(at.value()) +
                                            " is still lent for " +
                                            std::string(kept.entity->fullName().view()));
      });
    }
  }

  /// The owner's host never puts a new slot, fru or device in the place of its own, nor a new fan
  /// unless a host removed it: what the mirror announces changes their values, and never replaces
  /// an entity of the owner's host.
  void checkOwnersEntities() const {
    bool const fanRemoved =
        std::ranges::any_of(done_, [](Step const& step) { return step.kind == Kind::removeChild; });
    for (auto const target : {Target::slot, Target::fru, Target::fan, Target::device}) {
      if (target == Target::fan && fanRemoved) continue;
      require(owner_.entity(target) == originals_.at(target),
              std::string("with every adapter back, the owner's ") + targetNames[int(target)] +
                  " is not its host's own");
    }
  }

  /// Each id names the copy in its place, and a copy that was there from the start is still the
  /// one that its holders know, unless the owner's entity is another one now.
  void checkIdentities() {
    for (auto const target : {Target::slot, Target::fru, Target::fan, Target::device}) {
      auto const original = owner_.entity(target);
      auto const copy = mirror_.entity(target);
      if (!original) continue;
      auto const id = Zor::EntityId::of(idOn(links_->owner, original));
      require(links_->mirror.demuxer().referent(id) == copy.get(),
              std::string("the mirror's id of ") + targetNames[int(target)] +
                  " names another copy than the one in its place");
      require(original != originals_.at(target) || !copies_.contains(target) ||
                  copy == copies_.at(target),
              std::string("the copy of ") + targetNames[int(target)] + " was replaced");
    }
  }

  std::string id(std::uint64_t value) const {
    if (!(value & 1) || (value >> 2) < base_) return std::to_string(value);
    std::string text(1, '#');
    text += std::to_string((value >> 2) - base_);
    text += '.';
    text += std::to_string(value & 3);
    return text;
  }

  std::string ledger(Zor::NboAttrLog::Demuxer const& end) const {
    using Ledger = Zor::NboAttrLog::Ledger;
    std::set<std::uint64_t> ids;
    for (auto const& adapter : end.reactor()) ids.insert(adapter->entityId().value());
    end.ledger().forEachKept(
        [&](Zor::EntityId const& at, Ledger::Kept const&) { ids.insert(at.value()); });
    std::ostringstream text;
    for (auto const value : ids) {
      auto const entry = end.ledger().entry(Zor::EntityId::of(value));
      text << id(value) << " " << int(entry.standing) << int(entry.announcer) << entry.held << " "
           << id(entry.under.value()) << " "
           << (entry.entity ? std::string(entry.entity->fullName().view()) : "-") << "\n";
    }
    end.ledger().forEachKept([&](Zor::EntityId const& at, Ledger::Kept const& kept) {
      text << "kept " << id(at.value()) << " " << (kept.flowIn != nullptr) << (kept.owed != nullptr)
           << (kept.adapter != nullptr) << kept.references.size() << "\n";
    });
    for (auto const& [at, why] : end.ledger().releases()) text << "owed " << id(at.value()) << "\n";
    for (auto const& root : end.ledger().roots()) text << "root " << id(root.id.value()) << "\n";
    return text.str();
  }

  /// The records on their way, with the ids of the run in each header and wherever eight bytes
  /// name one.
  std::string records(Bytes const& bytes) const {
    std::string text;
    auto const word = [&](std::size_t at) {
      std::uint32_t value = 0;
      for (std::size_t end = at + 4; at < end; ++at)
        value = value << 8 | std::to_integer<unsigned>(bytes[at]);
      return std::uint64_t{value};
    };
    for (std::size_t at = 0; at < bytes.size();) {
      auto const lowFirst = at + 8 <= bytes.size() ? word(at) | word(at + 4) << 32 : 0;
      auto const highFirst = at + 8 <= bytes.size() ? word(at) << 32 | word(at + 4) : 0;
      if (id(lowFirst)[0] == '#') {
        text.append("[").append(id(lowFirst)).append("]");
        at += 8;
      } else if (id(highFirst)[0] == '#') {
        text.append("{").append(id(highFirst)).append("}");
        at += 8;
      } else {
        text += std::to_string(std::to_integer<unsigned>(bytes[at++])) + ",";
      }
    }
    return text;
  }

  bool const mirrorWrites_;
  Trees owner_;
  Trees mirror_;
  std::optional<Connection> links_;
  Connection side_;
  Bytes down_;
  Bytes up_;
  std::uint64_t base_ = 0;
  std::set<std::pair<End, Target>> takenOff_;
  std::vector<std::pair<Ptr<Adapter>, std::pair<End, Target>>> switchedOff_;
  std::set<std::pair<End, Target>> moved_;
  std::set<std::pair<End, Root>> unmounted_;
  std::map<Target, Ptr<Zor::Entity>> copies_;
  std::map<Target, Ptr<Zor::Entity>> originals_;
  /// The steps that did something.
  std::vector<Step> done_;
  std::set<std::string> losses_;
};

struct Found {
  std::vector<Step> shortest;
  std::size_t times = 0;

  void add(std::vector<Step> const& steps) {
    if (times++ == 0 || steps.size() < shortest.size()) shortest = steps;
  }
};

/// What went wrong, with the numbers that differ from run to run taken out.
std::string kindOf(std::string const& what) {
  std::string kind;
  for (char const c : what) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (kind.empty() || kind.back() != 'N') kind += 'N';
    } else {
      kind += c;
    }
  }
  return kind;
}

struct Explored {
  std::size_t sequences = 0;
  std::size_t states = 0;
  std::map<std::string, Found> failures;
  /// Each kind of loss that the trees showed, with the sequences that showed it.
  std::map<std::string, Found> losses;
};

/// Runs the sequence on a new world, and then its end. Whether every step did something.
bool run(bool mirrorWrites, std::vector<Step> const& steps, std::string* key, Explored& explored) {
  try {
    if (std::getenv("WATTBAY_EXPLORE_TRACE")) std::cerr << "runs: " << describe(steps) << std::endl;
    World world(mirrorWrites);
    for (auto const& step : steps) {
      if (!world.apply(step)) return false;
    }
    *key = world.key();
    world.finish();
    for (auto const& kind : world.losses()) explored.losses[kind].add(steps);
  } catch (std::exception const& error) {
    if (std::getenv("WATTBAY_EXPLORE_LIST")) {
      std::cout << "fails: " << describe(steps) << "\n  " << error.what() << "\n  held back by:";
      for (std::size_t held = 0; held < heldBack.size(); ++held) {
        if (heldBack[held].holds(steps, mirrorWrites)) std::cout << ' ' << held + 1;
      }
      for (std::size_t held = 0; held < heldBackLonger.size(); ++held) {
        if (heldBackLonger[held].holds(steps, mirrorWrites))
          std::cout << ' ' << heldBack.size() + held + 1;
      }
      std::cout << "\n";
    }
    explored.failures[kindOf(error.what())].add(steps);
    if (key->empty()) *key = "failed " + describe(steps);
  }
  return true;
}

/// Every sequence that begins with the first step, up to the depth, one for each state that it
/// reaches: a sequence that reaches a state seen before goes no further.
Explored explore(bool mirrorWrites, Step const& first, std::size_t depth) {
  Explored explored;
  auto const steps = allSteps(mirrorWrites);
  std::set<std::string> seen;
  std::vector<std::vector<Step>> frontier = {{first}};
  for (std::size_t length = 1; length <= depth && !frontier.empty(); ++length) {
    std::vector<std::vector<Step>> next;
    bool const everything = std::getenv("WATTBAY_EXPLORE_EVERYTHING") != nullptr;
    bool const merges = std::getenv("WATTBAY_EXPLORE_UNMERGED") == nullptr;
    for (auto const& sequence : frontier) {
      std::string key;
      if (!run(mirrorWrites, sequence, &key, explored)) continue;
      ++explored.sequences;
      if (!seen.insert(key).second && merges) continue;
      ++explored.states;
      if (length == depth) continue;
      for (auto const& step : steps) {
        auto longer = sequence;
        longer.push_back(step);
        if (isMisuse(longer)) continue;
        auto const holds = [&](HeldBack const& held) { return held.holds(longer, mirrorWrites); };
        if (everything ||
            (std::ranges::none_of(heldBack, holds) && std::ranges::none_of(heldBackLonger, holds)))
          next.push_back(std::move(longer));
      }
    }
    frontier = std::move(next);
  }
  return explored;
}

/// Under the sanitizers each sequence takes several times as long, and one step less keeps the
/// explorer within a few minutes there too.
std::size_t depth() {
  if (auto const* given = std::getenv("WATTBAY_EXPLORE_DEPTH")) return std::stoul(given);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  return 3;
#endif
#endif
  return 4;
}

struct Start {
  bool mirrorWrites;
  std::size_t first;
};

class Explorer : public testing::TestWithParam<Start> {};

TEST_P(Explorer, EverySequenceEndsWithEqualTreesAndLedgersThatAgree) {
  auto const [mirrorWrites, first] = GetParam();
  auto const steps = allSteps(mirrorWrites);
  if (first >= steps.size()) GTEST_SKIP() << "no such step";
  auto const explored = explore(mirrorWrites, steps[first], depth());
  std::cout << describe(steps[first]) << ": " << explored.sequences << " sequences, "
            << explored.states << " states\n";
  for (auto const& [kind, found] : explored.losses) {
    std::cout << "  lost: " << kind << ": " << found.times
              << " sequences, the shortest: " << describe(found.shortest) << "\n";
  }
  for (auto const& [what, found] : explored.failures) {
    ADD_FAILURE() << found.times << " sequences, the shortest: " << describe(found.shortest) << "\n"
                  << what;
  }
}

std::vector<Start> starts() {
  std::vector<Start> all;
  for (bool const mirrorWrites : {false, true}) {
    for (std::size_t first = 0; first < allSteps(mirrorWrites).size(); ++first)
      all.push_back({mirrorWrites, first});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(FirstSteps, Explorer, testing::ValuesIn(starts()),
                         [](testing::TestParamInfo<Start> const& info) {
                           return std::string(info.param.mirrorWrites ? "writing" : "readOnly") +
                                  std::to_string(info.param.first);
                         });

} // namespace
} // namespace test
