/*
 * Passes Fan change callbacks to zorChanged under an attribute tag, and attaches or detaches the
 * adapter of the fan's physical-properties child through shared templates. The tag is all that
 * separates the three change callbacks, so a wrong one there would still compile.
 */
#include "attrlog/out/FanAdapter.h"

template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::Fan>;

namespace Inventory::PowerSupply {

using namespace Zor::NboAttrLog;
using Sa = Fan::ZorNboAttrLogSa;

// The static_cast is unchecked: flowOut_ must hold this class's own FlowOut.
auto Sa::flowOut() const -> Zor::Ptr<FlowOut> { return static_cast<FlowOut*>(flowOut_.get()); }

void Sa::onPhysicalProperties() { zorChanged<Attr::PhysicalProperties>(); }
void Sa::onManaged() { zorChanged<Attr::Managed>(); }
void Sa::onOffOnPowerLoss() { zorChanged<Attr::OffOnPowerLoss>(); }

Zor::Ptr<FanPhysicalProperties::ZorNboAttrLogSa> Sa::physicalPropertiesNboAttrLogAdapterIs(
    Zor::ReactorFlags flags, Zor::Ptr<FanPhysicalProperties> const& child, unsigned int number,
    Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::PhysicalProperties>(*this, flags, child, number, entry);
}
Zor::Ptr<FanPhysicalProperties::ZorNboAttrLogSa>
Sa::physicalPropertiesNboAttrLogAdapterDel(Zor::Ptr<FanPhysicalProperties> const& child) {
  return childAdapterDel<Attr::PhysicalProperties>(*this, child);
}

} // namespace Inventory::PowerSupply
