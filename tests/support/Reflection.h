/*
 * Wraps the generic interface in short helpers that take an attribute's name. Reads and writes
 * both go through one request function, which looks up the id on the target; the other helpers
 * turn results into text, entities or lists.
 */
#pragma once

// Requests by attribute name, as a tool makes them. Nothing here knows the model.

#include "Zor/generic/GenericIfEntity.h"
#include "Zor/generic/List.h"

#include <string>
#include <vector>

namespace test {

using Zor::GenericIf;
using Zor::Ptr;
using Op = GenericIf::AttributeOp;

// The id comes from `of` itself, so `of` must not be null. An index or value that is left out is
// passed on as null.
inline Ptr<GenericIf> request(Ptr<GenericIf> const& of, Zor::String8 const& attribute, Op::OpId op,
                              Ptr<GenericIf const> const& index = nullptr,
                              Ptr<GenericIf> const& value = nullptr) {
  return of->attributeOp({of->attributeId(attribute), op}, index, value);
}

inline Ptr<GenericIf> get(Ptr<GenericIf> const& of, Zor::String8 const& attribute,
                          Ptr<GenericIf const> const& index = nullptr) {
  return request(of, attribute, Op::opGet, index);
}

inline Ptr<GenericIf> set(Ptr<GenericIf> const& of, Zor::String8 const& attribute,
                          Ptr<GenericIf> const& value) {
  return request(of, attribute, Op::opSet, nullptr, value);
}

/// The text form, or "null".
inline std::string shown(Ptr<GenericIf const> const& value) {
  return value ? std::string(value->strRep().view()) : "null";
}

/// The entity behind an interface, or null.
inline Zor::Entity* entityOf(Ptr<GenericIf const> const& wrapped) {
  // The plain pointer holds no reference, so the caller must keep the entity alive by other means.
  return Zor::unwrap<Ptr<Zor::Entity>>(wrapped.get()).get();
}

// `type` must not be null. The list holds Ptrs of its own, in the order of the type's queue.
inline std::vector<Ptr<Zor::ZorAttr>> attributesOf(Zor::ZorType const* type) {
  std::vector<Ptr<Zor::ZorAttr>> attributes;
  for (auto const& entry : type->attributeQ()) attributes.push_back(entry->value());
  return attributes;
}

} // namespace test
