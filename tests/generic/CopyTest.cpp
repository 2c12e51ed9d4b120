/*
 * Copies whole trees through reflection and checks that the copies dump the same as the originals.
 * Copier walks from the root down, creating each child from its constructor arguments and then
 * filling it in, while it only notes references. These are set at the end, when each entity of the
 * tree has its copy.
 */
#include "tests/support/Dump.h"
#include "tests/support/Reflection.h"
#include "tests/support/Trees.h"

#include <gtest/gtest.h>

#include <map>

namespace test {
namespace {

using Zor::ZorAttr;
using Zor::ZorType;

/// Copies a tree with no knowledge of the model: it has only type objects and const interfaces.
/// Every value and key goes through its text form. Referents outside the tree are shared.
class Copier {
public:
  Ptr<GenericIf> copyRoot(Ptr<GenericIf> const& original) {
    auto const* type = ZorType::typeNode(original->type()->fullName());
    auto copy = type->genericIf(arguments(original, type->constructorArgNameQ()).get(), false);
    copyEntity(original, copy);
    // A reference may point to an entity that the walk reaches later, so none can be resolved
    // before the walk is over. A copier serves one root, as its notes are not cleared afterwards.
    for (auto const& [holder, name, referent] : references_) {
      auto const inTree = copies_.find(entityOf(referent));
      set(holder, name, inTree == copies_.end() ? referent : inTree->second);
    }
    return copy;
  }

private:
  static Ptr<GenericIf> throughText(Ptr<GenericIf const> const& value) {
    return ZorType::typeNode(value->type()->fullName())->genericIf(value->strRep(), false);
  }

  static Ptr<GenericIf> arguments(Ptr<GenericIf> const& of, std::vector<Zor::Name> const& names) {
    GenericIf::List list;
    for (auto const& name : names) {
      auto const value = get(of, name);
      // Null has no text form, and an entity as an argument is passed on as itself, not copied.
      list.enq(!value || value->type()->isEntity() ? value : throughText(value));
    }
    return Zor::make<GenericIf::List_>(list);
  }

  void copyEntity(Ptr<GenericIf> const& from, Ptr<GenericIf> const& to) {
    // Recorded for copyRoot, which looks up by the original entity what a reference should point
    // to in the copy.
    copies_[entityOf(from)] = to;
    for (auto const& attr : attributesOf(from->type())) copyAttribute(from, to, *attr);
  }

  void copyAttribute(Ptr<GenericIf> const& from, Ptr<GenericIf> const& to, ZorAttr const& attr) {
    auto const name = attr.name();
    auto const copyChild = [&](Ptr<GenericIf> const& child) {
      // set returns the child that it has made from the arguments, and the walk goes on into it.
      // An absent child is left absent in the copy.
      if (child) copyEntity(child, set(to, name, arguments(child, attr.ctorArgNameQ())));
    };
    switch (attr.attrFlags()) {
    case ZorAttr::attrFlagsValue: set(to, name, throughText(get(from, name))); break;
    case ZorAttr::attrFlagsReference: references_.push_back({to, name, get(from, name)}); break;
    case ZorAttr::attrFlagsChild: copyChild(get(from, name)); break;
    case ZorAttr::attrFlagsChildCollection:
      for (auto at = from->attributeIteratorConst(attr.attributeId()); at; ++at) {
        copyChild(at.obj());
      }
      break;
    case ZorAttr::attrFlagsValueCollection:
    case ZorAttr::attrFlagsValueQueue:
      for (auto at = from->attributeIteratorConst(attr.attributeId()); at; ++at) {
        // The key goes along for queues as well as collections, so an element lands under its
        // original key and not just in its original order.
        request(to, name, Op::opSet, throughText(at.key()), throughText(at.obj()));
      }
      break;
    }
  }

  struct Reference {
    Ptr<GenericIf> holder;
    Zor::Name name;
    Ptr<GenericIf> referent;
  };
  std::vector<Reference> references_;
  std::map<Zor::Entity*, Ptr<GenericIf>> copies_;
};

template <class Root>
Ptr<Root> copyOf(Ptr<Root> const& root) {
  return Zor::unwrap<Ptr<Root>>(Copier().copyRoot(Zor::wrap(root, true)).get());
}

TEST(Copy, ThroughReflectionAloneEqualsTheOriginal) {
  auto const slots = populatedSlotDir(20);
  auto const fixed = populatedFixedDir(3);
  // What is awkward as text: defaults such as minus infinity, any bytes, an unknown enumerator.
  auto const bare = slots->powerSupplySlotIs(SlotId(1024))->fruIs(SlotId(5));
  bare->descriptionIs(textOfSize(1000));
  // 0.1 + 0.2 is not the double nearest to 0.3, so a text form with too few digits would change
  // it.
  bare->outputVoltageSensorIs("", " a/b ")->expectedVoltageIs(Units::Volts(0.1 + 0.2));
  bare->requirementIs(static_cast<Inventory::Requirement>(77));
  bare->componentIs("empty", nullptr);
  // A reference into another slot.
  bare->deviceBaseIs(slots->powerSupplySlot(SlotId(3))->alternateDeviceBase());

  auto const slotsCopy = copyOf(slots);
  auto const fixedCopy = copyOf(fixed);

  EXPECT_EQ(difference(dump(slots, fixed), dump(slotsCopy, fixedCopy)), "");
  // The dumps would also agree if copyOf returned the original, so this makes sure that the slot
  // is another object.
  EXPECT_NE(slotsCopy->powerSupplySlot(SlotId(1)).get(), slots->powerSupplySlot(SlotId(1)).get());
}

} // namespace
} // namespace test
