#include "platform/inventory/Adapters.h"

#include "Zor/attrlog/Reader.h"

template class Zor::NboAttrLog::Adapter<Inventory::ComponentBase>;
template class Zor::NboAttrLog::Adapter<Inventory::Component>;
template class Zor::NboAttrLog::Adapter<Inventory::FruBase>;
template class Zor::NboAttrLog::Adapter<Inventory::TempSensor>;
template class Zor::NboAttrLog::Adapter<Inventory::Sensor::CurrentSensor>;
template class Zor::NboAttrLog::Adapter<Inventory::Sensor::VoltageSensor>;
template class Zor::NboAttrLog::Adapter<Inventory::FanPhysicalProperties>;
template class Zor::NboAttrLog::Adapter<Inventory::Smbus::Device>;
template class Zor::NboAttrLog::Adapter<Inventory::Gpo>;
template class Zor::NboAttrLog::Adapter<Inventory::IntCtrl>;
template class Zor::NboAttrLog::Adapter<Environment::Power::VoltageRailStatus>;
template class Zor::NboAttrLog::Adapter<Environment::Power::VoltageRailConfig>;

template struct Zor::NboAttrLog::Reader<Inventory::ComponentBase>;
template struct Zor::NboAttrLog::Reader<Inventory::Component>;
template struct Zor::NboAttrLog::Reader<Inventory::FruBase>;
template struct Zor::NboAttrLog::Reader<Inventory::TempSensor>;
template struct Zor::NboAttrLog::Reader<Inventory::Sensor::CurrentSensor>;
template struct Zor::NboAttrLog::Reader<Inventory::Sensor::VoltageSensor>;
template struct Zor::NboAttrLog::Reader<Inventory::FanPhysicalProperties>;
template struct Zor::NboAttrLog::Reader<Inventory::Smbus::Device>;
template struct Zor::NboAttrLog::Reader<Inventory::Gpo>;
template struct Zor::NboAttrLog::Reader<Inventory::IntCtrl>;
template struct Zor::NboAttrLog::Reader<Environment::Power::VoltageRailStatus>;
template struct Zor::NboAttrLog::Reader<Environment::Power::VoltageRailConfig>;
