#pragma once

#include "Zor/attrlog/Walks.h"
#include "Zor/entity/EntityOf.h"

namespace Zor::NboAttrLog {

/// Applies a peer's records to T's own attributes. Reader.h defines it, and a library instantiates
/// it once for each of its types.
template <class T>
struct ZOR_API Reader {
  /// False if T's own attributes have no such record.
  static bool apply(InboundRecord& record);
  static bool resync(EntityAdapter& adapter, AttributeId id, bool begin);
};

/// A base for T::ZorHandlers that has no handler of its own to fall back on.
template <class Expected>
struct HandlerProbe {
  template <class A>
  void zorChanged(auto const&...) {
    static_assert(std::is_same_v<A, Expected>, "a handler in ZorHandlers names another row");
  }
};

/// Does not compile unless T::ZorHandlers has a line for each of T's attributes. Without one the
/// reactor's empty default would take the change, and no peer or tool would hear of it.
template <class T>
void checkHandlers() {
  T::Attr::All::forEach([]<class A>(A) {
    if constexpr (A::kind != AttrKind::key) {
      typename T::template ZorHandlers<HandlerProbe<A>> handlers;
      if constexpr (isKeyed(A::kind)) A::on(handlers, typename A::Key());
      A::on(handlers);
    }
  });
}

/// The reactor through which an adapter hears every attribute of a T.
template <class T>
class ZOR_API AdapterReactor : public T::template ZorHandlers<Forwarder<T, EntityAdapter>> {
  using Base = typename T::template ZorHandlers<Forwarder<T, EntityAdapter>>;

public:
  /// The reactor holds neither the entity nor the adapter, which must be T's.
  AdapterReactor(Ptr<T> const& entity, Ptr<EntityAdapter> const& adapter)
      : Base(entity, adapter.get()) {
    checkHandlers<T>();
  }

  static auto ZorNboAttrLogSaAdapter_Is(Ptr<T> const& entity, Ptr<EntityAdapter> const& adapter) {
    return make<typename T::ZorNboAttrLogSa::ZorNboAttrLogSaAdapter_>(entity, adapter);
  }

  auto zorReactorAdapter() const {
    return dynamicCast<typename T::ZorNboAttrLogSa>(Base::zorReactorAdapter());
  }
};

template <class... A>
consteval auto loggedAttrs(AttrList<A...>) {
  static_assert(AttrList<A...>::ascends(), "a flow-out resumes by id, so ids must ascend");
  static_assert(
      ((depthOf(A::id) <= FlowOut::maxDepth && A::id % 0x80 < FlowOut::attrsPerDepth) && ...));
  std::array<LoggedAttr, (std::size_t{A::logged} + ...)> attrs{};
  std::size_t count = 0;
  ((A::logged ? void(attrs[count++] = {A::id, A::kind}) : void()), ...);
  return attrs;
}

/// Stands between T::ZorNboAttrLogSa and the adapter of T's base, and drives the writers and
/// readers from T's attribute table. Only the most derived level has a reactor.
template <class T>
class ZOR_API Adapter : public T::ZorBase::ZorNboAttrLogSa {
  using Base = typename T::ZorBase::ZorNboAttrLogSa;
  using Attrs = typename T::Attr::All;

public:
  using FlowOut = FlowOutOf<T>;
  using ZorNboAttrLogSaAdapter_ = AdapterReactor<T>;

  /// The adapter is on no link until it is given an entity id.
  Adapter(ReactorFlags flags, Ptr<T> const& entity, unsigned int, Ptr<Out> const& out,
          PtrInterface* msgChannelEntry)
      : Base(flags, out, msgChannelEntry) {
    this->zorWatch(entity, ZorNboAttrLogSaAdapter_::ZorNboAttrLogSaAdapter_Is(entity, this));
  }

  Ptr<T> notifier() const { return static_cast<T*>(this->zorEntity()); }
  ZorType* zorModelType() const override { return T::_fwkType(); }

