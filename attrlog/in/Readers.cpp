// What applies a peer's records and markers to each type. Its dispatch is its attribute table.

#include "Zor/attrlog/Reader.h"
#include "attrlog/out/FixedDirAdapter.h"
#include "attrlog/out/SlotDirAdapter.h"

namespace ps = Inventory::PowerSupply;

template struct Zor::NboAttrLog::Reader<ps::Fan>;
template struct Zor::NboAttrLog::Reader<ps::TempSensor>;
template struct Zor::NboAttrLog::Reader<ps::InputCurrentSensor>;
template struct Zor::NboAttrLog::Reader<ps::OutputCurrentSensor>;
template struct Zor::NboAttrLog::Reader<ps::InputVoltageSensor>;
template struct Zor::NboAttrLog::Reader<ps::OutputVoltageSensor>;
template struct Zor::NboAttrLog::Reader<ps::PowerSupplyFru>;
template struct Zor::NboAttrLog::Reader<ps::Slot>;
template struct Zor::NboAttrLog::Reader<ps::SlotDir>;
template struct Zor::NboAttrLog::Reader<ps::PowerSupplyFixed>;
template struct Zor::NboAttrLog::Reader<ps::FixedDir>;
