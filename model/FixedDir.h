#pragma once

#include "model/PowerSupplyFixed.h"

namespace Inventory::PowerSupply {

/// The root that holds the built-in supplies of a chassis.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API FixedDir : public Zor::EntityOf<FixedDir> {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  using PowerSupplyFixedMap = Zor::HashMap<PowerSupplyFixed, Inventory::SlotId, PowerSupplyFixed>;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::FixedDir";
  static Zor::ZorType* _fwkType();

  explicit FixedDir(Zor::Name name);
  ~FixedDir() override;

  PowerSupplyFixedMap const& powerSupplyFixed() const { return powerSupplyFixed_; }
  Zor::Ptr<PowerSupplyFixed> powerSupplyFixed(Inventory::SlotId slotId) const {
    return zorRead(powerSupplyFixed_)[slotId];
  }
  Zor::Ptr<PowerSupplyFixed> powerSupplyFixedIs(Inventory::SlotId slotId);
  Zor::Ptr<PowerSupplyFixed> powerSupplyFixedDel(Inventory::SlotId slotId);
  Zor::Ptr<PowerSupplyFixed> powerSupplyFixedDel(PowerSupplyFixedMap::Iterator& at);
  void powerSupplyFixedDelAll();
  void powerSupplyFixedNotify(Inventory::SlotId slotId);
  /// Enters a new member without counting or notifying. Raises Zor::NameInUseException if the
  /// key is taken.
  Zor::Ptr<PowerSupplyFixed> newPowerSupplyFixed(Inventory::SlotId slotId);

  Fru::GenerationId generationIdMarker() const { return zorRead(generationIdMarker_); }
  void generationIdMarkerIs(Fru::GenerationId generationIdMarker);
  /// Adds, wrapping, and returns the sum. It counts as a read, not as a modification.
  Fru::GenerationId generationIdMarkerInc(Fru::GenerationId delta);

private:
  PowerSupplyFixedMap powerSupplyFixed_;
  Fru::GenerationId generationIdMarker_;
};

/// A new directory without a parent.
ZOR_API Zor::Ptr<FixedDir> fixedDirFactory(Zor::Name name);

class ZOR_API FixedDir::NotifieeConst : public Zor::ReactorOf<FixedDir> {
public:
  virtual void onPowerSupplyFixed(Inventory::SlotId /*slotId*/) {}
  virtual void onPowerSupplyFixedzorImmediate() {}
  virtual void onPowerSupplyFixed() {}
  virtual void onGenerationIdMarker() {}
};

class ZOR_API FixedDir::Notifiee : public Zor::NotifieeOf<FixedDir> {};

struct FixedDir::Attr {
  struct PowerSupplyFixed
      : Zor::CollectionAttr<0x102, "powerSupplyFixed", &FixedDir::powerSupplyFixed_,
                            &FixedDir::powerSupplyFixedIs> {
    static void on(auto& watcher, auto const&... key) { watcher.onPowerSupplyFixed(key...); }
  };
  struct GenerationIdMarker
      : Zor::ValueAttr<0x103, "generationIdMarker", &FixedDir::generationIdMarker_,
                       &FixedDir::generationIdMarkerIs> {
    static void on(auto& watcher) { watcher.onGenerationIdMarker(); }
  };
  using All = Zor::AttrList<PowerSupplyFixed, GenerationIdMarker>;
  using Args = Zor::ArgList<Zor::NameArg>;
};

template <class Base>
class ZOR_API FixedDir::ZorHandlers : public Base {
public:
  using Base::Base;
  void onPowerSupplyFixed(Inventory::SlotId slotId) {
    this->template zorChanged<Attr::PowerSupplyFixed>(slotId);
  }
  void onPowerSupplyFixed() { this->template zorChanged<Attr::PowerSupplyFixed>(); }
  void onGenerationIdMarker() { this->template zorChanged<Attr::GenerationIdMarker>(); }
};

} // namespace Inventory::PowerSupply
