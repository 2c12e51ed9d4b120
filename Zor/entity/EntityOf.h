/*
 * Answers Entity's virtual queries by running a generic lambda over T's attribute table, where the
 * kind of each attribute selects its branch at compile time. Each level handles its own table and
 * leaves the rest to Base, so a chain of types is searched from the most derived up to Entity.
 * zorPathTo and zorChildAt must stay inverses: one writes the steps `name` or `name/key`, the
 * other takes them off again.
 */
#pragma once

#include "Zor/attr/Children.h"
#include "Zor/core/Text.h"
#include "Zor/entity/Path.h"
#include "Zor/entity/ReactorOf.h"

namespace Zor {

template <class T>
class EntityType;
namespace NboAttrLog {
template <class T>
class BaseModelAdapter;
}

/// Stands between an entity type T and its model base, and derives from T's attribute table what
/// every entity answers. T declares zorTypeName, _fwkType() and Attr; it gets a plain form of each
/// companion that it does not declare.
template <class T, class Base = Entity>
class ZOR_API EntityOf : public Base {
public:
  using ZorBase = Base;
  using NotifieeConst = ReactorOf<T>;
  using Notifiee = NotifieeOf<T>;
  using _Type = EntityType<T>;
  using GenericIf_ = GenericIfOf<T>;
  using ZorNboAttrLogSa = NboAttrLog::BaseModelAdapter<T>;

  // Entity has depth 1, so a type directly on it has 2; reactors compare against this in
  // zorHandlesDepth.
  static constexpr int zorDepth = Base::zorDepth + 1;

  using Base::Base;

  ZorType* fwkType() const override { return T::_fwkType(); }
  bool zorHasAttrLogInterface() const override { return true; }

  String8 attributeString(AttributeId id) const override {
    char const* name = nullptr;
    T::Attr::All::visit(id, [&]<class A>(A) {
      // A queueMetadata attribute leaves the name null, so Base answers for it as for an unknown
      // id.
      if (A::kind != AttrKind::queueMetadata) name = A::name;
    });
    return name ? name : Base::attributeString(id);
  }

  String8 zorPathTo(Entity const& child) const override {
    String8 path;
    // An id found in this table settles the answer, even if the path stays empty because the child
    // has another type or is not what the field holds. A member with key 1 of `powerSupplySlot`
    // gives `powerSupplySlot/1`.
    bool const own = T::Attr::All::visit(child.parentAttrId(), [&]<class A>(A) {
      if constexpr (ownsEntities(A::kind)) {
        auto const* typed = dynamic_cast<typename A::Child const*>(&child);
        if (!typed) return;
        if constexpr (A::kind == AttrKind::child) {
          if (A::field(self()) == typed) path = A::name;
        } else if (auto const key = typed->zorKey(); A::field(self())[key] == typed) {
          path = String8(A::name) + "/" + pathStep(valueToStrep(key));
        }
      }
    });
    return own ? path : Base::zorPathTo(child);
  }

  Ptr<Entity> zorChildAt(std::string_view& path) const override {
    // Steps are taken from a copy, so that Base gets the whole path if nothing here matches.
    auto rest = path;
    auto const name = takePathStep(rest);
    Ptr<Entity> child;
    T::Attr::All::forEach([&]<class A>(A) {
      if constexpr (A::kind == AttrKind::child) {
        if (name == A::name) child = A::field(self());
      } else if constexpr (A::kind == AttrKind::collection) {
        // A collection's name without a key names no child.
        if (name != A::name || rest.empty()) return;
        try {
          child = A::field(self())[strepToValue<typename A::Key>(takePathStep(rest))];
        } catch (RangeException const&) {
          // No member has a key that cannot be.
        }
      }
    });
    if (!child) return Base::zorChildAt(path);
    path = rest;
    return child;
  }

  void zorForEachTarget(Entity::TargetVisitor const& visit) const override {
    Base::zorForEachTarget(visit);
    T::Attr::All::forEach([&]<class A>(A) {
      forEachChild<A>(self(), [&](auto const& child) { visit(A::id, *child, true); });
      if constexpr (A::kind == AttrKind::reference) {
        if (auto const& referent = A::field(self())) visit(A::id, *referent, false);
      }
    });
  }

  void zorForEachReferent(Entity::ReferentVisitor visit, void* context) const override {
    Base::zorForEachReferent(visit, context);
    T::Attr::All::forEach([&]<class A>(A) {
      if constexpr (A::kind == AttrKind::reference) {
        if (auto const& referent = A::field(self())) visit(context, A::id, *referent);
      }
    });
  }

protected:
  // T's own attributes go before those of its bases.
  void zorDismantle() noexcept override {
    dismantle(static_cast<T&>(*this));
    Base::zorDismantle();
  }

private:
  T const& self() const { return static_cast<T const&>(*this); }
};

} // namespace Zor
