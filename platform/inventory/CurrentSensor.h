#pragma once

#include "Zor/entity/EntityOf.h"

namespace Inventory::Sensor {

/// A sensor of electric current.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API CurrentSensor : public Zor::EntityOf<CurrentSensor> {
public:
  class NotifieeConst;
  class Notifiee;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  static constexpr std::string_view zorTypeName = "Inventory::Sensor::CurrentSensor";
  static Zor::ZorType* _fwkType();

  explicit CurrentSensor(Zor::Name name) : EntityOf(std::move(name)) {}

  Zor::String8 description() const { return zorRead(description_); }
  virtual void descriptionIs(Zor::String8 description);

private:
  Zor::String8 description_;
};

class ZOR_API CurrentSensor::NotifieeConst : public Zor::ReactorOf<CurrentSensor> {
public:
  virtual void onDescription() {}
};

class ZOR_API CurrentSensor::Notifiee : public Zor::NotifieeOf<CurrentSensor> {};

struct CurrentSensor::Attr {
  struct Description : Zor::TextAttr<0x102, "description", &CurrentSensor::description_,
                                     &CurrentSensor::descriptionIs> {
    static void on(auto& watcher) { watcher.onDescription(); }
  };
  using All = Zor::AttrList<Description>;
  using Args = Zor::ArgList<Zor::NameArg>;
};

template <class Base>
class ZOR_API CurrentSensor::ZorHandlers : public Base {
public:
  using Base::Base;
  void onDescription() { this->template zorChanged<Attr::Description>(); }
};

} // namespace Inventory::Sensor
