#include "model/TempSensor.h"

#include "Zor/attr/Values.h"

namespace Inventory::PowerSupply {

TempSensor::TempSensor(Hardware::SensorId sensorId) : EntityOf(sensorId) {}

void TempSensor::offOnPowerLossIs(bool offOnPowerLoss) {
  Zor::assign<Attr::OffOnPowerLoss>(*this, offOnPowerLoss);
}

} // namespace Inventory::PowerSupply
