/*
 * Makes instances through the type objects that _fwkType() returns, starting from a name, the
 * bytes of an announcement, a list of arguments, an address or a text. Three helpers carry most of
 * it: input() wraps bytes in a stream, announced() builds an entity from that stream, and built()
 * builds an instance from a list. Each way in is tried with input that fits and with input that
 * must be refused, and the refusals are checked by exception type and mostly by message too. The
 * tests work on local objects, except the last, which enters a directory in the global root and
 * removes it again.
 */
#include "tests/support/Records.h"
#include "tests/support/Reflection.h"
#include "tests/support/Refusals.h"
#include "tests/support/Trees.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;
using Zor::arguments;
using Zor::Name;
using Zor::RangeException;
using Zor::ZorType;

// Reading uses up the stream, so each attempt needs a new one.
Ptr<Zor::NboAttrLog::In> input(Bytes const& bytes) {
  auto in = Zor::make<Zor::NboAttrLog::In>();
  in->append(bytes);
  return in;
}

Ptr<Zor::Entity> announced(ZorType const* type, Ptr<Zor::NboAttrLog::In> const& in) {
  return type->newEntity(in, {}, 0, nullptr);
}

// The flag does not mean the same in each overload: with a list, true gives an instance that can
// be modified, while with an address or a text it gives a const one. args may be null, which the
// type has to refuse.
Ptr<GenericIf> built(ZorType const* type, Ptr<GenericIf> const& args) {
  return type->genericIf(args.get(), true);
}

TEST(TypeObject, MakesADirectoryFromANameWithoutEnteringItAnywhere) {
  auto const dir = Zor::make<Zor::Dir>("dir");
  for (auto const* type : {ps::SlotDir::_fwkType(), ps::FixedDir::_fwkType()}) {
    auto const made = type->newEntity("psu", dir.get());
    EXPECT_EQ(made->fwkType(), type);
    EXPECT_EQ(made->name(), "psu");
    EXPECT_FALSE(made->parent());
    // One reference, the one held by made, shows that neither dir nor the type kept hold of the
    // new entity.
    EXPECT_EQ(made->references(), 1u);
  }
  EXPECT_EQ(dir->entry().size(), 0u);
  // A name alone is not enough for a Fan, whose constructor takes a FanId.
  EXPECT_THAT([] { ps::Fan::_fwkType()->newEntity("fan", nullptr); }, Refused(HasSubstr("Fan")));
}

TEST(TypeObject, ReadsExactlyTheConstructorArgumentsOfAnAnnouncement) {
  struct Case {
    ZorType* type;
    Bytes key;
    std::vector<std::string> arguments;
  };
  auto const sensor = str("rail") + str("12 V");
  Case const cases[] = {
      {ps::Fan::_fwkType(), u8(255), {"255"}},
      {ps::TempSensor::_fwkType(), u8(7), {"7"}},
      {ps::InputCurrentSensor::_fwkType(), sensor, {"rail", "12 V"}},
      {ps::OutputCurrentSensor::_fwkType(), sensor, {"rail", "12 V"}},
      {ps::InputVoltageSensor::_fwkType(), sensor, {"rail", "12 V"}},
      {ps::OutputVoltageSensor::_fwkType(), sensor, {"rail", "12 V"}},
      {ps::PowerSupplyFru::_fwkType(), u32(1), {"1"}},
      {ps::Slot::_fwkType(), u32(1024), {"1024"}},
      {ps::PowerSupplyFixed::_fwkType(), u32(258), {"258"}},
      {ps::SlotDir::_fwkType(), str("psu"), {"psu"}},
      {ps::FixedDir::_fwkType(), str(""), {""}},
  };
  for (auto const& [type, key, expected] : cases) {
    SCOPED_TRACE(type->name());
    // The extra byte shows where reading stops. For Fan the stream holds ff ee; the constructor
    // takes ff, and exactly one byte must be left. Reading too much or too little changes that
    // count.
    auto const in = input(key + u8(0xee));
    auto const entity = announced(type, in);
    EXPECT_EQ(entity->fwkType(), type);
    EXPECT_EQ(in->unread(), 1u);
    std::vector<std::string> found;
    // Reads each constructor argument back through the attribute of the same name, so the two
    // names must agree.
    for (auto const& name : type->constructorArgNameQ()) {
      found.push_back(shown(get(Zor::wrap(entity), name)));
    }
    EXPECT_EQ(found, expected);

    // Without its last byte the record is incomplete and must be refused. This needs a key of at
    // least one byte, even for the empty name.
    auto const cut = input(Bytes(key.begin(), key.end() - 1));
    EXPECT_THROW(announced(type, cut), Zor::AttrLogRecordException);
  }
}

TEST(TypeObject, RefusesASlotNumberOutOfRangeInEveryForm) {
  auto const refused =
      ThrowsMessage<RangeException>(testing::StrEq("SlotId::value < SlotId::min or > SlotId::max "
                                                   "not allowed"));
  // 0 and 1025 lie just outside the range, whose ends 1 and 1024 are accepted in the test above;
  // ~0u is the largest value the type can hold.
  for (unsigned int number : {0u, 1025u, ~0u}) {
    for (auto const* type :
         {ps::Slot::_fwkType(), ps::PowerSupplyFru::_fwkType(), ps::PowerSupplyFixed::_fwkType()}) {
      EXPECT_THAT([&] { announced(type, input(u32(number))); }, refused);
    }
    auto const* type = SlotId::_fwkType();
    EXPECT_THAT([&] { built(type, arguments(number)); }, refused);
    EXPECT_THAT([&] { type->genericIf(Zor::valueToStrep(number), false); }, refused);
  }
}

