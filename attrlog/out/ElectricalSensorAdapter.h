#pragma once

#include "model/ElectricalSensors.h"
#include "platform/inventory/Adapters.h"

namespace Inventory::PowerSupply {

class ZOR_API InputCurrentSensor::ZorNboAttrLogSa
    : public Zor::NboAttrLog::Adapter<InputCurrentSensor> {
public:
  class ZorNboAttrLogSaAdapter_;

  using Adapter::Adapter;
};

class ZOR_API InputCurrentSensor::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<InputCurrentSensor> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API OutputCurrentSensor::ZorNboAttrLogSa
    : public Zor::NboAttrLog::Adapter<OutputCurrentSensor> {
public:
  class ZorNboAttrLogSaAdapter_;

  using Adapter::Adapter;
};

class ZOR_API OutputCurrentSensor::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<OutputCurrentSensor> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API InputVoltageSensor::ZorNboAttrLogSa
    : public Zor::NboAttrLog::Adapter<InputVoltageSensor> {
public:
  class ZorNboAttrLogSaAdapter_;

  using Adapter::Adapter;
};

class ZOR_API InputVoltageSensor::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<InputVoltageSensor> {
public:
  using AdapterReactor::AdapterReactor;
};

class ZOR_API OutputVoltageSensor::ZorNboAttrLogSa
    : public Zor::NboAttrLog::Adapter<OutputVoltageSensor> {
public:
  class ZorNboAttrLogSaAdapter_;

  using Adapter::Adapter;
};

class ZOR_API OutputVoltageSensor::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_ final
    : public Zor::NboAttrLog::AdapterReactor<OutputVoltageSensor> {
public:
  using AdapterReactor::AdapterReactor;
};

} // namespace Inventory::PowerSupply

extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::InputCurrentSensor>;
extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::OutputCurrentSensor>;
extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::InputVoltageSensor>;
extern template class Zor::NboAttrLog::Adapter<Inventory::PowerSupply::OutputVoltageSensor>;
