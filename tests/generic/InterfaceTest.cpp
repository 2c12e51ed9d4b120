/*
 * Drives entities and plain values through their generic interface, where attributes are reached
 * by name or id and values travel wrapped. A typical test wraps an object of the shared chassis
 * fixture, acts on the typed or the generic side and looks at the other. Requests that must fail
 * are passed as lambdas, so that the matcher makes the call itself. Reading a listener's heard()
 * also empties it, so each expectation covers the events since the previous one.
 */
#include "tests/generic/Chassis.h"

namespace test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using Interface = Chassis;

TEST_F(Interface, HoldsItsEntityOnceAndLeavesNothingBehind) {
  auto const references = fan->references();
  {
    // The wrapper adds one reference and one reactor to the fan, and both must be gone once this
    // scope closes.
    auto const wrapped = wrap(fan);
    EXPECT_EQ(fan->references(), references + 1);
    EXPECT_EQ(fan->zorReactors().count(), 1u);
  }
  EXPECT_EQ(fan->references(), references);
  EXPECT_EQ(fan->zorReactors().count(), 0u);

  EXPECT_EQ(shown(get(wrap(Zor::make<ps::Fan>(ps::FanId(9))), "id")), "9");
  // An empty pointer gives no interface at all, unlike a null object handed to a type's
  // genericIf_, which gives one that refuses requests.
  EXPECT_FALSE(wrap(Ptr<ps::Fan>()));
}

TEST_F(Interface, GivesItsEntityAsItsOwnTypeOrABaseOnly) {
  // Passing the base pointer makes sure that the type comes from the object itself and not from
  // the argument's static type.
  auto const wrapped = wrap(Ptr<Zor::Entity>(fru));
  EXPECT_EQ(wrapped->type(), ps::PowerSupplyFru::_fwkType());
  EXPECT_EQ(wrapped->voidPtrIs(ps::PowerSupplyFru::_fwkType()), fru.get());
  EXPECT_TRUE(Zor::unwrap<Ptr<Inventory::FruBase>>(wrapped.get()) == fru);
  EXPECT_TRUE(Zor::unwrap<Ptr<Inventory::ComponentBase>>(wrapped.get()) == fru);
  EXPECT_TRUE(Zor::unwrap<Ptr<Zor::PtrInterface>>(wrapped.get()) == fru);
  EXPECT_THAT([&] { wrapped->voidPtrIs(ps::PowerSupplyFixed::_fwkType()); },
              RefusedType("PowerSupplyFru"));
  EXPECT_THAT([&] { wrapped->voidPtrIs(nullptr); }, RefusedType("PowerSupplyFru"));
}

TEST_F(Interface, TranslatesBetweenEveryNameAndItsId) {
  forEachAttribute([](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    EXPECT_EQ(wrap(entity)->attributeId(attr.name()), attr.attributeId());
    EXPECT_EQ(wrap(entity)->attributeString(attr.attributeId()), attr.name());
  });
}

TEST_F(Interface, NamesAnAttributeThatItDoesNotHave) {
  auto const dir = wrap(slots);
  // The first name belongs to a fan; the second has a typed mutator on the directory but is not an
  // attribute here.
  for (auto const* name : {"managed", "supportedPowerSuppliesMetadata"}) {
    EXPECT_THAT([&] { dir->attributeId(name); },
                Refused(AllOf(HasSubstr("SlotDir"), HasSubstr(name))));
  }
  for (Zor::AttributeId id : {0, 0x101, 0x103, 0x105, 0x109}) {
    auto const named = Refused(HasSubstr(Zor::format("0x%x", id).charPtr()));
    EXPECT_THAT(([&] { dir->attributeOp({id, Op::opGet}, nullptr, nullptr); }), named);
    EXPECT_THAT(([&] { dir->attributeOp({id, Op::opSet}, nullptr, wrap(1u)); }), named);
    // The id is as wrong as before, yet the refusal is about constness, so that must be decided
    // before the id is looked up.
    EXPECT_THAT(([&] {
                  wrap(slots, true)->attributeOp({id, Op::opSet}, nullptr, wrap(1u));
                }),
                RefusedAsConst());
  }
}

TEST_F(Interface, OverNoObjectRefusesEveryRequest) {
  // A slot is no PowerSupplyFru, so it has to end up as no object, just like null.
  for (auto* object : std::initializer_list<Zor::PtrInterface*>{nullptr, slot.get()}) {
    auto const empty = ps::PowerSupplyFru::_fwkType()->genericIf_(object, false);
    EXPECT_EQ(entityOf(empty), nullptr);
    EXPECT_EQ(entityOf(empty->clone()), nullptr);
    EXPECT_EQ(shown(empty), "");
    auto const refused = Refused(HasSubstr("no object"));
    for (auto const& attr : attributesOf(empty->type())) {
      auto const id = attr->attributeId();
      EXPECT_THAT([&] { get(empty, attr->name()); }, refused);
      // A wrapped true serves as value and key whatever the attribute's type: the missing object
      // must be reported before the arguments are examined.
      EXPECT_THAT([&] { set(empty, attr->name(), wrap(true)); }, refused);
      if (!attr->keyType()) continue;
      EXPECT_THAT([&] { empty->attributeIteratorConst(id); }, refused);
      EXPECT_THAT([&] { empty->attributeIteratorKeyConst(id, wrap(true)); }, refused);
    }
  }
}