TEST(TypeObject, BuildsAModifiableInstanceFromAList) {
  auto const* fanId = ps::FanId::_fwkType();
  auto const five = built(fanId, arguments(std::uint8_t{5}));
  EXPECT_EQ(Zor::unwrap<ps::FanId>(five.get()), ps::FanId(5));
  EXPECT_FALSE(five->isConst());
  // An empty list gives a FanId of 0, whereas a directory has no default for its name and reports
  // the missing parameter.
  EXPECT_EQ(shown(built(fanId, arguments())), "0");

  for (auto const* type : {ps::SlotDir::_fwkType(), ps::FixedDir::_fwkType()}) {
    auto const dir = built(type, arguments(Name("psu")));
    EXPECT_EQ(dir->type(), type);
    EXPECT_EQ(entityOf(dir)->name(), "psu");
    EXPECT_FALSE(dir->isConst());
    EXPECT_THAT([&] { built(type, arguments()); }, RefusedType("name"));
  }
  // Slot is refused although the argument is of the right type.
  EXPECT_THAT([] { built(ps::Slot::_fwkType(), arguments(SlotId(1))); },
              Refused(HasSubstr("Slot")));
}

TEST(TypeObject, RefusesAListThatDoesNotFit) {
  struct Case {
    ZorType* type;
    char const* parameter;
    Ptr<GenericIf> fitting;
  };
  for (auto const& c : {Case{ps::FanId::_fwkType(), "value", Zor::wrap(std::uint8_t{5})},
                        Case{ps::SlotDir::_fwkType(), "name", Zor::wrap(Name("psu"))},
                        Case{ps::FixedDir::_fwkType(), "name", Zor::wrap(Name("psu"))}}) {
    auto const building = [&](GenericIf::List const& list) {
      // The inner lambda owns its list, because it runs after building() has returned. Holding c
      // by reference is fine, as c lasts for the whole round of the loop.
      return [&c, args = Zor::make<GenericIf::List_>(list)] { built(c.type, args); };
    };
    EXPECT_THAT([&] { built(c.type, nullptr); }, RefusedType("Zor::GenericIf::List_"));
    // A fitting value is still refused when it is not inside a list.
    EXPECT_THAT([&] { built(c.type, c.fitting); }, RefusedType("Zor::GenericIf::List_"));
    // The message depends on what is wrong: a null element names the parameter, a value of another
    // type names that type, and a surplus element, even a null one, names the type being built.
    EXPECT_THAT(building({nullptr}), RefusedType(c.parameter));
    EXPECT_THAT(building({Zor::wrap(5u)}), RefusedType("U32"));
    EXPECT_THAT(building({c.fitting, nullptr}), RefusedExtraArgument(c.type->name().charPtr()));
  }
}

TEST(TypeObject, WrapsAFanIdFromItsAddressOrItsText) {
  auto const* type = ps::FanId::_fwkType();
  ps::FanId id(7);
  auto const wrapped = type->genericIf(&id, true);
  // Changing the original afterwards shows that the instance holds a copy.
  id = ps::FanId(8);
  EXPECT_EQ(shown(wrapped), "7");
  EXPECT_TRUE(wrapped->isConst());
  EXPECT_EQ(id.fwkType(), type);
  // The cast picks the overload for an address over the one for text. A null address gives the
  // default value.
  EXPECT_EQ(shown(type->genericIf(static_cast<void const*>(nullptr), false)), "0");

  EXPECT_EQ(shown(type->genericIf("255", false)), "255");
  EXPECT_TRUE(type->genericIf("255", true)->isConst());
  EXPECT_THAT([&] { type->genericIf("256", false); },
              ThrowsMessage<RangeException>(HasSubstr("value")));
  // Columns count from 0, so the x after the 7 is at column 1.
  EXPECT_THAT([&] { type->genericIf("7x", false); },
              ThrowsMessage<RangeException>(HasSubstr("junk at column 1 deserializing 7x")));
}

TEST(TypeObject, FindsAnEntityByItsText) {
  auto const dir = populatedSlotDir(1, "byText");
  // The path starts at the root, so the directory must be entered there before its fan can be
  // found by text.
  Zor::Dir::root()->entryIs(dir);
  auto const fan = dir->powerSupplySlot(SlotId(1))->fru()->fan(ps::FanId(2));
  // A collection adds its attribute name and the key, as in fan/2, while the single child fru adds
  // just its name.
  auto const* path = "/byText/powerSupplySlot/1/fru/fan/2";
  EXPECT_EQ(shown(Zor::wrap(fan)), path);

  auto const found = ps::Fan::_fwkType()->genericIf(path, true);
  EXPECT_EQ(entityOf(found), fan.get());
  EXPECT_TRUE(found->isConst());
  // The path leads to a Fan, so asking for it through Slot is an error and not an empty result.
  EXPECT_THROW(ps::Slot::_fwkType()->genericIf(path, false), RangeException);

  Zor::Dir::root()->entryDel("byText");
  // A path that no longer leads anywhere does not throw: it gives an instance that holds no
  // entity. Callers have to test the entity and not just the instance.
  auto const gone = ps::Fan::_fwkType()->genericIf(path, false);
  ASSERT_TRUE(gone);
  EXPECT_EQ(entityOf(gone), nullptr);
}

} // namespace
} // namespace test
