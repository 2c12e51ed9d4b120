#include "model/PowerSupplyFixed.h"

#include "Zor/attr/Values.h"

namespace Inventory::PowerSupply {

PowerSupplyFixed::PowerSupplyFixed(Inventory::SlotId slotId) : EntityOf(""), slotId_(slotId) {}

void PowerSupplyFixed::capacityIs(Units::Watts const& capacity) {
  Zor::assign<Attr::Capacity>(*this, capacity);
}
void PowerSupplyFixed::powerOkIs(Zor::Ptr<Gpo> const& powerOk) {
  Zor::assign<Attr::PowerOk>(*this, powerOk);
}

} // namespace Inventory::PowerSupply
