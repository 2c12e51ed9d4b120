#pragma once

// How a library makes its types known. Nothing here depends on a dynamic initialiser, so it works
// in whatever order the libraries are initialised.

#include "Zor/attr/Kinds.h"
#include "Zor/core/Scalar.h"
#include "Zor/types/IntrospectionReactor.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Zor {

/// The module's initialiser comes first, and asks for the same object again while it describes the
/// types.
template <class Type>
[[gnu::cold, gnu::noinline]] ZorType* makeTypeObject(ZorType*& instance, void (*initialiseModule)(),
                                                     auto... args) {
  initialiseModule();
  if (instance) return instance;

  auto const type = make<Type>(args...);
  instance = type.get();
  type->referencesLeak();
  if (auto* base = type->baseType()) base->derivedTypeQEnq(type);
  return instance;
}

/// What each `_fwkType()` does.
template <class Type>
ZorType* typeObject(void (*initialiseModule)(), auto... args) {
  static constinit ZorType* instance = nullptr;
  return instance ? instance : makeTypeObject<Type>(instance, initialiseModule, args...);
}

/// Describes one type for as long as it lives.
class ZOR_API TypeScope {
public:
  struct Argument {
    char const* name;
    ZorType* type;
  };

  TypeScope(IntrospectionReactor& reactor, ZorType* type, std::size_t size, bool isEntity,
            std::vector<Argument> const& constructorArgs);
  TypeScope(TypeScope const&) = delete;
  ~TypeScope() { reactor_.handleScopeExit(); }

  Ptr<ZorAttr> define(char const* name, AttributeId id, ZorAttr::AttrFlags flags, ZorType* type,
                      ZorType* keyType = nullptr);
  /// With a key type it is a collection, keyed by the first argument.
  void defineInstantiating(char const* name, AttributeId id, ZorType* child, ZorType* keyType,
                           std::vector<Argument> const& constructorArgs);

private:
  void report(Ptr<ZorAttr> const& attr);

  IntrospectionReactor& reactor_;
  ZorType* const type_;
};

template <class T>
std::vector<TypeScope::Argument> constructorArgsOf() {
  std::vector<TypeScope::Argument> args;
  T::Attr::Args::forEach([&]<class A>(A) {
    args.push_back({A::name, typeOf<typename A::Value>()});
  });
  return args;
}

template <class A>
void describeAttribute([[maybe_unused]] TypeScope& scope) {
  using enum AttrKind;
  ZorType* keyType = nullptr;
  if constexpr (isKeyed(A::kind)) keyType = typeOf<typename A::Key>();

  if constexpr (ownsEntities(A::kind)) {
    using Child = typename A::Child;
    scope.defineInstantiating(A::name, A::id, Child::_fwkType(), keyType,
                              constructorArgsOf<Child>());
  } else if constexpr (A::kind != queueMetadata) {
    constexpr auto flags = A::kind == key               ? ZorAttr::attrFlagsKey
                           : A::kind == reference       ? ZorAttr::attrFlagsReference
                           : A::kind == valueCollection ? ZorAttr::attrFlagsValueCollection
                           : A::kind == queue           ? ZorAttr::attrFlagsValueQueue
                                                        : ZorAttr::attrFlagsValue;
    scope.define(A::name, A::id, flags, typeOf<typename A::Value>(), keyType);
  }
}

/// The attributes of a ScalarValue.
inline constexpr AttributeId valueAttrId = 2;
inline constexpr AttributeId hashAttrId = 3;

template <class T>
void describeType(IntrospectionReactor& reactor) {
  auto* const type = typeOf<T>();
  if constexpr (std::is_base_of_v<Entity, T>) {
    TypeScope scope(reactor, type, sizeof(T), true, constructorArgsOf<T>());
    scope.define("zorHasAttrLogInterface", logInterfaceAttrId, ZorAttr::attrFlagsLogInterface,
                 typeOf<bool>());
    T::Attr::All::forEach([&]<class A>(A) { describeAttribute<A>(scope); });
    if constexpr (requires { typename T::Attr::FwkKey; }) {
      scope.define("fwkKey", fwkKeyAttrId, ZorAttr::attrFlagsFwkKey,
                   typeOf<typename T::Attr::FwkKey>());
    }
  } else if constexpr (ScalarValue<T>) {
    auto* const number = typeOf<typename T::Rep>();
    TypeScope scope(reactor, type, sizeof(T), false, {{"value", number}});
    type->valAttrIs(scope.define("value", valueAttrId, ZorAttr::attrFlagsKey, number).get());
    scope.define("hash", hashAttrId, ZorAttr::attrFlagsKeyHash, number);
  } else {
    TypeScope const scope(reactor, type, sizeof(T), false, {});
  }
}

/// A type whose full name is known before its type object is made.
template <class T>
concept NamedType = requires {
  std::string_view(T::zorTypeName);
};

/// The types of one library, each after its base.
template <class... T>
struct TypeList {
  /// Describes them within the given namespaces, once.
  static void describe(std::initializer_list<char const*> namespaces = {}) {
    static constinit bool begun = false;
    if (std::exchange(begun, true)) return;
    // A type object asks for that of its base. So a library below that has yet to describe its own
    // types does it now, and not in the middle of one of ours.
    if constexpr ((NamedType<T> && ...)) {
      makeInOrderOfNames();
    } else {
      (typeOf<T>(), ...);
    }
    auto const reactor = IntrospectionReactor::global();
    for (auto const* name : namespaces) reactor->handleNameSpace(name);
    (describeType<T>(*reactor), ...);
    for (auto count = namespaces.size(); count > 0; --count) reactor->handleScopeExit();
  }

  /// Enters them into the type tree.
  static void enter() {
    for (auto* type : {typeOf<T>()...}) ZorType::typeNodeIs(type, type->fullName());
  }

private:
  /// Makes their type objects and those of their named bases in the order of the full names, so
  /// that each base lists the types derived from it in that order, whatever the order of the list.
  static void makeInOrderOfNames() {
    struct Named {
      std::string_view name;
      ZorType* (*make)();
    };
    std::vector<Named> types;
    auto const add = [&]<class U>(std::type_identity<U>) {
      if constexpr (NamedType<U>) types.push_back({U::zorTypeName, &typeOf<U>});
    };
    auto const addWithBase = [&]<class U>(std::type_identity<U> type) {
      if constexpr (requires { typename U::ZorBase; }) {
        add(std::type_identity<typename U::ZorBase>());
      }
      add(type);
    };
    (addWithBase(std::type_identity<T>()), ...);
    std::ranges::sort(types, {}, &Named::name);
    for (auto const& type : types) type.make();
  }
};

} // namespace Zor
