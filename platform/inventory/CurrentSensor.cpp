#include "platform/inventory/CurrentSensor.h"

#include "Zor/attr/Values.h"

namespace Inventory::Sensor {

void CurrentSensor::descriptionIs(Zor::String8 description) {
  Zor::assign<Attr::Description>(*this, description);
}

} // namespace Inventory::Sensor
