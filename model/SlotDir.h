#pragma once

#include "Zor/attr/Queues.h"
#include "model/Slot.h"

namespace Inventory::PowerSupply {

/// The root that holds the slots of a chassis, and two queues of model names.
///
/// A queue's elements have indices that need not be consecutive. Reading or removing one that is
/// not there gives the empty string. Appending raises Zor::RangeException when the indices have
/// come full circle. The operations move a queue's metadata without a notification of that; its
/// setter notifies on every call and leaves the elements alone. The first index always removes the
/// head.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API SlotDir : public Zor::EntityOf<SlotDir> {
public:
  class NotifieeConst;
  class Notifiee;
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;
  class ZorNboAttrLogSa;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  struct SupportedPowerSuppliesMetadata : Zor::QueueMetadata<SupportedPowerSuppliesMetadata> {
    using QueueMetadata::QueueMetadata;
  };
  struct ZorSupportedPowerSupplies : Zor::QueueEntry<ZorSupportedPowerSupplies, Zor::String8> {
    using QueueEntry::QueueEntry;
  };
  using SupportedPowerSuppliesQueue =
      Zor::LinkQueue<ZorSupportedPowerSupplies, unsigned int, Zor::String8>;

  struct OutOfDatePowerSuppliesMetadata : Zor::QueueMetadata<OutOfDatePowerSuppliesMetadata> {
    using QueueMetadata::QueueMetadata;
  };
  struct ZorOutOfDatePowerSupplies : Zor::QueueEntry<ZorOutOfDatePowerSupplies, Zor::String8> {
    using QueueEntry::QueueEntry;
  };
  using OutOfDatePowerSuppliesQueue =
      Zor::LinkQueue<ZorOutOfDatePowerSupplies, unsigned int, Zor::String8>;

  using PowerSupplySlotMap = Zor::HashMap<Slot, Inventory::SlotId, Slot>;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::SlotDir";
  static Zor::ZorType* _fwkType();

  explicit SlotDir(Zor::Name name);
  ~SlotDir() override;

  PowerSupplySlotMap const& powerSupplySlot() const { return powerSupplySlot_; }
  Zor::Ptr<Slot> powerSupplySlot(Inventory::SlotId slotId) const {
    return zorRead(powerSupplySlot_)[slotId];
  }
  Zor::Ptr<Slot> powerSupplySlotIs(Inventory::SlotId slotId);
  Zor::Ptr<Slot> powerSupplySlotDel(Inventory::SlotId slotId);
  Zor::Ptr<Slot> powerSupplySlotDel(PowerSupplySlotMap::Iterator& at);
  void powerSupplySlotDelAll();
  void powerSupplySlotNotify(Inventory::SlotId slotId);
  /// Enters a new member without counting or notifying. Raises Zor::NameInUseException if the
  /// key is taken.
  Zor::Ptr<Slot> newPowerSupplySlot(Inventory::SlotId slotId);

  SupportedPowerSuppliesMetadata supportedPowerSuppliesMetadata() const;
  void supportedPowerSuppliesMetadataIs(SupportedPowerSuppliesMetadata const& metadata);
  SupportedPowerSuppliesQueue const& supportedPowerSupplies() const {
    return supportedPowerSupplies_;
  }
  Zor::String8 supportedPowerSupplies(unsigned int index) const;
  void supportedPowerSuppliesIs(unsigned int index, Zor::String8 value);
  void supportedPowerSuppliesEnq(Zor::String8 value);
  Zor::String8 supportedPowerSuppliesDeq();
  Zor::String8 supportedPowerSuppliesDel(unsigned int index);
  Zor::String8 supportedPowerSuppliesDel(SupportedPowerSuppliesQueue::Iterator& at);
  void supportedPowerSuppliesDelAll();
  void supportedPowerSuppliesNotify(unsigned int index);
  /// Places a new element without counting or notifying, in the place of any at that index.
  Zor::Ptr<ZorSupportedPowerSupplies> newSupportedPowerSupplies(unsigned int index,
                                                                Zor::String8 value);

