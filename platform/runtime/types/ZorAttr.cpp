/*
 * Keeps attributes in a tree: an attribute holds others in a table by name, and a type's node
 * holds the attributes of that type. Adding one under a name in use replaces the old one, also
 * when copyFor carries an attribute over to another type.
 */
#include "Zor/types/ZorAttr.h"

#include "Zor/types/ZorType.h"

namespace Zor {

ZorAttr::ZorAttr(Name name, ZorType* type, AttrFlags flags, AttributeId id)
    : Entity(std::move(name)) {
  description_.id = id;
  description_.flags = flags;
  description_.type = type;
}

Ptr<ZorAttr const> ZorAttr::attr(Name const& name) const {
  return const_cast<ZorAttr*>(this)->attr(name);
}

// The request and the access to the table count a read each.
Ptr<ZorAttr> ZorAttr::attr(Name const& name) {
  zorCountRead();
  return zorRead(attrs_)[name];
}

Ptr<ZorAttr> ZorAttr::attrIs(Name name, Ptr<ZorType> const& type, ZorAttr* keyAttr, ZorAttr*,
                             AttrFlags const& flags, AttributeId id) {
  // Comes before the name is moved from, and makes room for the new member.
  attrDel(name);
  auto attr = make<ZorAttr>(std::move(name), type.get(), flags, id);
  attr->description_.keyAttr = keyAttr;
  attrs_.newMember(attr.get());
  return attr;
}

Ptr<ZorAttr> ZorAttr::attrDel(Name const& name) {
  Ptr<ZorAttr> attr = attrs_[name];
  // The local pointer keeps the attribute alive for the caller once the table has dropped it.
  if (attr) attrs_.deleteMember(attr.get());
  return attr;
}

Ptr<ZorAttr> ZorAttr::copyFor(Ptr<ZorType> const& owner) const {
  auto copy =
      owner->attrNode()->attrIs(name(), type(), keyAttr(), nullptr, attrFlags(), attributeId());
  // Carries over what attrIs takes no argument for. The key attribute stays the source's own, not
  // a copy.
  copy->description_ = description_;
  return copy;
}

} // namespace Zor
