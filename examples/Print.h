/*
 * Walks the attributes that an entity's type lists and writes a line for each value that has text,
 * calling itself on children with a deeper indent.
 */
#pragma once

#include <Wattbay.h>

#include <ostream>
#include <string>

/// Prints the attributes of any entity, and of all below it. It knows nothing of the model.
inline void print(std::ostream& out, Zor::Ptr<Zor::GenericIf> const& entity,
                  std::string const& indent = "  ") {
  using Op = Zor::GenericIf::AttributeOp;
  using Zor::ZorAttr;

  for (auto const& entry : entity->type()->attributeQ()) {
    auto const& attr = *entry->value();
    auto const flags = attr.attrFlags();
    if (flags == ZorAttr::attrFlagsFwkKey || flags == ZorAttr::attrFlagsLogInterface) continue;

    auto const show = [&](Zor::String8 const& label, Zor::Ptr<Zor::GenericIf> const& value) {
      if (!value) return;
      // Only children are descended into. An entity that an attribute merely refers to is written
      // as text, so the walk stays within the tree.
      if (flags == ZorAttr::attrFlagsChild || flags == ZorAttr::attrFlagsChildCollection) {
        print(out << indent << label << '\n', value, indent + "  ");
      } else if (auto const text = value->strRep(); !text.empty()) {
        out << indent << label << " = " << text << '\n';
      }
    };
    if (!attr.keyType()) {
      show(attr.name(), entity->attributeOp({attr.attributeId(), Op::opGet}, nullptr, nullptr));
      continue;
    }
    for (auto at = entity->attributeIteratorConst(attr.attributeId()); at; ++at) {
      // The key's text goes in brackets: the member of powerSupplySlot with key 1 is labelled
      // "powerSupplySlot[1]".
      show(attr.name() + "[" + at.key()->strRep() + "]", at.obj());
    }
  }
}
