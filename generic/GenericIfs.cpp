/*
 * Instantiates the generic interface core once for each entity type, so that sources which include
 * the header can link to this code and need not compile the templates again.
 */
#include "generic/GenericIfs.h"

namespace ps = Inventory::PowerSupply;

template class Zor::GenericIfCore<ps::Fan>;
template class Zor::GenericIfCore<ps::TempSensor>;
template class Zor::GenericIfCore<ps::InputCurrentSensor>;
template class Zor::GenericIfCore<ps::OutputCurrentSensor>;
template class Zor::GenericIfCore<ps::InputVoltageSensor>;
template class Zor::GenericIfCore<ps::OutputVoltageSensor>;
template class Zor::GenericIfCore<ps::PowerSupplyFru>;
template class Zor::GenericIfCore<ps::Slot>;
template class Zor::GenericIfCore<ps::SlotDir>;
template class Zor::GenericIfCore<ps::PowerSupplyFixed>;
template class Zor::GenericIfCore<ps::FixedDir>;