  OutOfDatePowerSuppliesMetadata outOfDatePowerSuppliesMetadata() const;
  void outOfDatePowerSuppliesMetadataIs(OutOfDatePowerSuppliesMetadata const& metadata);
  OutOfDatePowerSuppliesQueue const& outOfDatePowerSupplies() const {
    return outOfDatePowerSupplies_;
  }
  Zor::String8 outOfDatePowerSupplies(unsigned int index) const;
  void outOfDatePowerSuppliesIs(unsigned int index, Zor::String8 value);
  void outOfDatePowerSuppliesEnq(Zor::String8 value);
  Zor::String8 outOfDatePowerSuppliesDeq();
  Zor::String8 outOfDatePowerSuppliesDel(unsigned int index);
  Zor::String8 outOfDatePowerSuppliesDel(OutOfDatePowerSuppliesQueue::Iterator& at);
  void outOfDatePowerSuppliesDelAll();
  void outOfDatePowerSuppliesNotify(unsigned int index);
  /// Places a new element without counting or notifying, in the place of any at that index.
  Zor::Ptr<ZorOutOfDatePowerSupplies> newOutOfDatePowerSupplies(unsigned int index,
                                                                Zor::String8 value);

  bool powerSupplyVerificationNeeded() const { return zorRead(powerSupplyVerificationNeeded_); }
  void powerSupplyVerificationNeededIs(bool powerSupplyVerificationNeeded);
  Fru::GenerationId generationIdMarker() const { return zorRead(generationIdMarker_); }
  void generationIdMarkerIs(Fru::GenerationId generationIdMarker);
  /// Adds, wrapping, and returns the sum. It counts as a read, not as a modification.
  Fru::GenerationId generationIdMarkerInc(Fru::GenerationId delta);

private:
  PowerSupplySlotMap powerSupplySlot_;
  SupportedPowerSuppliesQueue supportedPowerSupplies_;
  OutOfDatePowerSuppliesQueue outOfDatePowerSupplies_;
  bool powerSupplyVerificationNeeded_ = false;
  Fru::GenerationId generationIdMarker_;
};

/// A new directory without a parent.
ZOR_API Zor::Ptr<SlotDir> slotDirFactory(Zor::Name name);

ZOR_API Zor::Ptr<Zor::NboAttrLog::Out> const&
operator<<(Zor::Ptr<Zor::NboAttrLog::Out> const& out,
           SlotDir::SupportedPowerSuppliesMetadata const& metadata);
ZOR_API Zor::Ptr<Zor::NboAttrLog::Out> const&
operator<<(Zor::Ptr<Zor::NboAttrLog::Out> const& out,
           SlotDir::OutOfDatePowerSuppliesMetadata const& metadata);

class ZOR_API SlotDir::NotifieeConst : public Zor::ReactorOf<SlotDir> {
public:
  virtual void onPowerSupplySlot(Inventory::SlotId /*slotId*/) {}
  virtual void onPowerSupplySlotzorImmediate() {}
  virtual void onPowerSupplySlot() {}
  virtual void onSupportedPowerSuppliesMetadata() {}
  virtual void onSupportedPowerSupplies(unsigned int /*index*/) {}
  virtual void onSupportedPowerSupplieszorImmediate() {}
  virtual void onSupportedPowerSupplies() {}
  virtual void onOutOfDatePowerSuppliesMetadata() {}
  virtual void onOutOfDatePowerSupplies(unsigned int /*index*/) {}
  virtual void onOutOfDatePowerSupplieszorImmediate() {}
  virtual void onOutOfDatePowerSupplies() {}
  virtual void onPowerSupplyVerificationNeeded() {}
  virtual void onGenerationIdMarker() {}
};

class ZOR_API SlotDir::Notifiee : public Zor::NotifieeOf<SlotDir> {};

