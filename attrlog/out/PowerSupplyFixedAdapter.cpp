/*
 * Reports capacity and power-state changes of a PowerSupplyFixed to the generic adapter; with no
 * children or collections, it needs no further handlers.
 */
#include "attrlog/out/PowerSupplyFixedAdapter.h"

template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::PowerSupplyFixed>;

namespace Inventory::PowerSupply {

using Sa = PowerSupplyFixed::ZorNboAttrLogSa;

auto Sa::flowOut() const -> Zor::Ptr<FlowOut> { return static_cast<FlowOut*>(flowOut_.get()); }

void Sa::onCapacity() { zorChanged<Attr::Capacity>(); }
void Sa::onPowerOk() { zorChanged<Attr::PowerOk>(); }

} // namespace Inventory::PowerSupply
