#include "Zor/generic/GenericIf.h"

namespace Zor {

String8 GenericIf::attributeString(AttributeId id) const {
  for (auto const& entry : type()->attributeQ()) {
    if (entry->value()->attributeId() == id) return entry->value()->name();
  }
  return unnamedAttribute(id);
}

AttributeId GenericIf::attributeId(String8 name) const {
  // A type that was loaded without introspection has not copied the descriptors of its bases.
  for (auto const* owner = type(); owner; owner = owner->baseType()) {
    if (auto const attr = owner->attr(name)) return attr->attributeId();
  }
  throw GenericIfException(type()->fullName() + " has no attribute \"" + name + "\"");
}

Ptr<GenericIf> GenericIf::attributeOp(AttributeOp const& op, Ptr<GenericIf const> const&,
                                      Ptr<GenericIf> const&) {
  checkMayModify(op);
  throw GenericIfException(type()->fullName() + " has no " + unnamedAttribute(op.id));
}

auto GenericIf::attributeIteratorConst(AttributeId id) const -> AttributeIteratorConst {
  throwNotIterable(id);
}

auto GenericIf::attributeIteratorKeyConst(AttributeId id, Ptr<GenericIf const> const&) const
    -> AttributeIteratorConst {
  throwNotIterable(id);
}

Ptr<GenericIf> GenericIf::attributeIterator_iterObj(AttributeIteratorConst const& at) {
  return attributeIterator_nonNull(at) ? at.state_->obj(isConst_) : nullptr;
}

Ptr<GenericIf const> GenericIf::attributeIterator_iterObj(AttributeIteratorConst const& at) const {
  return const_cast<GenericIf*>(this)->attributeIterator_iterObj(at);
}

Ptr<GenericIf const> GenericIf::attributeIterator_iterKey(AttributeIteratorConst const& at) const {
  return attributeIterator_nonNull(at) ? at.state_->key() : nullptr;
}

auto GenericIf::attributeIterator_iterInc(AttributeIteratorConst const& at) const
    -> Ptr<IteratorState> {
  if (at.state_) at.state_->advance();
  return nullptr;
}

auto GenericIf::attributeIterator_iterClone(AttributeIteratorConst const& at) const
    -> Ptr<IteratorState> {
  return at.state_ ? at.state_->clone() : nullptr;
}

bool GenericIf::attributeIterator_nonNull(AttributeIteratorConst const& at) const {
  return at.state_ && at.state_->nonNull();
}

auto GenericIf::attributeIterator_iterDel(AttributeIteratorConst const& at) const
    -> Ptr<IteratorState> {
  return at.state_ = nullptr;
}

void GenericIf::throwConstException(char const* text) { throw GenericIfException(text); }

void GenericIf::throwBadIndexAttrException(char const* attribute) {
  throw GenericIfException(format("%s takes no index here", attribute));
}

void GenericIf::throwTypeException(char const* name) {
  throw GenericIfException(format("missing or of the wrong type: %s", name));
}

namespace {

/// The name of a known operation code, else its number.
String8 operationName(GenericIf::AttributeOp::OpId op) {
  using Op = GenericIf::AttributeOp;
  switch (op) {
  case Op::opGet: return "opGet";
  case Op::opCount: return "opCount";
  case Op::opVersion: return "opVersion";
  case Op::opContains: return "opContains";
  case Op::opEquals: return "opEquals";
  case Op::opSet: return "opSet";
  case Op::opDel: return "opDel";
  case Op::opEnq: return "opEnq";
  case Op::opDeq: return "opDeq";
  }
  return format("operation %d", op);
}

} // namespace

void GenericIf::throwOpNotSupportedException(char const* attribute, AttributeOp::OpId op, bool) {
  throw GenericIfException(operationName(op) + " is not supported on " + attribute);
}

void GenericIf::throwUnknownArgException(char const* name) {
  throw GenericIfException(format("too many arguments for %s", name));
}

void GenericIf::throwNotIterable(AttributeId id) const {
  throw GenericIfException(attributeString(id) + " of " + type()->fullName() +
                           " is not a collection");
}

} // namespace Zor