struct SlotDir::Attr {
  struct PowerSupplySlot : Zor::CollectionAttr<0x102, "powerSupplySlot", &SlotDir::powerSupplySlot_,
                                               &SlotDir::powerSupplySlotIs> {
    static void on(auto& watcher, auto const&... key) { watcher.onPowerSupplySlot(key...); }
  };
  struct SupportedPowerSuppliesMetadata
      : Zor::QueueMetadataAttr<
            0x103, "supportedPowerSuppliesMetadata", &SlotDir::supportedPowerSupplies_,
            SlotDir::SupportedPowerSuppliesMetadata, &SlotDir::supportedPowerSuppliesMetadataIs> {
    static void on(auto& watcher) { watcher.onSupportedPowerSuppliesMetadata(); }
  };
  struct SupportedPowerSupplies
      : Zor::QueueAttr<0x104, "supportedPowerSupplies", &SlotDir::supportedPowerSupplies_,
                       &SlotDir::supportedPowerSuppliesIs> {
    static void on(auto& watcher, auto const&... key) { watcher.onSupportedPowerSupplies(key...); }
  };
  struct OutOfDatePowerSuppliesMetadata
      : Zor::QueueMetadataAttr<
            0x105, "outOfDatePowerSuppliesMetadata", &SlotDir::outOfDatePowerSupplies_,
            SlotDir::OutOfDatePowerSuppliesMetadata, &SlotDir::outOfDatePowerSuppliesMetadataIs> {
    static void on(auto& watcher) { watcher.onOutOfDatePowerSuppliesMetadata(); }
  };
  struct OutOfDatePowerSupplies
      : Zor::QueueAttr<0x106, "outOfDatePowerSupplies", &SlotDir::outOfDatePowerSupplies_,
                       &SlotDir::outOfDatePowerSuppliesIs> {
    static void on(auto& watcher, auto const&... key) { watcher.onOutOfDatePowerSupplies(key...); }
  };
  struct PowerSupplyVerificationNeeded : Zor::ValueAttr<0x107, "powerSupplyVerificationNeeded",
                                                        &SlotDir::powerSupplyVerificationNeeded_,
                                                        &SlotDir::powerSupplyVerificationNeededIs> {
    static void on(auto& watcher) { watcher.onPowerSupplyVerificationNeeded(); }
  };
  struct GenerationIdMarker
      : Zor::ValueAttr<0x108, "generationIdMarker", &SlotDir::generationIdMarker_,
                       &SlotDir::generationIdMarkerIs> {
    static void on(auto& watcher) { watcher.onGenerationIdMarker(); }
  };
  using All = Zor::AttrList<PowerSupplySlot, SupportedPowerSuppliesMetadata, SupportedPowerSupplies,
                            OutOfDatePowerSuppliesMetadata, OutOfDatePowerSupplies,
                            PowerSupplyVerificationNeeded, GenerationIdMarker>;
  using Args = Zor::ArgList<Zor::NameArg>;
};

template <class Base>
class ZOR_API SlotDir::ZorHandlers : public Base {
public:
  using Base::Base;
  void onPowerSupplySlot(Inventory::SlotId slotId) {
    this->template zorChanged<Attr::PowerSupplySlot>(slotId);
  }
  void onPowerSupplySlot() { this->template zorChanged<Attr::PowerSupplySlot>(); }
  void onSupportedPowerSuppliesMetadata() {
    this->template zorChanged<Attr::SupportedPowerSuppliesMetadata>();
  }
  void onSupportedPowerSupplies(unsigned int index) {
    this->template zorChanged<Attr::SupportedPowerSupplies>(index);
  }
  void onSupportedPowerSupplies() { this->template zorChanged<Attr::SupportedPowerSupplies>(); }
  void onOutOfDatePowerSuppliesMetadata() {
    this->template zorChanged<Attr::OutOfDatePowerSuppliesMetadata>();
  }
  void onOutOfDatePowerSupplies(unsigned int index) {
    this->template zorChanged<Attr::OutOfDatePowerSupplies>(index);
  }
  void onOutOfDatePowerSupplies() { this->template zorChanged<Attr::OutOfDatePowerSupplies>(); }
  void onPowerSupplyVerificationNeeded() {
    this->template zorChanged<Attr::PowerSupplyVerificationNeeded>();
  }
  void onGenerationIdMarker() { this->template zorChanged<Attr::GenerationIdMarker>(); }
};

} // namespace Inventory::PowerSupply
