// A host that knows only the runtime, and loads the model while it runs.

#include "tests/support/Reflection.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace test {
namespace {

using Zor::ZorType;

TEST(LoadingHost, GetsTheModelFromDlopenAndKeepsItAfterDlclose) {
  auto const* name = "Inventory::PowerSupply::FixedDir";
  // The name must be unknown at first, or finding it after dlopen would not show that loading
  // brought the model in.
  ASSERT_FALSE(ZorType::typeNode(name));
  void* const library = dlopen(WATTBAY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(library) << dlerror();
  auto const* type = ZorType::typeNode(name);
  ASSERT_TRUE(type);
  auto const dir = type->genericIf(Zor::arguments(Zor::Name("fixed")).get(), false);

  // A result of 0 only means that the handle was released. The lines below still create and read
  // objects of the library's types, so its code has to outlive the handle.
  ASSERT_EQ(dlclose(library), 0);

  auto const slotId = ZorType::typeNode("Inventory::SlotId")->genericIf("3", false);
  auto const supply =
      set(dir, "powerSupplyFixed", Zor::make<GenericIf::List_>(GenericIf::List{slotId}));
  set(supply, "serialNum", Zor::wrap(Zor::String8("SN3")));
  EXPECT_EQ(shown(get(get(dir, "powerSupplyFixed", slotId), "serialNum")), "SN3");

  // Loading again must lead to the same type object, not register a second one under the name.
  ASSERT_TRUE(dlopen(WATTBAY_FILE, RTLD_NOW | RTLD_LOCAL)) << dlerror();
  EXPECT_EQ(ZorType::typeNode(name), type);
}

} // namespace
} // namespace test
