#include "platform/inventory/ComponentBase.h"

#include "Zor/attr/Values.h"

namespace Inventory {

void ComponentBase::descriptionIs(Zor::String8 description) {
  Zor::assign<Attr::Description>(*this, description);
}
void ComponentBase::modelNameIs(Zor::String8 modelName) {
  Zor::assign<Attr::ModelName>(*this, modelName);
}
void ComponentBase::vendorTypeIs(Zor::String8 vendorType) {
  Zor::assign<Attr::VendorType>(*this, vendorType);
}
void ComponentBase::hardwareRevIs(Zor::String8 hardwareRev) {
  Zor::assign<Attr::HardwareRev>(*this, hardwareRev);
}
void ComponentBase::firmwareRevIs(Zor::String8 firmwareRev) {
  Zor::assign<Attr::FirmwareRev>(*this, firmwareRev);
}
void ComponentBase::serialNumIs(Zor::String8 serialNum) {
  Zor::assign<Attr::SerialNum>(*this, serialNum);
}
void ComponentBase::mfgNameIs(Zor::String8 mfgName) { Zor::assign<Attr::MfgName>(*this, mfgName); }
void ComponentBase::mfgDateIs(Zor::String8 mfgDate) { Zor::assign<Attr::MfgDate>(*this, mfgDate); }
void ComponentBase::apiIs(Zor::String8 api) { Zor::assign<Attr::Api>(*this, api); }
void ComponentBase::requirementIs(Inventory::Requirement requirement) {
  Zor::assign<Attr::Requirement>(*this, requirement);
}
void ComponentBase::uNumIs(unsigned short uNum) { Zor::assign<Attr::UNum>(*this, uNum); }

} // namespace Inventory
