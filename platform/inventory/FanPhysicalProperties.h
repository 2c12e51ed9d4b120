/*
 * Holds the fixed data of a fan as a named entity. The constructor stores four values in const
 * members, and the getters read them back through zorRead. The nested Attr lists the same members
 * for the framework, and its Args names the getters in the order of the constructor's parameters.
 * With no member that can change, there are no mutators and no watcher classes.
 */
#pragma once

#include "Zor/entity/EntityOf.h"
#include "platform/inventory/Values.h"

namespace Inventory {

/// What a fan can do. None of it changes.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API FanPhysicalProperties : public Zor::EntityOf<FanPhysicalProperties> {
public:
  struct Attr;

  static constexpr std::string_view zorTypeName = "Inventory::FanPhysicalProperties";
  static Zor::ZorType* _fwkType();

  // maxRpm comes before minRpm, and both are unsigned int, so the compiler accepts them swapped.
  // With (name, 20000, 3000, 2, airflowFrontToBack), maxRpm() gives 20000 and minRpm() gives 3000.
  FanPhysicalProperties(Zor::Name name, unsigned int maxRpm, unsigned int minRpm,
                        unsigned int tachPulsesPerRevolution,
                        Environment::Cooling::AirflowDirection airflowDirection)
      : EntityOf(std::move(name)), maxRpm_(maxRpm), minRpm_(minRpm),
        tachPulsesPerRevolution_(tachPulsesPerRevolution), airflowDirection_(airflowDirection) {}

  unsigned int maxRpm() const { return zorRead(maxRpm_); }
  unsigned int minRpm() const { return zorRead(minRpm_); }
  unsigned int tachPulsesPerRevolution() const { return zorRead(tachPulsesPerRevolution_); }
  Environment::Cooling::AirflowDirection airflowDirection() const {
    return zorRead(airflowDirection_);
  }

private:
  // The const members can be set in the initializer list alone, so a different value takes a new
  // entity.
  unsigned int const maxRpm_;
  unsigned int const minRpm_;
  unsigned int const tachPulsesPerRevolution_;
  Environment::Cooling::AirflowDirection const airflowDirection_;
};

// Defined after the class because the entries take the addresses of its members. The attribute
// numbers are distinct within one class only: 0x102 is also deviceId in Smbus::Device.
struct FanPhysicalProperties::Attr {
  struct MaxRpm : Zor::KeyAttr<0x102, "maxRpm", &FanPhysicalProperties::maxRpm_> {};
  struct MinRpm : Zor::KeyAttr<0x103, "minRpm", &FanPhysicalProperties::minRpm_> {};
  struct TachPulsesPerRevolution : Zor::KeyAttr<0x104, "tachPulsesPerRevolution",
                                                &FanPhysicalProperties::tachPulsesPerRevolution_> {
  };
  struct AirflowDirection
      : Zor::KeyAttr<0x105, "airflowDirection", &FanPhysicalProperties::airflowDirection_> {};
  using All = Zor::AttrList<MaxRpm, MinRpm, TachPulsesPerRevolution, AirflowDirection>;
  using Args = Zor::ArgList<
      Zor::NameArg, Zor::Arg<"maxRpm", &FanPhysicalProperties::maxRpm>,
      Zor::Arg<"minRpm", &FanPhysicalProperties::minRpm>,
      Zor::Arg<"tachPulsesPerRevolution", &FanPhysicalProperties::tachPulsesPerRevolution>,
      Zor::Arg<"airflowDirection", &FanPhysicalProperties::airflowDirection>>;
};

} // namespace Inventory