TEST_F(Interface, ACloneHasTheSameEntityAndConstnessButNoReactors) {
  for (bool isConst : {false, true}) {
    auto const original = wrap(fan, isConst);
    auto const listener = Zor::make<Listener>(original);
    auto const clone = std::as_const(*original).clone();
    EXPECT_EQ(entityOf(clone), fan.get());
    EXPECT_EQ(clone->isConst(), isConst);
    // Sets false in the first round and true in the second, so the value changes both times. If
    // the clone had brought the listener along, it could hear this twice.
    fan->managedIs(isConst);
    EXPECT_THAT(listener->heard(), ElementsAre("managed"));
  }
}

TEST_F(Interface, OfTheBaseServesAndFollowsOnlyInheritedAttributes) {
  auto const base = Zor::dynamicCast<Zor::GenericIfEntity>(wrap(fru))->baseGenericIf();
  auto const listener = Zor::make<Listener>(base);
  EXPECT_EQ(base->type(), Inventory::FruBase::_fwkType());
  set(base, "serialNum", wrap(String8("SN9")));
  EXPECT_EQ(fru->serialNum(), "SN9");
  EXPECT_THAT([&] { get(base, "capacity"); }, Refused(HasSubstr("capacity")));
  fru->capacityIs(Units::Watts(1));
  EXPECT_THAT(listener->heard(), ElementsAre("serialNum"));
}

TEST_F(Interface, MovesToAnotherEntityOfItsType) {
  auto const wrapped = wrap(fan);
  auto const listener = Zor::make<Listener>(wrapped);
  auto const other = fru->fan(ps::FanId(2));
  wrapped->notifierIs(other);
  fan->offOnPowerLossIs(false);
  set(wrapped, "managed", wrap(false));
  EXPECT_FALSE(other->managed());
  EXPECT_THAT(listener->heard(), ElementsAre("managed"));

  // A slot is an entity of another type: the move is not refused but leaves the interface without
  // an entity.
  wrapped->notifierIs(slot);
  other->managedIs(true);
  EXPECT_EQ(entityOf(wrapped), nullptr);
  EXPECT_THAT(listener->heard(), IsEmpty());
}

TEST(ValueInterface, ReadsAndComparesAFanId) {
  for (bool isConst : {false, true}) {
    auto const seven = wrap(ps::FanId(7), isConst);
    for (auto const* name : {"value", "hash"}) {
      EXPECT_EQ(Zor::unwrap<unsigned char>(get(seven, name).get()), 7);
      EXPECT_EQ(get(seven, name)->isConst(), isConst);
    }
    auto const equals = [&](Ptr<GenericIf> const& other) {
      return shown(seven->attributeOp({0, Op::opEquals}, other, nullptr));
    };
    EXPECT_EQ(equals(seven->clone()), "true");
    EXPECT_EQ(equals(wrap(ps::FanId(8))), "false");
    EXPECT_EQ(seven->clone()->isConst(), isConst);
    EXPECT_THAT([&] { equals(nullptr); }, RefusedType("zorOpArg"));
    // The number is 7 on both sides; a different id type is refused instead of being compared as
    // unequal.
    EXPECT_THAT([&] { equals(wrap(Hardware::SensorId(7))); }, RefusedType("SensorId"));
  }
}

TEST(ValueInterface, CannotBeChangedOrTakenForAnotherType) {
  auto const seven = wrap(ps::FanId(7));
  auto const byte = wrap(std::uint8_t{8});
  for (auto const* name : {"value", "hash"}) {
    // The byte has the type that value and hash unwrap to, so the operation is what gets refused
    // and not the argument.
    EXPECT_THAT([&] { set(seven, name, byte); }, RefusedOperation(Op::opSet, name));
    EXPECT_THAT([&] { set(wrap(ps::FanId(7), true), name, byte); }, RefusedAsConst());
    EXPECT_THAT([&] { get(seven, name, byte); }, RefusedIndex(name));
  }
  EXPECT_THAT([&] { seven->voidPtrIs(Zor::PtrInterface::_fwkType()); }, RefusedType("FanId"));
  EXPECT_THAT([&] { seven->voidPtrIs(byte->type()); }, RefusedType("FanId"));
  EXPECT_THAT(([&] {
                seven->attributeOp({4, Op::opGet}, nullptr, nullptr);
              }),
              Refused(HasSubstr("0x4")));
  EXPECT_THAT([&] { seven->attributeIteratorConst(2); }, Refused(HasSubstr("not a collection")));
}

} // namespace
} // namespace test
