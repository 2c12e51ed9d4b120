#include "tests/support/Chassis.h"

#include <cmath>
#include <typeinfo>
#include <unordered_set>

namespace test {
namespace {

using Zor::AttrKind;
using Zor::String8;

constexpr std::size_t mostKept = 12;

/// Keys and arguments come from small sets, so that the same ones are removed and made again.
class Changer {
public:
  Changer(Chassis& chassis, Random& random) : chassis_(chassis), random_(random) {}

  template <class T>
  void change(T& entity) {
    // Attributes that lead to others weigh more, so that the leaves see their share.
    auto const weightOf = []<class A>(A) -> std::size_t {
      if (!A::logged) return 0;
      if (std::is_same_v<A, ps::Slot::Attr::Fru> ||
          std::is_same_v<A, ps::SlotDir::Attr::PowerSupplySlot>)
        return 24;
      if (Zor::ownsEntities(A::kind)) return 6;
      if (A::kind == AttrKind::reference) return std::is_same_v<T, ps::Slot> ? 1 : 24;
      return Zor::isKeyed(A::kind) ? 4 : 1;
    };
    std::size_t total = 0;
    Zor::AllAttrs<T>::forEach([&](auto row) { total += weightOf(row); });
    if (total == 0) return;
    auto left = random_.below(total);
    Zor::AllAttrs<T>::forEach([&]<class A>(A row) {
      if constexpr (A::logged) {
        if (left < weightOf(row)) this->changeAttribute<A>(entity);
      }
      left -= weightOf(row);
    });
  }

private:
  template <class A>
  void changeAttribute(typename A::Owner& owner) {
    if constexpr (A::kind != AttrKind::queueMetadata) {
      if (chassis_.reflects && random_.oneIn(4)) return reflect<A>(owner);
    }
    if constexpr (Zor::ownsEntities(A::kind)) {
      changeChild<A>(owner);
    } else if constexpr (A::kind == AttrKind::queue) {
      changeQueue<A>(owner);
    } else if constexpr (A::kind == AttrKind::queueMetadata) {
      auto const first = index(A::field(owner));
      A::set(owner, {first, random_.oneIn(2) ? first : index(A::field(owner))});
    } else if constexpr (A::kind == AttrKind::valueCollection) {
      // Now and then every name of one hash at once, so that the collection has its tree.
      if (random_.oneIn(20)) {
        // A handler may let go of the owner's last reference between two of them.
        Ptr<Zor::Entity> const alive = &owner;
        for (std::size_t choice = 0; choice < 32; ++choice)
          A::set(owner, sharingAHash(choice), value<bool>());
        return;
      }
      auto const key = value<Zor::Name>();
      random_.oneIn(3) ? void(A::del(owner, key)) : A::set(owner, key, value<bool>());
    } else {
      A::set(owner, value<typename A::Value>());
    }
  }

  /// Makes a change through the generic interface, whose only holder is the chassis's slot for
  /// it, so that a handler may let go of it as well as of the entity.
  template <class A>
  void reflect(typename A::Owner& owner) {
    using Op = Zor::GenericIf::AttributeOp;
    chassis_.reflecting = Zor::wrap(Ptr<typename A::Owner>(&owner));
    auto* const via = chassis_.reflecting.get();
    auto const request = [&](Op::OpId op, Ptr<Zor::GenericIf const> const& index,
                             Ptr<Zor::GenericIf> const& value) {
      via->attributeOp({A::id, op}, index, value);
    };
    if constexpr (Zor::ownsEntities(A::kind)) {
      auto const args = arguments<typename A::Child>();
      auto const list = std::apply([](auto const&... arg) { return Zor::arguments(arg...); }, args);
      bool const remove = random_.oneIn(3);
      if constexpr (A::kind == AttrKind::child) {
        remove ? request(Op::opDel, nullptr, nullptr) : request(Op::opSet, nullptr, list);
      } else {
        auto const key = Zor::wrap(std::get<0>(args));
        remove ? request(Op::opDel, key, nullptr) : request(Op::opSet, nullptr, list);
      }
    } else if constexpr (A::kind == AttrKind::queue) {
      auto const at = Zor::wrap(index(A::field(owner)));
      try {
        switch (random_.below(4)) {
        case 0: request(Op::opSet, at, Zor::wrap(text(4))); break;
        case 1: request(Op::opEnq, nullptr, Zor::wrap(text(4))); break;
        case 2: request(Op::opDeq, nullptr, nullptr); break;
        default: request(Op::opDel, at, nullptr);
        }
      } catch (Zor::RangeException const&) {
        // The indices have come full circle.
      }
    } else if constexpr (A::kind == AttrKind::valueCollection) {
      auto const key = Zor::wrap(typename A::Key(value<Zor::Name>()));
      random_.oneIn(3) ? request(Op::opDel, key, nullptr)
                       : request(Op::opSet, key, Zor::wrap(value<bool>()));
    } else {
      request(Op::opSet, nullptr, Zor::wrap(value<typename A::Value>()));
    }
    chassis_.reflecting = nullptr;
  }

