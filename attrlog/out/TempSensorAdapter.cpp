/*
 * Instantiates the temperature sensor's log adapter and forwards its one notification, a change of
 * OffOnPowerLoss, to zorChanged.
 */
#include "attrlog/out/TempSensorAdapter.h"

template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::TempSensor>;

namespace Inventory::PowerSupply {

using Sa = TempSensor::ZorNboAttrLogSa;

auto Sa::flowOut() const -> Zor::Ptr<FlowOut> { return static_cast<FlowOut*>(flowOut_.get()); }

void Sa::onOffOnPowerLoss() { zorChanged<Attr::OffOnPowerLoss>(); }

} // namespace Inventory::PowerSupply
