#pragma once

#include "Zor/collections/HashMap.h"
#include "platform/inventory/CurrentSensor.h"
#include "platform/inventory/VoltageSensor.h"

namespace Inventory::PowerSupply {

/// The table of a sensor that adds nothing to its base but a description to start with.
template <class Base>
struct DescribedSensor {
  using All = Zor::AttrList<>;
  using Args =
      Zor::ArgList<Zor::NameArg, Zor::Arg<"description", &Base::description, &Base::descriptionIs>>;
};

/// Measures the current that a supply takes in.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API InputCurrentSensor : public Zor::EntityOf<InputCurrentSensor, Sensor::CurrentSensor> {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::InputCurrentSensor";
  static Zor::ZorType* _fwkType();

  InputCurrentSensor(Zor::Name name, Zor::String8 description);
};

class ZOR_API InputCurrentSensor::NotifieeConst : public Zor::ReactorOf<InputCurrentSensor> {};
class ZOR_API InputCurrentSensor::Notifiee : public Zor::NotifieeOf<InputCurrentSensor> {};

struct InputCurrentSensor::Attr : DescribedSensor<Sensor::CurrentSensor> {};

/// Measures the current at one output of a supply.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API OutputCurrentSensor
    : public Zor::EntityOf<OutputCurrentSensor, Sensor::CurrentSensor>,
      public Zor::HashMember {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::OutputCurrentSensor";
  static Zor::ZorType* _fwkType();

  OutputCurrentSensor(Zor::Name name, Zor::String8 description);

  Zor::Name zorKey() const { return name(); }
};

class ZOR_API OutputCurrentSensor::NotifieeConst : public Zor::ReactorOf<OutputCurrentSensor> {};
class ZOR_API OutputCurrentSensor::Notifiee : public Zor::NotifieeOf<OutputCurrentSensor> {};

struct OutputCurrentSensor::Attr : DescribedSensor<Sensor::CurrentSensor> {
  using FwkKey = Zor::Name;
};

/// Measures the voltage that a supply takes in.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API InputVoltageSensor : public Zor::EntityOf<InputVoltageSensor, Sensor::VoltageSensor> {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::InputVoltageSensor";
  static Zor::ZorType* _fwkType();

  InputVoltageSensor(Zor::Name name, Zor::String8 description);
};

class ZOR_API InputVoltageSensor::NotifieeConst : public Zor::ReactorOf<InputVoltageSensor> {};
class ZOR_API InputVoltageSensor::Notifiee : public Zor::NotifieeOf<InputVoltageSensor> {};

struct InputVoltageSensor::Attr : DescribedSensor<Sensor::VoltageSensor> {};

/// Measures the voltage at one output of a supply.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API OutputVoltageSensor
    : public Zor::EntityOf<OutputVoltageSensor, Sensor::VoltageSensor>,
      public Zor::HashMember {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::OutputVoltageSensor";
  static Zor::ZorType* _fwkType();

  OutputVoltageSensor(Zor::Name name, Zor::String8 description);

  Zor::Name zorKey() const { return name(); }
};

class ZOR_API OutputVoltageSensor::NotifieeConst : public Zor::ReactorOf<OutputVoltageSensor> {};
class ZOR_API OutputVoltageSensor::Notifiee : public Zor::NotifieeOf<OutputVoltageSensor> {};

struct OutputVoltageSensor::Attr : DescribedSensor<Sensor::VoltageSensor> {
  using FwkKey = Zor::Name;
};

} // namespace Inventory::PowerSupply
