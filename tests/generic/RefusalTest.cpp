/*
 * Sends requests by attribute name and operation code to the generic interface and expects them to
 * be refused with the right message and without a trace in the trees. Several tests walk the
 * attributes that forEachAttribute hands them and combine them with a table of codes. Together the
 * tests fix the order of the checks: a const interface first, then an index where none belongs,
 * then the code, then the key, and last the value. A request with two faults is refused for the
 * earlier one.
 */
#include "tests/generic/Chassis.h"

namespace test {
namespace {

/// Whatever a test here does, the trees must be untouched afterwards.
class Refusal : public Chassis {
protected:
  void TearDown() override { EXPECT_EQ(difference(before_, state()), ""); }

private:
  std::string const before_ = state();
};

// Defers the request so that a matcher can run it and catch what it throws. The pointers are
// captured by copy, as the parameters are gone by the time the lambda runs.
auto trying(Ptr<GenericIf> of, String8 attribute, Op::OpId op, Ptr<GenericIf const> index = nullptr,
            Ptr<GenericIf> value = nullptr) {
  return [=] { request(of, attribute, op, index, value); };
}

std::vector<Op::OpId> const everyCode = {
    Op::opGet, Op::opCount, Op::opVersion, Op::opContains, Op::opEquals,   Op::opSet,   Op::opDel,
    Op::opEnq, Op::opDeq,   Op::OpId(4),   Op::OpId(0x7f), Op::OpId(0x84), Op::OpId(-1)};

// A code outside the list must be refused, and a list of one, as the default gives, marks an
// attribute that cannot be set.
std::vector<Op::OpId> served(ZorAttr const& attr) {
  using enum Op::OpId;
  switch (attr.attrFlags()) {
  case ZorAttr::attrFlagsValue:
  case ZorAttr::attrFlagsReference: return {opGet, opSet};
  case ZorAttr::attrFlagsChild: return {opGet, opSet, opDel};
  case ZorAttr::attrFlagsChildCollection:
  case ZorAttr::attrFlagsValueCollection:
    return {opGet, opCount, opVersion, opContains, opSet, opDel};
  case ZorAttr::attrFlagsValueQueue:
    return {opGet, opCount, opVersion, opContains, opSet, opDel, opEnq, opDeq};
  default: return {opGet};
  }
}

/// No attribute, key or argument has this type.
Ptr<GenericIf> misfit() { return wrap(ps::fixedDirFactory("misfit")); }

TEST_F(Refusal, OfEveryModificationThroughAConstInterfaceComesFirst) {
  forEachAttribute([](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    for (auto op : everyCode) {
      // Codes up to 0x7f do not count as modifications: 4 and 0x7f are skipped here, while 0x84,
      // which has no name, must be refused like a known modification.
      if (op <= 0x7f) continue;
      EXPECT_THAT(trying(wrap(entity, true), attr.name(), op, misfit()), RefusedAsConst());
    }
  });
}

TEST_F(Refusal, OfAnIndexComesBeforeThatOfTheCode) {
  forEachAttribute([](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    if (attr.keyType()) return;
    for (auto op : everyCode) {
      EXPECT_THAT(trying(wrap(entity), attr.name(), op, wrap(1u)),
                  RefusedIndex(attr.name().charPtr()));
    }
  });
  // fan has keys, yet a set takes the key from the constructor arguments, so the separate index is
  // refused even though both say 9.
  EXPECT_THAT(trying(wrap(fru), "fan", Op::opSet, wrap(ps::FanId(9)), arguments(ps::FanId(9))),
              RefusedIndex("fan"));
}

TEST_F(Refusal, OfEveryCodeThatTheKindDoesNotServe) {
  forEachAttribute([](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    for (auto op : everyCode) {
      if (std::ranges::count(served(attr), op)) continue;
      // No key is passed either, so for a collection this also shows that the code is checked
      // before the missing key.
      EXPECT_THAT(trying(wrap(entity), attr.name(), op),
                  RefusedOperation(op, attr.name().charPtr()));
    }
  });
}

TEST_F(Refusal, NamesTheOperationAsTheCallerWritesIt) {
  EXPECT_THAT(trying(wrap(fan), "managed", Op::opEnq),
              Refused("opEnq is not supported on managed"));
  EXPECT_THAT(trying(wrap(fru), "fan", Op::opDeq), Refused("opDeq is not supported on fan"));
  // A code without a name is printed in decimal: 0x84 is 8 * 16 + 4 = 132.
  EXPECT_THAT(trying(wrap(fan), "managed", Op::OpId(0x84)),
              Refused("operation 132 is not supported on managed"));
}

TEST_F(Refusal, OfAValueOrReferentThatIsMissingOrDoesNotFit) {
  forEachAttribute([](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    auto const wrapped = wrap(entity);
    auto const flags = attr.attrFlags();
    // Leaves out attributes that can only be read, and those set from constructor arguments, which
    // have a test of their own.
    if (served(attr).size() == 1 || !attr.ctorArgNameQ().empty()) return;
    auto const key =
        attr.keyType() ? wrapped->attributeIteratorConst(attr.attributeId()).key() : nullptr;
    for (auto op : {Op::opSet, Op::opEnq}) {
      if (op == Op::opEnq && flags != ZorAttr::attrFlagsValueQueue) continue;
      EXPECT_THAT(trying(wrapped, attr.name(), op, key, misfit()), RefusedType("FixedDir"));
      // A null referent is a legal value, so leaving it out is no fault.
      if (flags == ZorAttr::attrFlagsReference) continue;
      EXPECT_THAT(trying(wrapped, attr.name(), op, key), RefusedType(attr.name().charPtr()));
    }
  });
  EXPECT_THAT(trying(wrap(fan), "managed", Op::opSet, nullptr, wrap(ps::FanId(0))),
              RefusedType("FanId"));
}

// A missing key is reported by the name of the key parameter, a wrong one by the type that was
// passed.
TEST_F(Refusal, OfAKeyThatIsMissingOrDoesNotFit) {
  struct Case {
    Ptr<GenericIf> of;
    char const* attribute;
    char const* key;
  };
  Case const cases[] = {
      {wrap(fru), "tempSensor", "sensorId"},
      {wrap(fru), "outputVoltageSensor", "name"},
      {wrap(fru), "outputCurrentSensor", "name"},
      {wrap(fru), "fan", "id"},
      {wrap(fru), "deviation", "key"},
      {wrap(slots), "powerSupplySlot", "slotId"},
      {wrap(slots), "supportedPowerSupplies", "zor_index"},
      {wrap(slots), "outOfDatePowerSupplies", "zor_index"},
      {wrap(fixed), "powerSupplyFixed", "slotId"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.attribute);
    for (auto op : {Op::opGet, Op::opContains, Op::opDel}) {
      EXPECT_THAT(trying(c.of, c.attribute, op), RefusedType(c.key));
      EXPECT_THAT(trying(c.of, c.attribute, op, misfit()), RefusedType("FixedDir"));
    }
    auto const id = c.of->attributeId(c.attribute);
    EXPECT_THAT([&] { c.of->attributeIteratorKeyConst(id, nullptr); }, RefusedType(c.key));
    EXPECT_THAT([&] { c.of->attributeIteratorKeyConst(id, misfit()); }, RefusedType("FixedDir"));
  }
  // Key and value are both missing here, and the key is reported.
  EXPECT_THAT(trying(wrap(slots), "supportedPowerSupplies", Op::opSet), RefusedType("zor_index"));
}

// Grows a list of arguments that fit, one per round. With two parameters, the lists of 0 and 1
// arguments are refused for the parameter that is missing, and after the loop a list of 3 for the
// extra one.
TEST_F(Refusal, OfConstructorArgumentsNamesTheFirstThatIsWrong) {
  forEachAttribute([](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    auto const& names = attr.ctorArgNameQ();
    if (names.empty()) return;
    auto const creating = [&](Ptr<GenericIf> const& value) {
      return trying(wrap(entity), attr.name(), Op::opSet, nullptr, value);
    };
    EXPECT_THAT(creating(nullptr), RefusedType("Zor::GenericIf::List_"));
    EXPECT_THAT(creating(wrap(SlotId(2))), RefusedType("Zor::GenericIf::List_"));

    GenericIf::List fitting;
    auto const followedBy = [&](Ptr<GenericIf> const& last) {
      // Works on a copy, so that the refused argument does not stay in the prefix that later
      // rounds extend.
      auto list = fitting;
      list.enq(last);
      return creating(Zor::make<GenericIf::List_>(list));
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
      auto const* type = Zor::ZorType::typeNode(attr.ctorArgTypeQ()[i]);
      EXPECT_THAT(creating(Zor::make<GenericIf::List_>(fitting)), RefusedType(names[i].charPtr()));
      EXPECT_THAT(followedBy(misfit()), RefusedType("FixedDir"));
      // Null is a valid entity argument and joins the prefix, whereas for other types it is
      // refused and a value has to be made.
      if (type->isEntity()) {
        fitting.enq(nullptr);
      } else {
        EXPECT_THAT(followedBy(nullptr), RefusedType(names[i].charPtr()));
        fitting.enq(type->genericIf(static_cast<void const*>(nullptr), false));
      }
    }
    EXPECT_THAT(followedBy(nullptr), RefusedExtraArgument(attr.name().charPtr()));
  });
}

TEST_F(Refusal, ToIterateWhatIsNoCollection) {
  forEachAttribute([](Ptr<Zor::Entity> const& entity, ZorAttr const& attr) {
    if (attr.keyType()) return;
    auto const refused = Refused(testing::AllOf(testing::StartsWith(attr.name().charPtr()),
                                                testing::EndsWith("not a collection")));
    auto const id = attr.attributeId();
    EXPECT_THAT([&] { wrap(entity)->attributeIteratorConst(id); }, refused);
    EXPECT_THAT([&] { wrap(entity)->attributeIteratorKeyConst(id, wrap(1u)); }, refused);
  });
  EXPECT_THAT([&] { wrap(slots)->attributeIteratorConst(0x103); },
              Refused(testing::HasSubstr("0x103")));
}

TEST_F(Refusal, OfAFullQueueIsPassedOn) {
  auto const dir = ps::slotDirFactory("full");
  dir->supportedPowerSuppliesEnq("first");
  // Uses up the index space with two entries: an append takes the index after the last, and after
  // 0xfffffffe only 0xffffffff would follow.
  dir->supportedPowerSuppliesIs(0xfffffffe, "last");
  auto const before = dump(dir);
  EXPECT_THAT(
      trying(wrap(dir), "supportedPowerSupplies", Op::opEnq, nullptr, wrap(String8("more"))),
      testing::ThrowsMessage<Zor::RangeException>(testing::StrEq("linkqueue index space full")));
  EXPECT_EQ(difference(before, dump(dir)), "");
}

} // namespace
} // namespace test
