/*
 * Records the types that are registered, with the names of their attributes. handleType adds a
 * description and opens a scope; handleAttr adds a name to the description added last and opens a
 * scope as well, so each needs an exit of its own. The open scopes decide how the next type is
 * named.
 */
#include "Zor/types/IntrospectionReactor.h"

namespace Zor {

Ptr<IntrospectionReactor> IntrospectionReactor::global() {
  static IntrospectionReactor* const instance = [] {
    auto const reactor = make<IntrospectionReactor>();
    // The extra reference outlives the local pointer, so the raw pointer returned below stays
    // valid.
    reactor->referencesLeak();
    return reactor.get();
  }();
  return instance;
}

void IntrospectionReactor::handleType(Ptr<ZorType const> const& type, Ptr<ZorType const> const&) {
  String8 scope;
  // With A and B open, a type C is recorded as A::B::C; with no scope open its full name is used.
  for (auto const& name : scopes_) scope = scope + name + "::";
  descriptions_.push_back(
      {scope.empty() ? type->fullName() : scope + type->name(), type.get(), {}});
  scopes_.push_back(type->name());
}

Ptr<ZorAttr> IntrospectionReactor::defNoninstantiatingAttr(
    Ptr<ZorType> const& owner, Name name, Ptr<ZorType> const& type, Ptr<ZorType> const& keyType,
    ZorAttr::AttrFlags const& flags, ZorAttr::ZorAttrIntrospectionFlags introspectionFlags,
    AttributeId id) {
  auto attr = owner->attrNode()->attrIs(std::move(name), type, nullptr, nullptr, flags, id);
  attr->keyTypeIs(keyType.get());
  attr->introspectionFlagsIs(introspectionFlags);
  owner->attributeQEnq(attr);
  handleAttr(attr);
  handleAttrContextExit();
  return attr;
}

void IntrospectionReactor::handleAttr(Ptr<ZorAttr> const& attr) {
  if (descriptions_.empty()) throwInternalException("an attribute is described outside any type");
  auto& attributes = descriptions_.back().attributes;
  // A name that is defined again is listed once, at the end.
  std::erase(attributes, attr->name());
  attributes.push_back(attr->name());
  scopes_.push_back(attr->name());
}

void IntrospectionReactor::handleScopeExit() {
  if (scopes_.empty()) throwInternalException("no scope is open");
  scopes_.pop_back();
}

} // namespace Zor