  template <class A>
  void changeChild(typename A::Owner& owner) {
    auto const args = arguments<typename A::Child>();
    auto const make = [&] {
      return std::apply([&](auto const&... arg) { return A::is(owner, arg...); }, args);
    };
    Ptr<typename A::Child> child;
    std::function<void()> remove;
    if constexpr (A::kind == AttrKind::child) {
      child = A::get(owner);
      remove = [&] { A::del(owner); };
    } else {
      child = A::find(owner, std::get<0>(args));
      remove = [&] { Zor::removeMember<A>(owner, std::get<0>(args)); };
      if (random_.oneIn(150)) return Zor::removeMembers<A>(owner);
      if (random_.oneIn(50)) return Zor::notify<A>(owner, std::get<0>(args));
    }
    if (!child) return change(*make());

    constexpr bool isLeaf = Zor::AllAttrs<typename A::Child>::size < 7;
    if (!random_.oneIn(isLeaf ? 2 : 8)) return change(*child);
    if (random_.oneIn(2)) keep(child);
    child = nullptr;
    auto const how = random_.below(3);
    // Between the two steps a handler may let go of the owner's last reference.
    Ptr<Zor::Entity> const alive = how == 2 ? &owner : nullptr;
    if (how != 0) remove();
    if (how != 1) make();
  }

  template <class A>
  void changeQueue(typename A::Owner& owner) {
    auto const at = index(A::field(owner));
    try {
      switch (random_.below(16)) {
      case 0: return random_.oneIn(3) ? Zor::removeElements<A>(owner) : Zor::notify<A>(owner, at);
      case 1:
      case 2: return void(Zor::dequeue<A>(owner));
      case 3:
      case 4:
      case 5: return void(Zor::removeElement<A>(owner, at));
      case 6:
      case 7:
      case 8:
      case 9:
      case 10: return A::set(owner, at, text(4));
      default: return Zor::enqueue<A>(owner, text(4));
      }
    } catch (Zor::RangeException const&) {
      // The indices have come full circle.
    }
  }

  unsigned int index(auto const& queue) {
    auto const near = static_cast<unsigned int>(random_.below(7)) - 3;
    switch (random_.below(8)) {
    case 0: return near;
    case 1: return queue.firstIndex() + near;
    case 2: return queue.endIndex() + near;
    default:
      if (queue.empty()) return queue.endIndex();
      return std::next(queue.begin(), random_.below(queue.size()))->zor_index();
    }
  }

  /// Thirty-two names of one string hash, as a peer may choose them: each is one of two blocks
  /// that take the hash to the same state, five times over. A collection that holds many of them
  /// finds them through its tree.
  static Zor::Name sharingAHash(std::size_t choice) {
    static char const* const blocks[][2] = {{"s2Wk8T", "oSqWAX"},
                                            {"fGwcZG", "TedoQS"},
                                            {"4w8w9Q", "rymntL"},
                                            {"znp7B5", "zIuxBb"},
                                            {"wDUE6C", "rNa8PU"}};
    std::string name;
    for (std::size_t block = 0; block < std::size(blocks); ++block)
      name += blocks[block][choice >> block & 1];
    return Zor::Name(name);
  }

