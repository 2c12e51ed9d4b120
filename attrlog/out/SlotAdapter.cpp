/*
 * Forwards Slot changes to zorChanged under a tag for the attribute, and attaches or detaches
 * adapters for its two Smbus devices and its PowerSupplyFru. None of the attributes is keyed, so
 * there are no serialization handlers or per-member dirty records. Attaching the fru links Slot to
 * the adapter that handles sensors and fans.
 */
#include "attrlog/out/SlotAdapter.h"

template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::Slot>;

namespace Inventory::PowerSupply {

using namespace Zor::NboAttrLog;
using Sa = Slot::ZorNboAttrLogSa;

// Valid only while flowOut_ refers to a Slot FlowOut, as static_cast does no check at run time.
auto Sa::flowOut() const -> Zor::Ptr<FlowOut> { return static_cast<FlowOut*>(flowOut_.get()); }

void Sa::onDeviceBase() { zorChanged<Attr::DeviceBase>(); }
void Sa::onAlternateDeviceBase() { zorChanged<Attr::AlternateDeviceBase>(); }
void Sa::onPresent() { zorChanged<Attr::Present>(); }
void Sa::onPresentInterrupt() { zorChanged<Attr::PresentInterrupt>(); }
void Sa::onPowerOk() { zorChanged<Attr::PowerOk>(); }
void Sa::onMinPower() { zorChanged<Attr::MinPower>(); }
// Reports a change of the Fru attribute itself; changes inside the fru go through the callbacks of
// its own adapter.
void Sa::onFru() { zorChanged<Attr::Fru>(); }
void Sa::onInvertFanDirection() { zorChanged<Attr::InvertFanDirection>(); }
void Sa::onSlotCoolingIndependent() { zorChanged<Attr::SlotCoolingIndependent>(); }
void Sa::onMidplaneSlotId() { zorChanged<Attr::MidplaneSlotId>(); }

// DeviceBase and AlternateDeviceBase have the same child type, so the tag alone says which
// attribute the device is attached under.
Zor::Ptr<Smbus::Device::ZorNboAttrLogSa>
Sa::deviceBaseNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<Smbus::Device> const& child,
                                  unsigned int number, Zor::Ptr<Zor::NboAttrLog::Out> const&,
                                  Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::DeviceBase>(*this, flags, child, number, entry);
}
Zor::Ptr<Smbus::Device::ZorNboAttrLogSa>
Sa::deviceBaseNboAttrLogAdapterDel(Zor::Ptr<Smbus::Device> const& child) {
  return childAdapterDel<Attr::DeviceBase>(*this, child);
}

Zor::Ptr<Smbus::Device::ZorNboAttrLogSa> Sa::alternateDeviceBaseNboAttrLogAdapterIs(
    Zor::ReactorFlags flags, Zor::Ptr<Smbus::Device> const& child, unsigned int number,
    Zor::Ptr<Zor::NboAttrLog::Out> const&, Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::AlternateDeviceBase>(*this, flags, child, number, entry);
}
// A device has to be detached through the method of the attribute it was attached under, since the
// child's type doesn't show which one that was.
Zor::Ptr<Smbus::Device::ZorNboAttrLogSa>
Sa::alternateDeviceBaseNboAttrLogAdapterDel(Zor::Ptr<Smbus::Device> const& child) {
  return childAdapterDel<Attr::AlternateDeviceBase>(*this, child);
}

Zor::Ptr<PowerSupplyFru::ZorNboAttrLogSa>
Sa::fruNboAttrLogAdapterIs(Zor::ReactorFlags flags, Zor::Ptr<PowerSupplyFru> const& child,
                           unsigned int number, Zor::Ptr<Zor::NboAttrLog::Out> const&,
                           Zor::PtrInterface* entry) {
  return childAdapterIs<Attr::Fru>(*this, flags, child, number, entry);
}
Zor::Ptr<PowerSupplyFru::ZorNboAttrLogSa>
Sa::fruNboAttrLogAdapterDel(Zor::Ptr<PowerSupplyFru> const& child) {
  return childAdapterDel<Attr::Fru>(*this, child);
}

} // namespace Inventory::PowerSupply
