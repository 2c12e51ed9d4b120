#pragma once

// The reflective operations of each kind of attribute. They check and convert, call one operation
// of the entity, and wrap its result.

#include "Zor/attr/Children.h"
#include "Zor/attr/Queues.h"
#include "Zor/generic/List.h"

namespace Zor {

template <class A>
class Operation {
  using enum GenericIf::AttributeOp::OpId;
  using Result = Ptr<GenericIf>;

public:
  typename A::Owner& entity;
  GenericIf::AttributeOp::OpId op;
  GenericIf const* index;
  GenericIf const* value;
  bool isConst;
  /// The last plain value returned. Once the caller has let go of it, it serves for the next.
  Result& spare;
  /// The interface that runs the operation, which owns `spare`.
  GenericIf* self;

  Result run() const {
    if constexpr (isKeyed(A::kind)) {
      return onKeyed();
    } else {
      if (index) GenericIf::throwBadIndexAttrException(A::name);
      return op == opGet ? result(A::get(entity)) : onSingle();
    }
  }

private:
  Result onSingle() const {
    if constexpr (A::kind == AttrKind::child) {
      if (op == opSet) return create();
      if (op == opDel) return afterChange([&] { return A::del(entity); });
    } else if constexpr (A::kind != AttrKind::key) {
      if (op == opSet) return A::set(entity, newValue()), nullptr;
    }
    unsupported();
  }

  Result onKeyed() const {
    auto const& members = A::field(entity);
    switch (op) {
    case opCount: return result(members.count());
    case opVersion: return result(members.version());
    case opContains: return result(members[key()] != nullptr);
    default: break;
    }
    if constexpr (A::kind == AttrKind::collection) {
      return onChildren();
    } else {
      return onValues();
    }
  }

  Result onChildren() const {
    switch (op) {
    case opGet: return ZorType::genericIf(A::find(entity, key()), isConst);
    case opDel: return afterChange([&, at = key()] { return removeMember<A>(entity, at); });
    case opSet:
      if (index) GenericIf::throwBadIndexAttrException(A::name);
      return create();
    default: unsupported();
    }
  }

  Result onValues() const {
    if (op == opGet) return result(valueAt<A>(entity, key()));
    if (op == opSet) {
      auto const at = key();
      return A::set(entity, at, newValue()), nullptr;
    }
    if constexpr (A::kind == AttrKind::queue) {
      if (op == opDel) return afterChange([&, at = key()] { return removeElement<A>(entity, at); });
      if (op == opEnq) return enqueue<A>(entity, newValue()), nullptr;
      if (op == opDeq) return afterChange([&] { return dequeue<A>(entity); });
    } else {
      if (op == opDel) return afterChange([&, at = key()] { return A::del(entity, at); });
    }
    unsupported();
  }

  Result create() const {
    auto const args = ArgumentReader(value).all<typename A::Child::Attr::Args>(A::name);
    return afterChange([&] {
      return std::apply([&](auto const&... arg) { return A::is(entity, arg...); }, args);
    });
  }

  /// Wraps what a change returns. Its handlers may let go of the interface, which owns the spare
  /// result, or of the entity: both stay until it is wrapped. A change that returns nothing needs
  /// neither once it is through.
  Result afterChange(auto const& change) const {
    Ptr<GenericIf> const alive = self;
    Ptr<Entity> const held = &entity;
    return result(change());
  }

  auto key() const { return unwrap<typename A::Key>(index, A::keyName); }
  auto newValue() const { return unwrap<typename A::Value>(value, A::name); }
  template <class V>
  Result result(V const& outcome) const {
    if constexpr (std::is_trivially_copyable_v<V>) {
      V* const stored = spare && spare->isUnique() ? spare->zorValue<V>() : nullptr;
      if (!stored) return spare = wrap(outcome, isConst);
      *stored = outcome;
      return spare;
    } else {
      return wrap(outcome, isConst);
    }
  }
  [[noreturn]] void unsupported() const {
    GenericIf::throwOpNotSupportedException(A::name, op, false);
  }
};

/// The position of a reflective walk over the collection or queue A.
template <class A>
class Iteration final : public GenericIf::IteratorState {
  using Iterator = typename A::Field::IteratorConst;

public:
  Iteration(Ptr<Entity const> entity, Iterator at)
      : entity_(std::move(entity)), at_(std::move(at)) {}

  static Ptr<IteratorState> atStart(typename A::Owner const& entity) {
    return make<Iteration>(&entity, A::field(entity).begin());
  }
  static Ptr<IteratorState> atKey(typename A::Owner const& entity, GenericIf const* wrapped) {
    auto const key = unwrap<typename A::Key>(wrapped, A::keyName);
    Iterator const at = [&] {
      if constexpr (A::kind == AttrKind::queue)
        return A::field(entity).findOrNext(key);
      else
        return Iterator(&A::field(entity), key);
    }();
    return make<Iteration>(&entity, at && keyOf(*at.get()) == key ? at : Iterator());
  }

  bool nonNull() const override { return bool(at_); }
  void advance() override { ++at_; }
  Ptr<GenericIf const> key() const override { return wrap(keyOf(*at_.get()), true); }
  Ptr<IteratorState> clone() const override { return make<Iteration>(entity_, at_); }
  Ptr<GenericIf> obj(bool isConst) const override {
    if constexpr (A::kind == AttrKind::collection) {
      return wrap(*at_, isConst);
    } else {
      return wrap(at_->value(), isConst);
    }
  }

private:
  static typename A::Key keyOf(typename A::Member const& member) {
    if constexpr (A::kind == AttrKind::queue) {
      return member.zor_index();
    } else {
      return member.zorKey();
    }
  }

  Ptr<Entity const> entity_;
  Iterator at_;
};

} // namespace Zor
