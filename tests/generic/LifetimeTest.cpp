// Many of the faults that these tests look for show only under AddressSanitizer.

#include "tests/generic/Chassis.h"
#include "tests/model/Recorder.h"

namespace test {
namespace {

using Zor::make;

/// Runs a request on the interface of an entity that only the test holds, through the only pointer
/// to that interface, while a reactor of the entity lets go of both on hearing the change. Returns
/// the result as text.
template <class T>
std::string dropBothDuring(Ptr<T> entity, char const* attribute, Op::OpId op,
                           Ptr<GenericIf const> const& index, Ptr<GenericIf> const& value) {
  Ptr<GenericIf> wrapped = wrap(entity);
  auto const recorder = watch(entity);
  bool dropped = false;
  recorder->then = [&](auto const&) {
    if (dropped) return;
    dropped = true;
    wrapped = nullptr;
    entity = nullptr;
  };
  auto* const raw = wrapped.get();
  auto const result = raw->attributeOp({raw->attributeId(attribute), op}, index, value);
  EXPECT_TRUE(dropped) << "the reactor heard nothing";
  EXPECT_THAT(recorder->heard(), testing::Contains("zero"));
  return shown(result);
}

// Every kind of attribute that a request can change: the request finishes with what it uses.
TEST(GenericLifetime, ARequestMayLoseItsInterfaceAndItsEntityToAHandler) {
  auto const fru = [] {
    auto fru = make<ps::PowerSupplyFru>(SlotId(1));
    fru->deviationIs("d", true);
    fru->fanIs(ps::FanId(1));
    return fru;
  };
  auto const dir = [] {
    auto dir = ps::slotDirFactory("psu");
    dir->supportedPowerSuppliesEnq("a");
    dir->supportedPowerSuppliesEnq("b");
    return dir;
  };
  auto const slot = [] {
    auto slot = make<ps::Slot>(SlotId(1));
    slot->fruIs(SlotId(1));
    return slot;
  };
  struct Case {
    char const* what;
    std::function<std::string()> run;
    std::string result;
  };
  Case const cases[] = {
      {"delete a value",
       [&] { return dropBothDuring(fru(), "deviation", Op::opDel, wrap(String8("d")), nullptr); },
       "true"},
      {"set a value",
       [&] {
         return dropBothDuring(fru(), "deviation", Op::opSet, wrap(String8("e")), wrap(true));
       },
       "null"},
      {"delete a member",
       [&] { return dropBothDuring(fru(), "fan", Op::opDel, wrap(ps::FanId(1)), nullptr); }, "Fan"},
      {"add a member",
       [&] { return dropBothDuring(fru(), "fan", Op::opSet, nullptr, arguments(ps::FanId(2))); },
       "Fan"},
      {"delete a child", [&] { return dropBothDuring(slot(), "fru", Op::opDel, nullptr, nullptr); },
       "PowerSupplyFru"},
      {"set a plain value",
       [&] {
         return dropBothDuring(make<ps::Fan>(ps::FanId(1)), "managed", Op::opSet, nullptr,
                               wrap(true));
       },
       "null"},
      {"set a reference",
       [&] {
         return dropBothDuring(slot(), "present", Op::opSet, nullptr,
                               wrap(make<Inventory::Gpo>("line")));
       },
       "null"},
      {"delete an element",
       [&] {
         return dropBothDuring(dir(), "supportedPowerSupplies", Op::opDel, wrap(1u), nullptr);
       },
       "b"},
      {"dequeue",
       [&] { return dropBothDuring(dir(), "supportedPowerSupplies", Op::opDeq, nullptr, nullptr); },
       "a"},
      {"enqueue",
       [&] {
         return dropBothDuring(dir(), "supportedPowerSupplies", Op::opEnq, nullptr,
                               wrap(String8("c")));
       },
       "null"},
  };
  for (auto const& test : cases) {
    SCOPED_TRACE(test.what);
    auto const result = test.run();
    EXPECT_EQ(result, test.result);
  }
}

} // namespace
} // namespace test
