#pragma once

// The value types and enumerations of the base models. A value is built explicitly from its number
// and gives it back with value(). An `...Instance` raises Zor::RangeException for a number that is
// no enumerator.

#include "Zor/core/Scalar.h"

#include <limits>

namespace Units {

/// Power. Like the other units it compares as a double does, so NaN equals nothing.
struct ZOR_API Watts : Zor::Scalar<Watts, double> {
  static constexpr std::string_view zorTypeName = "Units::Watts";
  static Zor::ZorType* _fwkType();
  using Scalar::Scalar;

  /// What an attribute holds until it is set.
  static constexpr Watts unknown() { return Watts(-std::numeric_limits<double>::infinity()); }
};

/// Voltage.
struct ZOR_API Volts : Zor::Scalar<Volts, double> {
  static constexpr std::string_view zorTypeName = "Units::Volts";
  static Zor::ZorType* _fwkType();
  using Scalar::Scalar;
};

/// Temperature.
struct ZOR_API Celsius : Zor::Scalar<Celsius, double> {
  static constexpr std::string_view zorTypeName = "Units::Celsius";
  static Zor::ZorType* _fwkType();
  using Scalar::Scalar;
};

} // namespace Units

namespace Hardware {

/// The number of a temperature sensor within its unit.
struct ZOR_API SensorId : Zor::Scalar<SensorId, unsigned char> {
  static constexpr std::string_view zorTypeName = "Hardware::SensorId";
  static Zor::ZorType* _fwkType();
  using Scalar::Scalar;
};

/// An address on an SMBus, or an offset from one.
struct ZOR_API SmbusDeviceId : Zor::Scalar<SmbusDeviceId, unsigned char> {
  static constexpr std::string_view zorTypeName = "Hardware::SmbusDeviceId";
  static Zor::ZorType* _fwkType();
  using Scalar::Scalar;
};

/// Where in the airflow a sensor is.
enum TempSensorPosition : unsigned int { positionOther, positionInlet, positionOutlet };
inline constexpr std::string_view tempSensorPositionNames[] = {"positionOther", "positionInlet",
                                                               "positionOutlet"};
ZOR_API Zor::ZorType* _fwkType_TempSensorPosition();
constexpr Zor::EnumInfo zorEnumInfo(TempSensorPosition) {
  return {"Hardware::TempSensorPosition", tempSensorPositionNames, _fwkType_TempSensorPosition};
}
inline TempSensorPosition TempSensorPositionInstance(unsigned int number) {
  return Zor::enumInstance<TempSensorPosition>(number);
}

} // namespace Hardware

namespace Fru {

/// Counts insertions, and wraps.
struct ZOR_API GenerationId : Zor::Scalar<GenerationId, unsigned int> {
  static constexpr std::string_view zorTypeName = "Fru::GenerationId";
  static Zor::ZorType* _fwkType();
  using Scalar::Scalar;
};

} // namespace Fru

namespace Cell {

/// The number of a supervisor.
struct ZOR_API CellId : Zor::Scalar<CellId, unsigned short> {
  static constexpr std::string_view zorTypeName = "Cell::CellId";
  static Zor::ZorType* _fwkType();
  using Scalar::Scalar;
};

} // namespace Cell

namespace Environment::Cooling {

/// Which way a fan blows.
enum AirflowDirection : unsigned int { airflowUnknown, airflowFrontToBack, airflowBackToFront };
inline constexpr std::string_view airflowDirectionNames[] = {"airflowUnknown", "airflowFrontToBack",
                                                             "airflowBackToFront"};
ZOR_API Zor::ZorType* _fwkType_AirflowDirection();
constexpr Zor::EnumInfo zorEnumInfo(AirflowDirection) {
  return {"Environment::Cooling::AirflowDirection", airflowDirectionNames,
          _fwkType_AirflowDirection};
}
inline AirflowDirection AirflowDirectionInstance(unsigned int number) {
  return Zor::enumInstance<AirflowDirection>(number);
}

} // namespace Environment::Cooling

namespace Inventory {

/// The number of a slot. Building one outside min to max raises Zor::RangeException.
struct ZOR_API SlotId : Zor::Scalar<SlotId, unsigned int> {
  static constexpr std::string_view zorTypeName = "Inventory::SlotId";
  static Zor::ZorType* _fwkType();

  static constexpr unsigned int min = 1;
  static constexpr unsigned int max = 1024;

  constexpr SlotId() : Scalar(min) {}
  explicit constexpr SlotId(unsigned int value) : Scalar(value) {
    if (value < min || value > max) {
      Zor::throwRangeException("SlotId::value < SlotId::min or > SlotId::max not allowed");
    }
  }
};

/// Whether the chassis can do without a part.
enum Requirement : unsigned int { requirementUnknown, requirementOptional, requirementMandatory };
inline constexpr std::string_view requirementNames[] = {"requirementUnknown", "requirementOptional",
                                                        "requirementMandatory"};
ZOR_API Zor::ZorType* _fwkType_Requirement();
constexpr Zor::EnumInfo zorEnumInfo(Requirement) {
  return {"Inventory::Requirement", requirementNames, _fwkType_Requirement};
}
inline Requirement RequirementInstance(unsigned int number) {
  return Zor::enumInstance<Requirement>(number);
}

} // namespace Inventory

namespace Inventory::Sensor {

/// The number of a voltage sensor within its unit.
struct ZOR_API SensorId : Zor::Scalar<SensorId, unsigned char> {
  static constexpr std::string_view zorTypeName = "Inventory::Sensor::SensorId";
  static Zor::ZorType* _fwkType();
  using Scalar::Scalar;
};

} // namespace Inventory::Sensor
