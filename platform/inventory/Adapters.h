#pragma once

// The stream adapters of the base models, which are compiled once, in their own library.

#include "Zor/attrlog/Adapter.h"
#include "platform/inventory/CurrentSensor.h"
#include "platform/inventory/FanPhysicalProperties.h"
#include "platform/inventory/FruBase.h"
#include "platform/inventory/Referents.h"
#include "platform/inventory/SmbusDevice.h"
#include "platform/inventory/TempSensor.h"
#include "platform/inventory/VoltageSensor.h"

extern template class Zor::NboAttrLog::Adapter<Inventory::ComponentBase>;
extern template class Zor::NboAttrLog::Adapter<Inventory::Component>;
extern template class Zor::NboAttrLog::Adapter<Inventory::FruBase>;
extern template class Zor::NboAttrLog::Adapter<Inventory::TempSensor>;
extern template class Zor::NboAttrLog::Adapter<Inventory::Sensor::CurrentSensor>;
extern template class Zor::NboAttrLog::Adapter<Inventory::Sensor::VoltageSensor>;
extern template class Zor::NboAttrLog::Adapter<Inventory::FanPhysicalProperties>;
extern template class Zor::NboAttrLog::Adapter<Inventory::Smbus::Device>;
extern template class Zor::NboAttrLog::Adapter<Inventory::Gpo>;
extern template class Zor::NboAttrLog::Adapter<Inventory::IntCtrl>;
extern template class Zor::NboAttrLog::Adapter<Environment::Power::VoltageRailStatus>;
extern template class Zor::NboAttrLog::Adapter<Environment::Power::VoltageRailConfig>;
