/*
 * Carries out the changes to a fan by passing an Attr entry from the header to a Zor helper; the
 * entry ties together the field, its setter and its handler.
 */
#include "model/Fan.h"

#include "Zor/attr/Values.h"

namespace Inventory::PowerSupply {

// The id is const because zorKey() returns it: a key must not change while the fan sits in a hash
// map.
Fan::Fan(FanId id) : EntityOf(""), id_(id) {}

// The body runs before the fields are destroyed, so the physical properties can still be reached
// here.
Fan::~Fan() { Zor::abandonChildren(*this); }

Zor::Ptr<FanPhysicalProperties>
Fan::physicalPropertiesIs(Zor::Name name, unsigned int maxRpm, unsigned int minRpm,
                          unsigned int tachPulsesPerRevolution,
                          Environment::Cooling::AirflowDirection airflowDirection) {
  return Zor::childIs<Attr::PhysicalProperties>(*this, name, maxRpm, minRpm,
                                                tachPulsesPerRevolution, airflowDirection);
}
Zor::Ptr<FanPhysicalProperties> Fan::physicalPropertiesDel() {
  return Zor::removeChild<Attr::PhysicalProperties>(*this);
}
Zor::Ptr<FanPhysicalProperties>
Fan::newPhysicalProperties(Zor::Name name, unsigned int maxRpm, unsigned int minRpm,
                           unsigned int tachPulsesPerRevolution,
                           Environment::Cooling::AirflowDirection airflowDirection) {
  return Zor::newChild<Attr::PhysicalProperties>(*this, name, maxRpm, minRpm,
                                                 tachPulsesPerRevolution, airflowDirection);
}

// Assigning the value already held is no change.
void Fan::managedIs(bool managed) { Zor::assign<Attr::Managed>(*this, managed); }
void Fan::offOnPowerLossIs(bool offOnPowerLoss) {
  Zor::assign<Attr::OffOnPowerLoss>(*this, offOnPowerLoss);
}

} // namespace Inventory::PowerSupply
