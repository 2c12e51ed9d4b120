/*
 * Models a replaceable unit that adds plain values, a map of flags by key and one child component
 * to what ComponentBase has. Callers read through the getters and change through the virtual
 * mutators. Attr ties each of these members to its mutator and to the hook that a watcher gets.
 * NotifieeConst offers those hooks with empty bodies, and ZorHandlers answers them by calling
 * zorChanged with the matching attribute.
 */
#pragma once

#include "platform/inventory/Component.h"
#include "platform/inventory/ComponentBase.h"

namespace Inventory {

/// A field-replaceable unit.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API FruBase : public Zor::EntityOf<FruBase, ComponentBase> {
public:
  class NotifieeConst;
  class Notifiee;
  // Being nested, it may name the private members, which its entries do by address.
  struct Attr;
  template <class Base>
  class ZorHandlers;

  using ZorDeviation = Zor::HashEntry<Zor::String8, bool>;
  using DeviationMap = Zor::HashMap<ZorDeviation, Zor::String8, bool>;

  static constexpr std::string_view zorTypeName = "Inventory::FruBase";
  // Defined in Types.cpp, which also lists the class among the types to describe.
  static Zor::ZorType* _fwkType();

  explicit FruBase(Zor::Name name) : EntityOf(std::move(name)) {}
  ~FruBase() override;

  Zor::String8 kvn() const { return zorRead(kvn_); }
  virtual void kvnIs(Zor::String8 kvn);

  // Gives a reference to the map itself, not a copy, so it must not outlive the unit. The other
  // getters return by value.
  DeviationMap const& deviation() const { return deviation_; }
  /// False for a key that has no entry. The removals return the value removed.
  bool deviation(Zor::String8 key) const;
  virtual bool deviationDel(Zor::String8 key);
  // Takes a non-const reference, so the iterator must be a named variable, not a temporary. The
  // body here uses it to get the key and does not assign to it.
  virtual bool deviationDel(DeviationMap::Iterator& at);
  // Takes no value: the key alone goes to Zor::notify.
  virtual void deviationNotify(Zor::String8 key);
  virtual void deviationIs(Zor::String8 key, bool value);

  Zor::Ptr<Inventory::Component> component() const { return zorRead(component_); }
  /// A component of the same name is kept, and receives the directory, which may be null.
  virtual Zor::Ptr<Inventory::Component> componentIs(Zor::Name name, Zor::Dir* dir);
  virtual Zor::Ptr<Inventory::Component> componentDel();

  Cell::CellId managingCellId() const { return zorRead(managingCellId_); }
  virtual void managingCellIdIs(Cell::CellId managingCellId);
  Zor::String8 sliceId() const { return zorRead(sliceId_); }
  virtual void sliceIdIs(Zor::String8 sliceId);
  bool valid() const { return zorRead(valid_); }
  virtual void validIs(bool valid);
  Fru::GenerationId generationId() const { return zorRead(generationId_); }
  virtual void generationIdIs(Fru::GenerationId generationId);

private:
  Zor::String8 kvn_;
  DeviationMap deviation_;
  Zor::Ptr<Inventory::Component> component_;
  Cell::CellId managingCellId_;
  Zor::String8 sliceId_;
  // The constructor initialises just the base, so without this initializer a new unit would hold
  // an indeterminate bool.
  bool valid_ = false;
  Fru::GenerationId generationId_;
};

// The hooks do nothing, so a watcher overrides just those it needs.
class ZOR_API FruBase::NotifieeConst : public Zor::ReactorOf<FruBase> {
public:
  virtual void onKvn() {}
  virtual void onDeviation(Zor::String8 /*key*/) {}
  virtual void onDeviationzorImmediate() {}
  virtual void onDeviation() {}
  virtual void onComponent() {}
  virtual void onManagingCellId() {}
  virtual void onSliceId() {}
  virtual void onValid() {}
  virtual void onGenerationId() {}
};