  String8 text(std::size_t longOneIn) {
    // A piece holds 32,705 bytes, or 32,701 of a queue's.
    static String8 const longTexts[] = {textOfSize(32701), textOfSize(32702),  textOfSize(32705),
                                        textOfSize(32706), textOfSize(20000),  textOfSize(70000, 1),
                                        textOfSize(70000), textOfSize(200'000)};
    if (random_.oneIn(longOneIn)) return random_.among(longTexts);
    auto const size = random_.below(12);
    return textOfSize(size, random_.bits());
  }

  template <class T>
  auto arguments() {
    return T::Attr::Args::gather([&]<class A>(A) {
      using V = typename A::Value;
      if constexpr (std::is_same_v<V, unsigned int>) {
        return V(random_.oneIn(8));
      } else {
        return this->value<V>();
      }
    });
  }

  template <class V>
  V value() {
    if constexpr (Zor::isPtr<V>) {
      return referent<typename V::element_type>();
    } else if constexpr (std::is_same_v<V, Zor::Name>) {
      static Zor::Name const names[] = {"", "a", "b/c", Zor::Name(std::string_view("a\0", 2))};
      return random_.oneIn(2) ? random_.among(names) : sharingAHash(random_.below(32));
    } else if constexpr (std::is_same_v<V, String8>) {
      return text(12);
    } else if constexpr (std::is_same_v<V, double>) {
      // Not -0: it equals 0, so a setter keeps whichever of the two came first.
      static double const numbers[] = {0, 1.5, -273.15, 1e300, NAN, INFINITY, -INFINITY};
      return random_.among(numbers);
    } else if constexpr (std::is_same_v<V, SlotId>) {
      static unsigned int const ids[] = {1, 2, 17, SlotId::max};
      return SlotId(random_.among(ids));
    } else if constexpr (Zor::ScalarValue<V>) {
      return V(value<typename V::Rep>());
    } else if constexpr (std::is_same_v<V, bool>) {
      return random_.oneIn(2);
    } else {
      return static_cast<V>(random_.oneIn(30) ? ~0u : random_.below(3));
    }
  }

  template <class T>
  Ptr<T> referent() {
    if (random_.oneIn(6)) return nullptr;
    std::vector<T*> existing;
    for (auto* entity : chassis_.reachable(true)) {
      if (auto* typed = dynamic_cast<T*>(entity)) existing.push_back(typed);
    }
    if (!existing.empty() && !random_.oneIn(5)) {
      return random_.oneIn(3) ? existing.back() : random_.among(existing);
    }
    auto made = std::apply([](auto const&... arg) { return Zor::make<T>(arg...); }, arguments<T>());
    if (random_.oneIn(3)) keep(made);
    return made;
  }

  template <class T>
  void keep(Ptr<T> const& entity) {
    if (chassis_.kept.size() == mostKept) {
      forgotten_.push_back(std::move(chassis_.kept.front()));
      chassis_.kept.erase(chassis_.kept.begin());
    }
    // The entry holds the entity, so that it may be the only one that does.
    chassis_.kept.push_back({entity, [raw = entity.get()](Chassis& chassis, Random& random) {
                               Changer(chassis, random).change(*raw);
                             }});
  }

  Chassis& chassis_;
  Random& random_;
  // What the chassis lets go of goes when the change is through, not in the midst of it, where the
  // handlers that its end runs could let go of the entity that is changing.
  std::vector<Chassis::Kept> forgotten_;
};

/// The types whose entities a chassis holds.
template <class... T>
struct TypeList {};
using ModelTypes =
    TypeList<ps::SlotDir, ps::FixedDir, ps::Slot, ps::PowerSupplyFru, ps::PowerSupplyFixed, ps::Fan,
             ps::TempSensor, ps::InputVoltageSensor, ps::InputCurrentSensor,
             ps::OutputVoltageSensor, ps::OutputCurrentSensor, Inventory::Smbus::Device,
             Inventory::Component, Inventory::FanPhysicalProperties>;

template <class... T>
void changeAs(Changer& changer, Zor::Entity& entity, TypeList<T...>) {
  (void)((typeid(entity) == typeid(T) && (changer.change(static_cast<T&>(entity)), true)) || ...);
}

} // namespace

void Chassis::changeAtRandom(Random& random) {
  Changer changer(*this, random);
  if (kept.empty() || !random.oneIn(4)) {
    random.oneIn(8) ? changer.change(*fixed) : changer.change(*slots);
  } else if (random.oneIn(8)) {
    kept.erase(kept.begin() + random.below(kept.size()));
  } else {
    // The latest is the one whose removal may still be on its way.
    Kept(random.oneIn(2) ? kept.back() : random.among(kept)).change(*this, random);
  }
}

void Chassis::changeAtRandom(Zor::Entity& entity, Random& random) {
  Changer changer(*this, random);
  changeAs(changer, entity, ModelTypes{});
}

std::vector<Zor::Entity*> Chassis::reachable(bool fromKeptToo) const {
  std::vector<Zor::Entity*> found;
  std::unordered_set<Zor::Entity*> seen;
  Zor::Entity::TargetVisitor const reach = [&](Zor::AttributeId, Zor::Entity& entity, bool) {
    if (!seen.insert(&entity).second) return;
    found.push_back(&entity);
    entity.zorForEachTarget(reach);
  };
  reach(0, *slots, true);
  reach(0, *fixed, true);
  if (fromKeptToo) {
    for (auto const& held : kept) reach(0, *held.entity, true);
  }
  return found;
}

} // namespace test
