#include "attrlog/out/ElectricalSensorAdapter.h"

template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::InputCurrentSensor>;
template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::OutputCurrentSensor>;
template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::InputVoltageSensor>;
template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::OutputVoltageSensor>;
