#pragma once

#include "Zor/attrlog/Adapter.h"
#include "Zor/generic/GenericIfOf.h"

namespace Zor {

/// The type object of an entity type T, as far as reflection goes.
template <class T>
class ReflectedType : public ZorType {
public:
  explicit ReflectedType(ZorType* base) : ZorType(T::zorTypeName, base) {}

  using ZorType::newEntity;
  Ptr<Entity> newEntity(Name const& name, Dir* dir) const override {
    if constexpr (isNamedRoot<T>) return make<T>(name);
    return ZorType::newEntity(name, dir);
  }

  using ZorType::genericIf;
  Ptr<GenericIf> genericIf(GenericIf const* args, bool isConst) const override {
    if constexpr (isNamedRoot<T>) return T::GenericIf_::genericIfListConstructor(args);
    return ZorType::genericIf(args, isConst);
  }
  Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const override {
    return genericIf_(strepToValue<Ptr<T>>(text).get(), isConst);
  }
  Ptr<GenericIf> genericIf_(PtrInterface* object, bool isConst) const override {
    return make<typename T::GenericIf_>(dynamic_cast<T*>(object), isConst);
  }
};

/// The type object of an entity type T that also goes to the attribute log.
template <class T>
class EntityType : public ReflectedType<T> {
  using Args = typename T::Attr::Args;
  using Adapter = typename T::ZorNboAttrLogSa;

public:
  EntityType() : ReflectedType<T>(T::ZorBase::_fwkType()) {}

  using ReflectedType<T>::newEntity;
  Ptr<Entity> newEntity(Ptr<NboAttrLog::In> const& in, ReactorFlags, unsigned int,
                        PtrInterface*) const override {
    return std::apply([](auto const&... args) { return make<T>(args...); },
                      ValidPtr(in)->template nextArgs<Args>());
  }

  void childAttrLogIs(Ptr<ZorAttr const> const& attr, Ptr<PtrInterface> const& child,
                      Ptr<NboAttrLog::Out> const& out) const override {
    bool own = false;
    T::Attr::All::forEach([&]<class A>(A) {
      if constexpr (ownsEntities(A::kind)) {
        if (!attr || attr->name() != A::name) return;
        own = true;
        NboAttrLog::announceThroughParent<A>(child, out);
      }
    });
    if (!own) this->baseType()->childAttrLogIs(attr, child, out);
  }

  ZorType const* zorChildType(AttributeId id) const override {
    ZorType const* type = nullptr;
    T::Attr::All::forEach([&]<class A>(A) {
      if constexpr (ownsEntities(A::kind)) {
        if (A::id == id) type = A::Child::_fwkType();
      }
    });
    return type ? type : this->baseType()->zorChildType(id);
  }

  bool zorHasLoggedState() const override {
    return !NboAttrLog::loggedAttrs(AllAttrs<T>{}).empty();
  }

  bool zorSameKey(Entity const& a, Entity const& b) const override {
    return std::apply(
        [&](auto const&... args) { return Args::matches(static_cast<T const&>(a), args...); },
        Args::get(static_cast<T const&>(b)));
  }

  bool zorKeyHasName() const override {
    bool named = false;
    Args::forEach([&]<class A>(A) { named = named || std::is_same_v<A, NameArg>; });
    return named;
  }

  Ptr<Entity::ZorNboAttrLogSa> zorNewAdapter(ReactorFlags flags, Entity& entity,
                                             unsigned int number, Ptr<NboAttrLog::Out> const& out,
                                             PtrInterface* msgChannelEntry) const override {
    return make<Adapter>(flags, Ptr<T>(static_cast<T*>(&entity)), number, out, msgChannelEntry);
  }
};

} // namespace Zor
