// Four processes in one thread: an owner, two mirrors, and a third mirror that the first one feeds.
// One of them at a time makes random changes, while their links stall, split and break, and its
// reactors at times let go of the entity that is changing. At times a fifth, a second owner whose
// ids collide with the first one's on the wire, reaches the second mirror's copy too.
//
// WATTBAY_SEEDS=17 replays one seed, and WATTBAY_SEEDS=1-10000 runs a range.

#include "tests/support/Chassis.h"
#include "tests/support/Dump.h"
#include "tests/support/Ends.h"
#include "tests/support/Links.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <typeinfo>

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

  /// If set, what the entity ids in the records become on their way.
  std::function<std::uint64_t(std::uint64_t)> rename = nullptr;

  explicit Stream(bool congested = false) : congested_(congested) {}

  std::size_t send(Link& from, std::size_t most) {
    auto bytes = from.output();
    auto const boundary = checkUnsent(bytes, std::min(most, bytes.size()));
    bytes = bytes.first(std::min(most, bytes.size()));
    Bytes begun(begun_.begin() + static_cast<std::ptrdiff_t>(std::min(boundary, begun_.size())),
                begun_.end());
    auto const into = boundary > begun_.size() ? boundary - begun_.size() : 0;
    begun.insert(begun.end(), bytes.begin() + static_cast<std::ptrdiff_t>(into), bytes.end());
    begun_ = std::move(begun);
    if (rename) {
      unrenamed_.insert(unrenamed_.end(), bytes.begin(), bytes.end());
      auto const whole = static_cast<std::ptrdiff_t>(renameIds(unrenamed_));
      onTheWay_.insert(onTheWay_.end(), unrenamed_.begin(), unrenamed_.begin() + whole);
      unrenamed_.erase(unrenamed_.begin(), unrenamed_.begin() + whole);
    } else {
      onTheWay_.insert(onTheWay_.end(), bytes.begin(), bytes.end());
    }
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
  /// However long a text, what a link has not sent is within its output's capacity and one
  /// record's header, less what is never deferred: announcements, which hold whole strings, and
  /// releases and mount records, which the host's calls make. Returns where the last
  /// record begins that the first `sending` bytes reach into, counted from the start of `begun_`.
  std::size_t checkUnsent(std::span<std::byte const> unsent, std::size_t sending) const {
    auto const total = begun_.size() + unsent.size();
    auto const number = [&](std::size_t at, std::size_t size) {
      std::uint32_t value = 0;
      for (std::size_t end = at + size; at < end; ++at) {
        auto const byte = at < begun_.size() ? begun_[at] : unsent[at - begun_.size()];
        value = value << 8 | std::to_integer<unsigned>(byte);
      }
      return value;
    };
    std::size_t at = 0, exempt = 0, boundary = 0;
    while (total - at >= 22) {
      std::size_t const start = number(at + 12, 1) != 0 ? 26 : 22;
      if (total - at < start) break;
      std::size_t const size = start + (start == 26 ? number(at + 22, 4) : number(at + 13, 4));
      if (total - at < size) break;
      bool const orphan = number(at, 4) == 1 && number(at + 4, 4) == 0 && number(at + 8, 4) == 0x88;
      auto const attr = static_cast<std::int32_t>(number(at + 8, 4));
      bool const ownRecord =
          attr == Zor::NboAttrLog::releaseAttrId || attr == Zor::NboAttrLog::mountAttrId;
      if (orphan || ownRecord || number(at + 17, 4) == 0x97) exempt += size;
      if (at <= begun_.size() + sending) boundary = at;
      at += size;
    }
    if (at <= begun_.size() + sending) boundary = at;
    require(unsent.size() <= Link::minOutputCapacity + 26 + exempt,
            std::to_string(unsent.size()) + " bytes unsent, beyond the output's capacity");
    return boundary;
  }

  /// Keeps the output so full that each turn of a flow-out ends after its first record.
  void trickle(Link& from) {
    constexpr auto threshold =
        Link::minOutputCapacity - Zor::NboAttrLog::Out::plainMessageSize - 64;
    auto const buffered = from.output().size();
    send(from, buffered - std::min(buffered, threshold));
  }

  /// Renames the ids of the complete records that the bytes begin with, in place, and returns
  /// their length: the id in each header, and the one that a child's or an orphan's announcement
  /// ends with. The renamed entities are never referents, so no reference names them.
  std::size_t renameIds(Bytes& bytes) const {
    auto const number = [&](std::size_t at, std::size_t size) {
      std::uint32_t value = 0;
      for (std::size_t end = at + size; at < end; ++at)
        value = value << 8 | std::to_integer<unsigned>(bytes[at]);
      return value;
    };
    auto const renameAt = [&](std::size_t at) {
      auto const id = rename(number(at, 4) | std::uint64_t{number(at + 4, 4)} << 32);
      auto const renamed = eid(id);
      std::ranges::copy(renamed, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    std::size_t at = 0;
    while (bytes.size() - at >= 22) {
      bool const variable = number(at + 12, 1) != 0;
      std::size_t const start = variable ? 26 : 22;
      if (bytes.size() - at < start) break;
      std::size_t const size = variable ? number(at + 22, 4) : number(at + 13, 4);
      if (bytes.size() - at - start < size) break;
      bool const orphan = number(at, 4) == 1 && number(at + 4, 4) == 0 && number(at + 8, 4) == 0x88;
      bool const child = number(at + 17, 4) == 0x97;
      if (!orphan) renameAt(at);
      if ((orphan || child) && size >= 8) renameAt(at + start + size - 8);
      at += start + size;
    }
    return at;
  }

  void checkForEcho(std::span<std::byte const> bytes) {
    undecoded_.insert(undecoded_.end(), bytes.begin(), bytes.end());
    for (auto const& record : decode(undecoded_, &undecoded_)) {
      if (record.attr == Zor::NboAttrLog::releaseAttrId) continue;
      require(record.attr == Zor::NboAttrLog::unknownReferentAttrId,
              "echoed " + testing::PrintToString(record));
    }
  }

  Bytes unrenamed_;
  /// What has been sent of the first record that the link has not sent whole.
  Bytes begun_;
  Bytes onTheWay_;
  std::size_t delivered_ = 0;
  Bytes undecoded_;
  std::size_t stalledFor_ = 0;
  bool congested_;
};

/// A weak reactor that lets go of an entity's last reference on hearing anything: a change of what
/// it watches, or the end of it.
/// Also the generic interface through which the change may be made.
template <class T>
class DropperBase : public T::Notifiee {
public:
  Ptr<Zor::Entity>* held = nullptr;
  Ptr<Zor::GenericIf>* reflecting = nullptr;

  void onZeroReferences() override { drop(); }

protected:
  template <class A>
  void zorChanged(auto const&...) {
    drop();
  }

private:
  void drop() {
    *held = nullptr;
    *reflecting = nullptr;
  }
};

/// A weak reactor behind a dropper, on the same entity: whenever it hears of a change, the entity
/// is still there. After its end it hears only of the children that it gives up.
template <class T>
class WitnessBase : public T::Notifiee {
public:
  /// The first thing heard that should not have been; empty while there is none.
  std::string fault;
  /// The attributes that it has heard of, as a generic interface tells them.
  std::vector<std::string> heard;
  bool gone() const { return gone_; }

  void onZeroReferences() override { gone_ = true; }

protected:
  template <class A>
  void zorChanged(auto const&...) {
    if constexpr (A::kind != Zor::AttrKind::queueMetadata) heard.emplace_back(A::name);
    if (!fault.empty()) return;
    if (gone_ && !Zor::ownsEntities(A::kind))
      fault = std::string("heard of ") + A::name + " after the end of the entity";
    if (!this->notifier()) fault = std::string("heard of ") + A::name + " without a notifier";
  }

private:
  bool gone_ = false;
};

/// Notes the name of each attribute that a generic interface tells of.
class GenericWitness : public Zor::GenericReactor {
public:
  explicit GenericWitness(Ptr<Zor::GenericIf> const& source) : source_(source.get()) {
    notifierIs(source);
  }

  std::vector<std::string> heard;

  void onAttribute(Zor::AttributeId id, Ptr<Zor::GenericIf const> const&) override {
    heard.emplace_back(source_->attributeString(id).view());
  }

private:
  Zor::GenericIf const* source_;
};

/// A weak reactor that runs an action when it first hears of a change.
template <class T>
class OnceBase : public T::Notifiee {
public:
  std::function<void()> action;

protected:
  template <class A>
  void zorChanged(auto const&...) {
    if (auto const run = std::exchange(action, nullptr)) run();
  }
};

template <class R, class T>
Ptr<R> weakReactorOn(T& entity) {
  auto reactor = Zor::make<R>();
  reactor->isRegisteredNotifieeIs(true);
  reactor->notifierIs(Ptr<T>(&entity));
  reactor->isWeakReferenceIs(true);
  return reactor;
}

/// Calls `f(entity)` as the entity's own type, if it is one of these, and otherwise as an Entity.
template <class... T>
void asItsType(Zor::Entity& entity, auto const& f) {
  if (!((typeid(entity) == typeid(T) && (f(static_cast<T&>(entity)), true)) || ...)) f(entity);
}

template <class F>
void asModelType(Zor::Entity& entity, F const& f) {
  asItsType<ps::Slot, ps::PowerSupplyFru, ps::PowerSupplyFixed, ps::Fan, ps::TempSensor,
            ps::InputVoltageSensor, ps::InputCurrentSensor, ps::OutputVoltageSensor,
            ps::OutputCurrentSensor, Inventory::Smbus::Device, Inventory::Component>(entity, f);
}

/// Twins of the entity's owned children, made as they were and stored nowhere.
template <class T>
void makeUnstoredChildren(T& owner, std::vector<Ptr<Zor::Entity>>& made) {
  Zor::AllAttrs<T>::forEach([&]<class A>(A) {
    if constexpr (A::kind == Zor::AttrKind::child) {
      if (auto const& child = A::field(owner)) {
        made.push_back(
            std::apply([&](auto const&... arg) { return Zor::newChild<A>(owner, arg...); },
                       A::Child::Attr::Args::get(*child)));
      }
    }
  });
}

/// An owner's entity and the mirror's copy of it.
using Copy = std::pair<Ptr<Zor::Entity>, Ptr<Zor::Entity>>;

struct Edge {
  std::size_t owner;
  std::size_t mirror;
  std::optional<Connection> links = {};
  Stream down = Stream();
  Stream up = Stream();
  /// The copies that the mirror had when the owner last unmounted its roots.
  std::vector<Copy> copies = {};
  /// The mirror has let go of its copy of the owner's slots, which the owner goes on changing and
  /// referring to. Only a new connection brings that copy up to date again.
  bool mirrorLeftSlots = false;
  /// The mirror's copy has mirrored a second owner's root too, under the same odd id as this one's:
  /// where nothing on the wire tells the two owners apart, their trees merge in the copy, as the
  /// README says. Only a new connection brings it back to this owner's tree alone.
  bool merged = false;
};

/// A second owner process, with a tree of its own under the same names, and a link to a mirror of
/// the first owner. On the way down its ids become ones that the first owner's link to that mirror
/// gave out, and on the way up they become its own again.
struct SecondOwner {
  SecondOwner(bool apart, bool mirrorWrites) : apart(apart), links(mirrorWrites) {}

  /// The ids on the wire tell the two owners apart: its roots come under other ids than the first
  /// owner's. Otherwise they come under the same odd ids, as from a second link of that owner, and
  /// some of the children under ids that the first owner gave its own.
  bool apart;
  Chassis chassis;
  Connection links;
  Stream down = Stream();
  Stream up = Stream();
  /// Its id of each entity that the rewriter has seen, and what that id is on the wire.
  std::map<std::uint64_t, std::uint64_t> wire = {};
  std::map<std::uint64_t, std::uint64_t> own = {};
  /// The mirror's roots that are mounted on its link.
  std::vector<Ptr<Zor::Entity>> mounted = {};
};

/// Whether the entity has a place in the owner's tree by which a mirror finds it again: it is a
/// child or a root.
bool hasAPlace(Chassis const& owner, Zor::Entity const& entity) {
  Ptr<Zor::Entity const> top = &entity;
  while (top->parent()) top = top->parent();
  return top == owner.slots || top == owner.fixed;
}

std::vector<Copy> copiesOf(Chassis const& owner, Connection const& links) {
  std::vector<Copy> copies;
  for (auto const& adapter : links.owner.demuxer().reactor()) {
    Ptr<Zor::Entity> const entity = adapter->zorNotifierEntity();
    if (!entity || !adapter->isKnownToPeer() || !hasAPlace(owner, *entity)) continue;
    if (auto* copy = links.mirror.demuxer().referent(adapter->entityId())) {
      copies.emplace_back(entity, copy);
    }
  }
  return copies;
}

class Simulation {
public:
  explicit Simulation(std::uint64_t seed) : random_(seed), mirrorWrites_(random_.oneIn(2)) {
    if (random_.oneIn(2)) nodes_[0] = {populatedSlotDir(), populatedFixedDir()};
  }

  void run() {
    for (int phase = 0; phase < 6; ++phase) {
      runPhase(phase > 0 && mirrorWrites_ ? random_.below(nodes_.size()) : 0);
      checkIdle();
      checkIdentities();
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
      if (random_.oneIn(25)) dropDuringAChange(nodes_[writer]);
      for (auto& edge : edges_) stepGuarded(edge, writer);
      stepTheSecondOwner(writer);
      if (side_) side_->settle();
      if (writer == 0 && random_.oneIn(150)) moveToTheSideLink();
      if (writer == 0 && !moved_.empty() && random_.oneIn(150)) bringBackAtRandom();
      if ((writer == 0 || writer == 2) && random_.oneIn(100)) putBackFromAHandler();
      checkLedgers();
    }
    handlers_.clear();
    switchAllOn();
    moveAllBack();
    if (second_) settleTheSecondOwner();

    // A new connection makes the owner write, which it must not while a mirror's changes travel.
    if (writer != 0) settle();
    for (auto& edge : edges_) {
      edge.down.upstream = false;
      edge.up.upstream = true;
      if (edge.mirrorLeftSlots || edge.merged) edge.links.reset();
      if (!edge.links) connect(edge);
    }
    settle();
  }

  /// Hands the only reference to a removed child or a referent to a reactor of it, of one of its
  /// children or of one of its referents, which lets go of it on hearing anything. Then it changes
  /// the entity until it is gone, so that the last reference goes in the midst of a change.
  void dropDuringAChange(Chassis& node) {
    std::vector<std::size_t> alone;
    for (std::size_t at = 0; at < node.kept.size(); ++at) {
      if (node.kept[at].entity->references() == 1) alone.push_back(at);
    }
    if (alone.empty()) return;
    auto const at = random_.among(alone);
    auto victim = std::move(node.kept[at]);
    node.kept.erase(node.kept.begin() + static_cast<std::ptrdiff_t>(at));

    std::vector<Zor::Entity*> near{victim.entity.get()};
    victim.entity->zorForEachTarget(
        [&](Zor::AttributeId, Zor::Entity& target, bool) { near.push_back(&target); });
    Ptr<Zor::PtrInterface::NotifieeConst> dropper;
    std::vector<Ptr<Zor::PtrInterface::NotifieeConst>> witnesses;
    std::vector<std::string const*> faults;
    std::vector<std::string> const* heardByType = nullptr;
    std::function<bool()> gone;
    auto const witness = [&]<class T>(T& entity) {
      auto reactor = weakReactorOn<typename T::template ZorHandlers<WitnessBase<T>>>(entity);
      faults.push_back(&reactor->fault);
      heardByType = &reactor->heard;
      gone = [typed = reactor.get()] { return typed->gone(); };
      witnesses.push_back(std::move(reactor));
    };
    asModelType(*random_.among(near), [&]<class T>(T& entity) {
      auto reactor = weakReactorOn<typename T::template ZorHandlers<DropperBase<T>>>(entity);
      reactor->held = &victim.entity;
      reactor->reflecting = &node.reflecting;
      dropper = std::move(reactor);
      witness(entity);
    });
    asModelType(*victim.entity, witness);
    // Weak generic interfaces on the victim: one tells at once, and must hear what the typed
    // witness hears, its end included; one holds back, and must tell nothing of an entity that has
    // gone; one holds back and leaves the victim after the first change, and must tell nothing
    // after that.
    auto const activity = Zor::make<Zor::ActivityConfig>();
    auto const weakInterface = [&](bool holdsBack) {
      auto wrapped = Zor::dynamicCast<Zor::GenericIfEntity>(Zor::wrap(victim.entity));
      if (!wrapped) return std::pair(wrapped, Ptr<GenericWitness>());
      wrapped->isWeakReferenceIs(true);
      wrapped->activityIs(holdsBack ? activity : nullptr);
      return std::pair(wrapped, Zor::make<GenericWitness>(wrapped));
    };
    auto const toldAtOnce = weakInterface(false).second;
    auto const heldBack = weakInterface(true).second;
    auto const [leaving, leaver] = weakInterface(true);
    auto* const parent = victim.entity.get();
    std::vector<Ptr<Zor::Entity>> unstored;
    asModelType(*parent, [&]<class T>(T& entity) {
      if constexpr (!std::is_same_v<T, Zor::Entity>) makeUnstoredChildren(entity, unstored);
    });

    std::size_t toldBeforeLeaving = 0;
    for (int changes = 0; victim.entity && changes < 40; ++changes) {
      victim.change(node, random_);
      if (changes == 0 && leaving) {
        leaving->notifierIs(nullptr);
        toldBeforeLeaving = leaver->heard.size();
      }
    }
    activity->deliver();
    for (auto const* fault : faults) require(fault->empty(), *fault);
    if (toldAtOnce) {
      require(toldAtOnce->heard == *heardByType,
              "a weak generic interface heard " + testing::PrintToString(toldAtOnce->heard) +
                  " where a typed weak reactor heard " + testing::PrintToString(*heardByType));
    }
    if (leaver) {
      require(leaver->heard.size() == toldBeforeLeaving,
              "a held-back generic interface told, after it left its entity, of " +
                  testing::PrintToString(leaver->heard));
    }
    if (heldBack && gone()) {
      require(heldBack->heard.empty(), "a held-back generic interface told of " +
                                           testing::PrintToString(heldBack->heard) +
                                           " after the end of its entity");
    }
    for (auto const& child : unstored) {
      require(child->parent() == (victim.entity ? parent : nullptr), "an unstored child's parent");
      child->fullName();
    }
  }

  /// A copy that has merged a second owner's tree may show it when the first owner's entity
  /// arrives: an entity that the second owner's link has bound first, under its own id, closes the
  /// first owner's link. So may anything that the two owners' changes make of it together, such
  /// as a queue element that each owner put at the same index. That link is made again.
  void stepGuarded(Edge& edge, std::size_t writer) {
    try {
      step(edge, writer);
    } catch (Zor::Exception const&) {
      if (&edge != &edges_[1] || !edge.merged) throw;
      edge.links->owner.output(); // raises if the owner's end has closed
      leave(edge);
      edge.links.reset();
    }
  }

  void step(Edge& edge, std::size_t writer) {
    bool const ownerWrites = writer == 0;
    if (!edge.links) {
      if (ownerWrites && random_.oneIn(8)) connect(edge);
    } else if (random_.oneIn(150)) {
      leave(edge);
      edge.links.reset();
    } else if (ownerWrites && random_.oneIn(300)) {
      putBack(edge.links->owner);
    } else if (!edge.up.upstream && random_.oneIn(300)) {
      putBack(edge.links->mirror);
    } else if (!mirrorWrites_ && random_.oneIn(100)) {
      random_.oneIn(2) ? putBackACopy(edge.links->mirror) : putBackInAHandler(edge);
    } else if (random_.oneIn(150)) {
      bool const atMirror = random_.oneIn(2);
      auto const end = atMirror ? edge.mirror : edge.owner;
      putBackAPeersEntity(atMirror ? edge.links->mirror : edge.links->owner,
                          end == writer ? &nodes_[writer] : nullptr);
    } else if (random_.oneIn(200)) {
      switchAtRandom(edge.down.upstream ? edge.links->mirror : edge.links->owner);
    } else if (ownerWrites && random_.oneIn(200)) {
      // A mirror that has let go of its slots keeps no copies that a remount could replace.
      if (edge.copies.empty() && !edge.mirrorLeftSlots && !edge.merged) {
        edge.copies = copiesOf(nodes_[edge.owner], *edge.links);
      }
      leave(edge);
      if (!edge.links) return;
      edge.links->owner.unmount(nodes_[edge.owner].slots);
      edge.links->owner.mount(nodes_[edge.owner].slots);
    } else if (ownerWrites && !edge.mirrorLeftSlots && random_.oneIn(300)) {
      leave(edge);
      if (!edge.links) return;
      edge.links->mirror.unmount(nodes_[edge.mirror].slots);
      edge.mirrorLeftSlots = true;
      edge.copies.clear();
      if (random_.oneIn(2)) mountTheMirrorsSlotsAgain(edge);
    } else if (ownerWrites && edge.mirrorLeftSlots && random_.oneIn(100)) {
      mountTheMirrorsSlotsAgain(edge);
    } else {
      edge.down.moveAtRandom(edge.links->owner, edge.links->mirror, random_);
      edge.up.moveAtRandom(edge.links->mirror, edge.links->owner, random_);
    }
  }

  /// The mirror's host mounts the slots that it let go of again, at once or later, wherever the
  /// owner's stream is cut, and even while the owner unmounts and mounts them. Once the owner's
  /// root has arrived on this pair of links, before its mount record as after it, the mount raises
  /// and the link goes on; before that, the copy follows the owner again, as the next idle check
  /// sees.
  void mountTheMirrorsSlotsAgain(Edge& edge) {
    if (second_ && &edge == &edges_[1]) return;
    try {
      edge.links->mirror.mount(nodes_[edge.mirror].slots);
      edge.mirrorLeftSlots = false;
    } catch (Zor::NameInUseException const& error) {
      edge.links->mirror.output(); // raises if the refusal closed the link
      require(std::string_view(error.what()).find("has arrived on this link already") !=
                  std::string_view::npos,
              std::string("a mount refused so: ") + error.what());
    }
  }

  /// The host of the end that writes takes the adapter of an entity that this end announced off
  /// the link, and puts it or a new one back. The peer must hear of it again before any record
  /// under its new id. (What the peer sends for an entity that it announced is lost while the
  /// adapter is off.)
  void putBack(Link& link) {
    std::vector<Ptr<Zor::StreamAdapter>> announced;
    for (auto const& adapter : link.demuxer().reactor()) {
      if (adapter->announcer() == Zor::StreamAdapter::Announcer::thisEnd &&
          adapter->zorNotifierEntity())
        announced.push_back(adapter);
    }
    if (announced.empty()) return;
    putBack(link, *random_.among(announced)->zorNotifierEntity());
  }

  void putBack(Link& link, Zor::Entity& entity) {
    auto const& out = link.demuxer().out();
    auto kept = entity.zorNboAttrLogSaDel(out);
    if (random_.oneIn(2)) kept = nullptr;
    entity.zorNboAttrLogSaIs(link.demuxer().adapterFlags(), 1, out, nullptr);
  }

  /// The host of a read-only mirror takes the adapter of a copy off the link and puts it or a new
  /// one back at once, often while a text for the copy is partly here. The copy takes its id
  /// again and goes on with the text, so nothing that the owner sends is lost.
  void putBackACopy(Link& link) {
    std::vector<Ptr<Zor::StreamAdapter>> copies;
    std::vector<Ptr<Zor::StreamAdapter>> inPieces;
    for (auto const& adapter : link.demuxer().reactor()) {
      if (adapter->announcer() != Zor::StreamAdapter::Announcer::peer ||
          !adapter->zorNotifierEntity())
        continue;
      copies.push_back(adapter);
      if (adapter->flowIn() && adapter->flowIn()->aid()) inPieces.push_back(adapter);
    }
    auto const& among = inPieces.empty() || random_.oneIn(3) ? copies : inPieces;
    if (!among.empty()) putBack(link, *random_.among(among)->zorNotifierEntity());
  }

  /// The same, from a handler that the mirror's link runs inside receive() for a change of a copy.
  void putBackInAHandler(Edge& edge) {
    auto const copies = edge.links->mirror.demuxer().reactor();
    if (copies.empty()) return;
    Ptr<Zor::Entity> const copy = random_.among(copies)->zorNotifierEntity();
    if (!copy) return;
    auto const arm = [&]<class T>(T& entity) {
      auto reactor = weakReactorOn<typename T::template ZorHandlers<OnceBase<T>>>(entity);
      reactor->action = [this, &edge] {
        if (edge.links) putBackACopy(edge.links->mirror);
      };
      handlers_.push_back(std::move(reactor));
    };
    asItsType<ps::SlotDir, ps::FixedDir>(*copy, [&]<class T>(T& entity) {
      if constexpr (std::is_same_v<T, Zor::Entity>) {
        asModelType(entity, [&]<class U>(U& typed) {
          if constexpr (!std::is_same_v<U, Zor::Entity>) arm(typed);
        });
      } else {
        arm(entity);
      }
    });
  }

  /// The host of either end takes the adapter of an entity that the peer announced off the link,
  /// and puts it or a new one back; the entity keeps its id there. The process that makes the
  /// changes of the phase changes the entity meanwhile, and at times switches the adapter off and
  /// on again too; the adapter owes what changed. Any other owes nothing, not even where the peer
  /// changes the entity at the same time, and an echo would show it.
  void putBackAPeersEntity(Link& link, Chassis* changing) {
    std::vector<Ptr<Zor::Entity>> entities;
    for (auto const& adapter : link.demuxer().reactor()) {
      if (adapter->announcer() == Zor::StreamAdapter::Announcer::peer &&
          adapter->zorNotifierEntity())
        entities.emplace_back(adapter->zorNotifierEntity());
    }
    if (entities.empty()) return;
    auto const& entity = random_.among(entities);
    auto const& out = link.demuxer().out();
    auto kept = entity->zorNboAttrLogSaDel(out);
    if (changing) {
      bool const deaf = kept && random_.oneIn(4);
      if (deaf) kept->hasNotificationActiveIs(false);
      for (auto count = random_.below(4); count > 0; --count) {
        changing->changeAtRandom(*entity, random_);
      }
      if (deaf) kept->hasNotificationActiveIs(true);
    }
    if (random_.oneIn(2)) kept = nullptr;
    entity->zorNboAttrLogSaIs(link.demuxer().adapterFlags(), 1, out, nullptr);
  }

  /// The host of a writing end switches one of its adapters off, or one that it switched off on
  /// again. Each is on again before the links fall silent.
  void switchAtRandom(Link& link) {
    if (!switchedOff_.empty() && random_.oneIn(2)) {
      auto const at = random_.below(switchedOff_.size());
      switchedOff_[at]->hasNotificationActiveIs(true);
      switchedOff_.erase(switchedOff_.begin() + static_cast<std::ptrdiff_t>(at));
      return;
    }
    auto const adapters = link.demuxer().reactor();
    if (adapters.empty()) return;
    auto const& adapter = random_.among(adapters);
    if (!adapter->hasNotificationActive() || !adapter->zorNotifierEntity()) return;
    adapter->hasNotificationActiveIs(false);
    switchedOff_.push_back(adapter);
  }

  void switchAllOn() {
    for (auto const& adapter : std::exchange(switchedOff_, {}))
      adapter->hasNotificationActiveIs(true);
  }

  /// The owner's host moves the adapter of one of its entities from a link to a side link, on
  /// which no root is mounted, with doRemountSelf, and later back; the entity and what it holds
  /// leave the first link meanwhile. Every move is undone before the links fall silent.
  void moveToTheSideLink() {
    if (!edges_[0].links) return;
    auto& source = edges_[0].links->owner;
    auto const adapters = source.demuxer().reactor();
    if (adapters.empty()) return;
    Ptr<Zor::Entity> entity = random_.among(adapters)->zorNotifierEntity();
    // The parent of one that came back by hand takes along what that one left on the side link.
    if (!cameBackByHand_.empty() && random_.oneIn(3)) {
      entity = random_.among(cameBackByHand_)->parent();
    }
    // A root leaves by its unmount, and a referent by itself has no place to come back to.
    if (!entity || !entity->parent() || !hasAPlace(nodes_[0], *entity)) return;
    auto const adapter = entity->zorNboAttrLogSa(source.demuxer().out());
    if (!adapter || !adapter->hasNotificationActive()) return;
    if (!side_) side_.emplace(mirrorWrites_);
    adapter->doRemountSelf(side_->owner.demuxer().out());
    moved_.push_back(entity);
  }

  void moveAllBack() {
    for (auto const& entity : std::exchange(moved_, {})) bringBack(entity);
    cameBackByHand_.clear();
    side_.reset();
  }

  /// One entity comes back from the side link before the others.
  void bringBackAtRandom() {
    auto const at = random_.below(moved_.size());
    auto const entity = moved_[at];
    moved_.erase(moved_.begin() + static_cast<std::ptrdiff_t>(at));
    bringBack(entity);
  }

  /// By a move, or by hand: the host takes the adapter off the side link and puts one on the
  /// first, and the adapters of the entity's descendants stay on the side link meanwhile.
  void bringBack(Ptr<Zor::Entity> const& entity) {
    if (!side_ || !edges_[0].links) return;
    auto const& side = side_->owner.demuxer().out();
    auto const& first = edges_[0].links->owner.demuxer();
    auto adapter = entity->zorNboAttrLogSa(side);
    if (!adapter) return;
    if (random_.oneIn(2)) return adapter->doRemountSelf(first.out());
    cameBackByHand_.push_back(entity);
    adapter = entity->zorNboAttrLogSaDel(side);
    if (random_.oneIn(2)) adapter = nullptr;
    entity->zorNboAttrLogSaIs(first.adapterFlags(), 1, first.out(), nullptr);
  }

  /// Node 1 only receives while node 0 or 2 writes, and writes to node 3. A handler that it runs
  /// inside receive(), for the next change of one of its copies, puts back an adapter on the link
  /// to node 3.
  void putBackFromAHandler() {
    auto const entities = nodes_[1].reachable(false);
    if (entities.empty()) return;
    asModelType(*random_.among(entities), [&]<class T>(T& entity) {
      auto reactor = weakReactorOn<typename T::template ZorHandlers<OnceBase<T>>>(entity);
      reactor->action = [this] {
        auto& feeding = edges_[2];
        if (feeding.links && !feeding.down.upstream) putBack(feeding.links->owner);
      };
      handlers_.push_back(std::move(reactor));
    });
  }

  /// While node 0 writes, node 2 mounts its copy of psu, of fixed or of both on a link to a second
  /// owner too, at times, and the bytes of that link move at random like the others.
  void stepTheSecondOwner(std::size_t writer) {
    if (!second_) {
      if (writer == 0 && random_.oneIn(100)) meetASecondOwner();
      return;
    }
    if (random_.oneIn(200)) return leaveTheSecondOwner();
    if (random_.oneIn(4)) second_->chassis.changeAtRandom(random_);
    moveTheSecondOwnersBytes(
        [&](Stream& stream, Link& from, Link& to) { stream.moveAtRandom(from, to, random_); });
  }

  /// Only once the copy mirrors the first owner's roots: the second owner's come second.
  void meetASecondOwner() {
    auto& edge = edges_[1];
    auto& copy = nodes_[edge.mirror];
    if (!edge.links || edge.mirrorLeftSlots) return;
    for (auto const& root : {Ptr<Zor::Entity>(copy.slots), Ptr<Zor::Entity>(copy.fixed)}) {
      auto const* adapter = edge.links->mirror.demuxer().reactorOf(*root);
      if (!adapter || adapter->announcer() != Zor::StreamAdapter::Announcer::peer) return;
    }
    auto& second = second_.emplace(random_.oneIn(2), mirrorWrites_);
    if (random_.oneIn(2)) {
      second.chassis = {populatedSlotDir(1 + random_.below(3)),
                        populatedFixedDir(1 + random_.below(2))};
    }
    for (auto count = random_.below(20); count > 0; --count) second.chassis.changeAtRandom(random_);
    std::pair<Ptr<Zor::Entity>, Ptr<Zor::Entity>> const roots[] = {
        {second.chassis.slots, copy.slots}, {second.chassis.fixed, copy.fixed}};
    auto const which = random_.below(3);
    for (std::size_t at = 0; at < 2; ++at) {
      if (which != 2 && which != at) continue;
      second.links.mount(roots[at].first, roots[at].second);
      second.mounted.push_back(roots[at].second);
    }
    second.down.rename = [this](std::uint64_t id) { return onTheWire(id); };
    second.up.rename = [this](std::uint64_t id) {
      auto const found = second_->own.find(id);
      return found == second_->own.end() ? id : found->second;
    };
    second.up.upstream = true;
    if (!second.apart) {
      edge.merged = true;
      edge.copies.clear();
    }
  }

  std::uint64_t onTheWire(std::uint64_t id) {
    auto& second = *second_;
    if (auto const found = second.wire.find(id); found != second.wire.end()) return found->second;
    auto const renamed = wireIdOf(id);
    second.wire.emplace(id, renamed);
    second.own.emplace(renamed, id);
    return renamed;
  }

  /// Where the wire tells the owners apart, a root of the second owner's comes under the id that
  /// the first owner's link gave its other root, or under an even one. Otherwise it comes under
  /// the id of the same root, and a slot or a fixed supply at times under the id of the first
  /// owner's entity with the same key, or of another one, which the mirror knows by it.
  std::uint64_t wireIdOf(std::uint64_t id) {
    auto& second = *second_;
    auto& first = nodes_[0];
    auto const& firstLink = edges_[1].links->owner;
    auto const& mirror = edges_[1].links->mirror.demuxer();
    auto* const entity = second.links.owner.demuxer().referent(Zor::EntityId::of(id));
    auto const free = [&](std::uint64_t wire) { return wire > 1 && !second.own.contains(wire); };
    if (!entity) return id;
    for (auto const slots : {true, false}) {
      Ptr<Zor::Entity> const root =
          slots ? Ptr<Zor::Entity>(second.chassis.slots) : Ptr<Zor::Entity>(second.chassis.fixed);
      if (entity != root.get()) continue;
      auto const same = idOn(firstLink, slots ? Ptr<Zor::Entity>(first.slots) : first.fixed);
      auto const other = idOn(firstLink, slots ? Ptr<Zor::Entity>(first.fixed) : first.slots);
      auto const wire = !second.apart ? same : random_.oneIn(2) ? other : id - 1;
      if (free(wire)) return wire;
      // The first owner's root is on its way to the mirror under a new id: the second one's own
      // tells them apart.
      second.apart = true;
      return id;
    }
    auto const parent = entity->parent();
    if (!parent || (parent != second.chassis.slots && parent != second.chassis.fixed) ||
        random_.oneIn(2))
      return id;
    Ptr<Zor::Entity> const firstRoot = parent == second.chassis.slots
                                           ? Ptr<Zor::Entity>(first.slots)
                                           : Ptr<Zor::Entity>(first.fixed);
    std::vector<std::uint64_t> known;
    std::uint64_t sameKey = 0;
    firstRoot->zorForEachTarget([&](Zor::AttributeId, Zor::Entity& child, bool owned) {
      auto const wire = owned ? idOn(firstLink, Ptr<Zor::Entity>(&child)) : 0;
      if (!wire || !mirror.reactor(Zor::EntityId::of(wire)) || !free(wire)) return;
      known.push_back(wire);
      if (child.fullName() == entity->fullName()) sameKey = wire;
    });
    if (sameKey && !random_.oneIn(3)) return sameKey;
    return known.empty() ? id : random_.among(known);
  }

  /// The mirror's link to the second owner closes with NameInUseException: where the wire tells
  /// the owners apart, when that owner's root arrives; where it does not, when an entity arrives
  /// whose ids show that owner. The second owner's own end goes on.
  void moveTheSecondOwnersBytes(auto const& move) {
    auto& second = *second_;
    try {
      move(second.down, second.links.owner, second.links.mirror);
      move(second.up, second.links.mirror, second.links.owner);
    } catch (Zor::Exception const& error) {
      // Where the trees have merged, the two owners' changes may clash in the copy too.
      if (!dynamic_cast<Zor::NameInUseException const*>(&error) && second.apart) throw;
      second.links.owner.output(); // raises if the owner's end has closed
      std::string const what = error.what();
      bool const atARoot = std::ranges::any_of(second.mounted, [&](auto const& root) {
        auto const expected = std::string(root->fullName().view()) + " mirrors another link's";
        return what.find(": " + expected) != std::string::npos;
      });
      require(atARoot || !second.apart, "a second owner's link closed elsewhere: " + what);
      leaveTheSecondOwner();
    }
  }

  /// At the end of a phase the link to the second owner falls silent. Where the wire tells the
  /// owners apart, the mirror's end has closed by then.
  void settleTheSecondOwner() {
    for (std::size_t moved = 1, round = 0; second_ && std::exchange(moved, 0) > 0; ++round) {
      require(round < 10'000, "the second owner's link never falls silent");
      moveTheSecondOwnersBytes([&](Stream& stream, Link& from, Link& to) {
        moved += stream.send(from, SIZE_MAX);
        moved += stream.deliver(to, SIZE_MAX);
      });
    }
    require(!second_ || !second_->apart, "a second owner's root was taken in");
    leaveTheSecondOwner();
  }

  /// The link to the second owner lives as long as the first owner's link to the same mirror goes
  /// on as it was, with its roots mounted on both ends.
  void leave(Edge const& edge) {
    if (&edge == &edges_[1]) leaveTheSecondOwner();
  }

  /// The link to the second owner ends. A copy that has merged its tree comes back to the first
  /// owner's alone only on a new connection, which comes at once: the first link would meet the
  /// merge's traces in what its owner sends.
  void leaveTheSecondOwner() {
    second_.reset();
    if (auto& edge = edges_[1]; edge.merged && edge.links) edge.links.reset();
  }

  /// What each link knows of its ids holds together after every step.
  void checkLedgers() const {
    std::vector<Connection const*> connections;
    for (auto const& edge : edges_) {
      if (edge.links) connections.push_back(&*edge.links);
    }
    if (side_) connections.push_back(&*side_);
    for (auto const* connection : connections) {
      for (auto const* link : {&connection->owner, &connection->mirror}) {
        auto const faults = link->demuxer().audit();
        require(faults.empty(), "a link's ledger: " + faults);
      }
    }
  }

  void connect(Edge& edge) {
    leave(edge);
    edge.mirrorLeftSlots = false;
    edge.merged = false;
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
      auto const& copy = nodes_[edge.mirror];
      auto const differs = difference(expected, dump(copy.slots, copy.fixed));
      require(differs.empty(), "mirror " + std::to_string(edge.mirror) + " differs:\n" + differs);
      for (auto const* link : {&edge.links->owner, &edge.links->mirror}) {
        require(link->idle(), "a silent link is not idle");
        auto const faults = link->demuxer().audit(true);
        require(faults.empty(), "an idle link's ledger: " + faults);
        for (auto const& adapter : link->demuxer().reactor()) {
          require(!adapter->flowOut() && !adapter->flowIn(), "an idle link has flow state");
        }
      }
      auto const disagree = acrossEnds(edge.links->owner, edge.links->mirror);
      require(disagree.empty(), "the ends of an idle link disagree:\n" + disagree);
    }
  }

  /// An entity that is where it was when its root was unmounted and mounted again has the same
  /// copy, whichever end made it: the mirror host's pointers and reactors still reach it.
  void checkIdentities() {
    for (auto& edge : edges_) {
      auto const copies = std::exchange(edge.copies, {});
      auto const reachable = nodes_[edge.owner].reachable(false);
      for (auto const& [entity, copy] : copies) {
        if (!hasAPlace(nodes_[edge.owner], *entity) ||
            std::ranges::find(reachable, entity.get()) == reachable.end())
          continue;
        auto const id = Zor::EntityId::of(idOn(edge.links->owner, entity));
        require(edge.links->mirror.demuxer().referent(id) == copy.get(),
                "a remount replaced the copy of " + std::string(entity->fullName().view()));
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
  std::vector<Ptr<Zor::StreamAdapter>> switchedOff_;
  std::vector<Ptr<Zor::Entity>> moved_;                         // to the side link
  std::vector<Ptr<Zor::Entity>> cameBackByHand_;                // from the side link
  std::vector<Ptr<Zor::PtrInterface::NotifieeConst>> handlers_; // run inside receive()
  std::optional<Connection> side_;
  std::array<Chassis, 4> nodes_;
  std::array<Edge, 3> edges_{Edge{0, 1}, Edge{0, 2}, Edge{1, 3}};
  std::optional<SecondOwner> second_; // whose link reaches node 2
};

TEST(Simulation, EveryTreeEqualsTheOwnersWheneverTheLinksAreIdle) {
  unsigned long first = 1, last = 150;
  if (auto const* seeds = std::getenv("WATTBAY_SEEDS")) {
    if (std::sscanf(seeds, "%lu-%lu", &first, &last) == 1) last = first;
  }
  for (auto seed = first; seed <= last; ++seed) {
    // Every third seed runs with the atomic counts that threads need, which must change nothing.
    Zor::VFPtrInterface::enableThreadSafePointers = seed % 3 == 0;
    try {
      Simulation(seed).run();
    } catch (std::exception const& error) {
      ADD_FAILURE() << "seed " << seed << ": " << error.what();
    }
  }
  Zor::VFPtrInterface::enableThreadSafePointers = false;
}

} // namespace
} // namespace test
