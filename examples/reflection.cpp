// Changes a chassis by attribute name, as a tool would, and prints its tree.

#include "Chassis.h"
#include "Print.h"

int main() {
  auto const slots = ps::slotDirFactory("psu");
  Zor::Dir::root()->entryIs(slots);
  insertSupply(*slots->powerSupplySlotIs(SlotId(1)), "SN-1");
  slots->supportedPowerSuppliesEnq("PWR-1100");

  // The equivalent of "set /psu/powerSupplySlot/1 minPower 450".
  auto const* type = Zor::ZorType::typeNode("Inventory::PowerSupply::Slot");
  auto const slot = type->genericIf("/psu/powerSupplySlot/1", false);
  // attributeId() raises, naming the type and the name, where attr() would give null for a typo.
  auto const id = slot->attributeId("minPower");
  auto const attr = type->attr("minPower");
  slot->attributeOp({id, Zor::GenericIf::AttributeOp::opSet}, nullptr,
                    attr->type()->genericIf("450", false));

  print(std::cout, Zor::wrap(slots));
}
