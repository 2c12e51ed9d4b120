/*
 * Fills in a type while its scope is open in the reactor. The constructor opens that scope, sets
 * the type's size, kind and constructor arguments, and copies the base's attributes; define and
 * defineInstantiating then add the type's own. An attribute ends up in the type's node, in its
 * queue and with the reactor.
 */
#include "Zor/types/Registration.h"

namespace Zor {

TypeScope::TypeScope(IntrospectionReactor& reactor, ZorType* type, std::size_t size, bool isEntity,
                     std::vector<Argument> const& constructorArgs)
    : reactor_(reactor), type_(type) {
  auto* const base = type->baseType();
  reactor.handleType(type, base);
  type->sizeIs(size);
  if (isEntity) {
    type->isEntityIs(true);
  } else {
    type->typeFlagsIs(type->typeFlags() | ZorType::valueTypeFlag);
  }
  type->hasGenericIfSupportIs(true);
  for (auto const& arg : constructorArgs) {
    type->constructorArgNameQEnq(arg.name);
    type->constructorArgTypeQEnq(arg.type->fullName());
  }
  if (!base) return;
  // Inherited attributes go in first, so that one defined later under the same name replaces the
  // copy. The base's own attribute is left as it is.
  for (auto const& inherited : base->attributeQ()) report(inherited->value()->copyFor(type));
}

Ptr<ZorAttr> TypeScope::define(char const* name, AttributeId id, ZorAttr::AttrFlags flags,
                               ZorType* type, ZorType* keyType) {
  auto introspection = ZorAttr::introspectionFlagsModelAttr;
  // Whole values are compared, not bits: a combination of these flags with others counts as a
  // model attribute.
  if (flags == ZorAttr::attrFlagsLogInterface) {
    introspection = ZorAttr::introspectionFlagsLogInterface;
  } else if (flags == ZorAttr::attrFlagsFwkKey || flags == ZorAttr::attrFlagsKeyHash) {
    introspection = ZorAttr::introspectionFlagsNone;
  }
  return reactor_.defNoninstantiatingAttr(type_, name, type, keyType, flags, introspection, id);
}

void TypeScope::defineInstantiating(char const* name, AttributeId id, ZorType* child,
                                    ZorType* keyType,
                                    std::vector<Argument> const& constructorArgs) {
  auto* const node = type_->attrNode();
  // A key type requires at least one constructor argument, whose name becomes the key name.
  Name const keyName = keyType ? constructorArgs.front().name : "";
  auto const keyAttr = keyType ? node->attr(keyName) : nullptr;
  auto const flags = keyType ? ZorAttr::attrFlagsChildCollection : ZorAttr::attrFlagsChild;

  auto const attr = node->attrIs(name, child, keyAttr.get(), nullptr, flags, id);
  attr->keyTypeIs(keyType);
  for (auto const& arg : constructorArgs) {
    attr->ctorArgNameQEnq(arg.name);
    attr->ctorArgTypeQEnq(arg.type->fullName());
  }
  attr->keyNameIs(keyName);
  attr->collectionOptionIs(0);
  attr->introspectionFlagsIs(keyType ? ZorAttr::introspectionFlagsCollection
                                     : ZorAttr::introspectionFlagsModelAttr);
  report(attr);
}

void TypeScope::report(Ptr<ZorAttr> const& attr) {
  type_->attributeQEnq(attr);
  reactor_.handleAttr(attr);
  // Closes the scope that handleAttr opened; left open, it would prefix the names of types
  // described later.
  reactor_.handleAttrContextExit();
}

} // namespace Zor
