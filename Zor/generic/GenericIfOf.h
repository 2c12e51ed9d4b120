#pragma once

#include "Zor/entity/EntityOf.h"
#include "Zor/entity/Forwarder.h"
#include "Zor/generic/GenericIfEntity.h"
#include "Zor/generic/Operations.h"

#include <optional>

namespace Zor {

/// Whether an entity of type T is made from a name alone, so that tools can make one.
template <class T>
inline constexpr bool isNamedRoot = std::is_same_v<typename T::Attr::Args, ArgList<NameArg>>;

/// Serves and follows every attribute of T, the inherited ones included.
template <class T>
class GenericIfCore : public ForwarderOwner<GenericIfEntity> {
  using Attrs = AllAttrs<T>;

public:
  class GenericIf_Adapter_ final : public T::template ZorHandlers<Forwarder<T, GenericIfCore>> {
    using Base = typename T::template ZorHandlers<Forwarder<T, GenericIfCore>>;

  public:
    using Base::Base;

    // The interface goes on hearing the teardown's removals, as a typed weak reactor does, and
    // loses the entity only with its last step.
    void onZeroReferences() override {
      if (auto const owner = this->zorReactorAdapter()) owner->onZeroReferences();
    }
  };

  GenericIfCore(Ptr<T> const& entity, bool isConst) : ForwarderOwner(isConst) {
    if constexpr (std::is_same_v<T, Entity>) {
      // Watching one of the process's types would change what every thread reads, and it has
      // nothing to tell once loaded.
      if (entity && zorIsTypeObject(*entity)) {
        zorWatch(entity, Ptr<GenericIf_Adapter_>());
        return;
      }
    }
    zorWatch<GenericIf_Adapter_>(entity, this);
  }

  template <class Root = T, std::enable_if_t<isNamedRoot<Root>, int> = 0>
  static Ptr<GenericIf> genericIfListConstructor(Ptr<GenericIf const> const& args) {
    auto const [name] =
        ArgumentReader(args.get()).all<ArgList<NameArg>>(T::_fwkType()->name().charPtr());
    return wrap(make<Root>(name));
  }

  ZorType* type() const override { return T::_fwkType(); }
  T* obj() const final { return static_cast<T*>(zorEntity()); }

  Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                             Ptr<GenericIf> const& value) override {
    checkMayModify(op);
    existing();
    return dispatch(Attrs{}, op, index, value);
  }

  AttributeIteratorConst attributeIteratorConst(AttributeId id) const override {
    return iterate(id, [&]<class A>(A) { return Iteration<A>::atStart(existing()); });
  }
  AttributeIteratorConst attributeIteratorKeyConst(AttributeId id,
                                                   Ptr<GenericIf const> const& key) const override {
    return iterate(id, [&]<class A>(A) { return Iteration<A>::atKey(existing(), key.get()); });
  }

  /// What is held of the entity that it leaves is told first, as that entity's. What the handlers
  /// change meanwhile is dropped with the move.
  void notifierIs(Ptr<PtrInterface const> const& notifier) override {
    Ptr<GenericIf> const alive = this;
    if (zorPendingAttribute() != pendingNone && notifier.get() != this->zorRawNotifier()) {
      handleNotification(nullptr);
      dropHeld();
    }
    ForwarderOwner::notifierIs(notifier);
  }

  void handleNotification(ActivityConfig*) override {
    Ptr<GenericIf> const alive = this;
    // None hears of an entity that has gone.
    if (!obj()) return dropHeld();
    auto const pending = zorTakePending();
    try {
      Attrs::forEach([&]<class A>(A) {
        if (pending < 0 || pending == A::id) replay<A>(pending == pendingEverything);
      });
    } catch (...) {
      // Not every reactor has heard everything, and the marks no longer say what is missing.
      zorPendingAttributeIs(pendingEverything);
      throw;
    }
  }