  std::span<LoggedAttr const> zorLoggedAttrs() const override {
    static constexpr auto attrs = loggedAttrs(AllAttrs<T>{});
    return attrs;
  }

  Ptr<NboAttrLog::FlowOut> flowOutIs(Ptr<Out> const& out, ConnectDesc const& desc, bool flag,
                                     AttributeId start) override {
    return make<typename T::ZorNboAttrLogSa::FlowOut>(out, Ptr<EntityAdapter>(this), desc, flag,
                                                      start);
  }

  void doNotification(AttributeId id, [[maybe_unused]] void* key) override {
    Attrs::forEach([&]<class A>(A) {
      if constexpr (isKeyed(A::kind)) {
        if (id == A::id || id == -A::id) A::on(self(), *static_cast<typename A::Key const*>(key));
      } else if constexpr (A::logged) {
        if (id == A::id) A::on(self());
      }
    });
    Base::doNotification(id, key);
  }

  void doRemountSelf(Ptr<Out> const& out) override {
    Ptr<StreamAdapter> const alive = this;
    if (auto const entity = notifier()) {
      this->zorLendDescendants(out);
      Attrs::forEach([&]<class A>(A) {
        if (A::kind == AttrKind::child) entity->zorCountRead();
        forEachChild<A>(*entity, [&](auto const& child) {
          if (A::kind == AttrKind::collection) entity->zorCountRead();
          this->zorChildAdapterDel(child.get());
        });
      });
    }
    Base::doRemountSelf(out);
  }

protected:
  /// For a derived level, which brings the reactor.
  Adapter(ReactorFlags flags, Ptr<Out> const& out, PtrInterface* msgChannelEntry)
      : Base(flags, out, msgChannelEntry) {}

  bool zorServe(AttributeId id) override {
    bool finished = true;
    bool const own = Attrs::visit(id, [&]<class A>(A) {
      if constexpr (isMap(A::kind)) {
        finished = serializeCollection<A>(*this);
      } else if constexpr (A::kind == AttrKind::queue) {
        finished = serializeQueue<A>(*this);
      } else if constexpr (A::kind == AttrKind::text) {
        // What is parked of the text goes first; a newer value has dropped it.
        auto const flow = this->flowOut_;
        finished = this->zorResumeParkedText(id);
        if (finished && flow->isDirty(id)) A::on(self());
        finished = finished && !flow->hasParkedText();
      } else if constexpr (A::logged) {
        if (this->flowOut_->isDirty(id)) A::on(self());
      }
    });
    return own ? finished : Base::zorServe(id);
  }

  void zorInstantiate(AttributeId id) override {
    bool const own = Attrs::visit(id, [&]<class A>(A) {
      if constexpr (A::kind == AttrKind::collection) serializeCollection<A>(*this);
      if constexpr (A::kind == AttrKind::child) A::on(self());
    });
    if (!own) Base::zorInstantiate(id);
  }

  bool zorApply(InboundRecord& record) override {
    return Reader<T>::apply(record) || Base::zorApply(record);
  }

  void zorResync(AttributeId id, bool begin) override {
    if (!Reader<T>::resync(*this, id, begin)) Base::zorResync(id, begin);
  }

  void zorWriteArgs(std::function<void()> const& beginRecord) override {
    auto const& out = this->out_;
    auto const write = [&](auto const&... arg) {
      beginRecord();
      (out << ... << arg);
    };
    std::apply([&](auto const&... arg) { write(onTheWire(out, arg)...); },
               T::Attr::Args::get(*notifier()));
  }

  bool zorAccepts(PtrInterface const& notifier) const override {
    return dynamic_cast<T const*>(&notifier);
  }

private:
  auto& self() { return static_cast<typename T::ZorNboAttrLogSa&>(*this); }
};

/// The adapter of a type that declares none: it has a writer of each handler's name.
template <class T>
class ZOR_API BaseModelAdapter : public T::template ZorHandlers<Adapter<T>> {
  using Base = typename T::template ZorHandlers<Adapter<T>>;

public:
  using Base::Base;
};

} // namespace Zor::NboAttrLog