class ZOR_API FruBase::Notifiee : public Zor::NotifieeOf<FruBase> {};

// Each entry joins a number, a name, the member and its mutator, and its on() picks the hook to
// call. The seven numbers run from 0x182 to 0x188, in the order of All. Args has the name alone,
// as the constructor does; the other values are set through the mutators.
struct FruBase::Attr {
  struct Kvn : Zor::TextAttr<0x182, "kvn", &FruBase::kvn_, &FruBase::kvnIs> {
    static void on(auto& watcher) { watcher.onKvn(); }
  };
  struct Deviation
      : Zor::ValueCollectionAttr<0x183, "deviation", &FruBase::deviation_, &FruBase::deviationIs> {
    // The pack covers both overloads: with a key this calls onDeviation(key), with none it calls
    // onDeviation().
    static void on(auto& watcher, auto const&... key) { watcher.onDeviation(key...); }
    // deviationDel is overloaded, so its bare address would not say which one is meant. This
    // wrapper settles on the overload that takes a key, and still calls it virtually.
    static bool del(FruBase& fru, Zor::String8 const& key) { return fru.deviationDel(key); }
  };
  struct Component : Zor::ChildAttr<0x184, "component", &FruBase::component_, &FruBase::componentIs,
                                    &FruBase::componentDel> {
    static void on(auto& watcher) { watcher.onComponent(); }
    // Bridges the smart pointer to the plain one that componentIs takes. The caller's dir keeps
    // its hold during the call.
    static auto is(FruBase& fru, Zor::Name const& name, Zor::Ptr<Zor::Dir> const& dir) {
      return fru.componentIs(name, dir.get());
    }
  };
  struct ManagingCellId : Zor::ValueAttr<0x185, "managingCellId", &FruBase::managingCellId_,
                                         &FruBase::managingCellIdIs> {
    static void on(auto& watcher) { watcher.onManagingCellId(); }
  };
  struct SliceId : Zor::TextAttr<0x186, "sliceId", &FruBase::sliceId_, &FruBase::sliceIdIs> {
    static void on(auto& watcher) { watcher.onSliceId(); }
  };
  struct Valid : Zor::ValueAttr<0x187, "valid", &FruBase::valid_, &FruBase::validIs> {
    static void on(auto& watcher) { watcher.onValid(); }
  };
  struct GenerationId
      : Zor::ValueAttr<0x188, "generationId", &FruBase::generationId_, &FruBase::generationIdIs> {
    static void on(auto& watcher) { watcher.onGenerationId(); }
  };
  using All =
      Zor::AttrList<Kvn, Deviation, Component, ManagingCellId, SliceId, Valid, GenerationId>;
  using Args = Zor::ArgList<Zor::NameArg>;
};

// Builds on the handlers of ComponentBase, just as the entity builds on ComponentBase, so the
// inherited attributes keep their handlers. Base is passed down the chain, and its constructors
// come back up through the using declaration.
template <class Base>
class ZOR_API FruBase::ZorHandlers : public ComponentBase::ZorHandlers<Base> {
  using Inherited = ComponentBase::ZorHandlers<Base>;

public:
  using Inherited::Inherited;
  void onKvn() { this->template zorChanged<Attr::Kvn>(); }
  // Both overloads are needed: declaring one alone would hide the inherited other from calls made
  // through this type, and Attr::Deviation::on() may call either.
  void onDeviation(Zor::String8 key) { this->template zorChanged<Attr::Deviation>(key); }
  void onDeviation() { this->template zorChanged<Attr::Deviation>(); }
  void onComponent() { this->template zorChanged<Attr::Component>(); }
  void onManagingCellId() { this->template zorChanged<Attr::ManagingCellId>(); }
  void onSliceId() { this->template zorChanged<Attr::SliceId>(); }
  void onValid() { this->template zorChanged<Attr::Valid>(); }
  void onGenerationId() { this->template zorChanged<Attr::GenerationId>(); }
};

} // namespace Inventory