  /// The relay of a change of attribute A. That of a whole collection is never held back.
  template <class A>
  void zorChanged() {
    if constexpr (A::kind != AttrKind::queueMetadata) {
      if (isKeyed(A::kind) || !zorOnAttribute(A::id, nullptr)) onAttribute(A::id);
    }
  }
  template <class A>
  void zorChanged(typename A::Key const& key) {
    auto& slot = std::get<KeySlot<A>>(keySlots_);
    if (slot.mark == 0) slot.key = key;
    auto* const mark = slot.mark == 1 && slot.key == key ? nullptr : &slot.mark;
    if (!zorOnAttribute(A::id, mark)) onAttribute(A::id, wrap(key, isConst()));
  }

private:
  /// Whether the changes of no, one or several members are held back, and the key of the first.
  template <class A>
  struct KeySlot {
    typename A::Key key{};
    unsigned char mark = 0;
  };

  struct FwkKey {
    using Owner = T;
    static constexpr AttrKind kind = AttrKind::key;
    static constexpr char const* name = "fwkKey";
    static auto get(T const& entity) { return T::Attr::Args::Key::get(entity); }
  };

  template <class A, class... Rest>
  Ptr<GenericIf> dispatch(AttrList<A, Rest...>, AttributeOp const& op,
                          Ptr<GenericIf const> const& index, Ptr<GenericIf> const& value) {
    if constexpr (A::kind != AttrKind::queueMetadata) {
      if (op.id == A::id) return serve<A>(op.op, index.get(), value.get());
    }
    return dispatch(AttrList<Rest...>{}, op, index, value);
  }
  Ptr<GenericIf> dispatch(AttrList<>, AttributeOp const& op, Ptr<GenericIf const> const& index,
                          Ptr<GenericIf> const& value) {
    if constexpr (requires { typename T::Attr::FwkKey; }) {
      if (op.id == fwkKeyAttrId) return serve<FwkKey>(op.op, index.get(), value.get());
    }
    return GenericIfEntity::attributeOp(op, index, value);
  }

  /// Out of line, so that a plain value does not pay for the frame that a child needs.
  template <class A>
  [[gnu::noinline]] Ptr<GenericIf> serve(AttributeOp::OpId op, GenericIf const* index,
                                         GenericIf const* value) {
    return Operation<A>{*obj(), op, index, value, isConst(), spareResult_, this}.run();
  }

  bool zorAccepts(PtrInterface const& notifier) const override {
    return dynamic_cast<T const*>(&notifier);
  }

  T& existing() const {
    if (!obj()) throwNoObject();
    return *obj();
  }

  AttributeIteratorConst iterate(AttributeId id, auto const& start) const {
    Ptr<IteratorState> state;
    Attrs::visit(id, [&]<class A>([[maybe_unused]] A row) {
      if constexpr (isKeyed(A::kind)) state = start(row);
    });
    if (!state) throwNotIterable(id);
    return {this, id, std::move(state)};
  }

  void dropHeld() {
    zorTakePending();
    Attrs::forEach([&]<class A>(A) {
      if constexpr (isKeyed(A::kind)) std::get<KeySlot<A>>(keySlots_).mark = 0;
    });
  }

  template <class A>
  void replay([[maybe_unused]] bool whole) {
    if constexpr (isKeyed(A::kind)) {
      auto& slot = std::get<KeySlot<A>>(keySlots_);
      auto const mark = std::exchange(slot.mark, 0);
      if (whole || mark > 1) {
        onAttribute(A::id);
      } else if (mark == 1) {
        onAttribute(A::id, wrap(slot.key, isConst()));
      }
    } else if constexpr (A::kind != AttrKind::key && A::kind != AttrKind::queueMetadata) {
      onAttribute(A::id);
    }
  }

  SlotsFor<isKeyed, KeySlot, Attrs> keySlots_;
  Ptr<GenericIf> spareResult_;
};

/// The generic interface of an entity of type T, with a relay of each handler's name.
template <class T>
class GenericIfOf : public T::template ZorHandlers<GenericIfCore<T>> {
  using Base = typename T::template ZorHandlers<GenericIfCore<T>>;

public:
  using Base::Base;
};

} // namespace Zor
