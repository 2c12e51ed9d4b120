#pragma once

#include "Zor/core/Text.h"
#include "Zor/generic/List.h"
#include "Zor/types/Registration.h"

namespace Zor {

/// The generic interface of a value, of which it keeps a copy. Self is the class derived from it,
/// if there is one.
template <class V, class Self = void>
class ValueIf : public GenericIf {
  using Concrete = std::conditional_t<std::is_void_v<Self>, ValueIf, Self>;

public:
  ValueIf(V value, bool isConst) : GenericIf(isConst, typeOf<V>(), &val_), val_(std::move(value)) {
    NotifieeConst::isRegisteredNotifieeIs(true);
  }

  static Ptr<Concrete> GenericIf_Is(V value, bool isConst) {
    return make<Concrete>(std::move(value), isConst);
  }

  /// An empty list gives the default value.
  static Ptr<GenericIf> genericIfListConstructor(Ptr<GenericIf const> const& args) {
    ArgumentReader reader(args.get());
    V const value = reader.atEnd() ? V() : V(reader.next<typename V::Rep>("value"));
    reader.finish(typeOf<V>()->name().charPtr());
    return GenericIf_Is(value, false);
  }

  void valIs(V value) { val_ = std::move(value); }

  ZorType* type() const override { return typeOf<V>(); }
  String8 strRep() const override { return valueToStrep(val_); }
  Ptr<GenericIf> clone() override { return GenericIf_Is(val_, isConst()); }
  using GenericIf::clone;

  void* voidPtrIs(Ptr<ZorType const> const& wanted) const override {
    if (wanted != typeOf<V>()) throwTypeException(type()->name().charPtr());
    return &val_;
  }

  Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                             Ptr<GenericIf> const& value) override {
    checkMayModify(op);
    if (op.id == 0 && op.op == AttributeOp::opEquals) {
      return wrap(val_ == unwrap<V>(index.get(), "zorOpArg"), isConst());
    }
    if constexpr (ScalarValue<V>) {
      if (op.id == valueAttrId || op.id == hashAttrId) {
        auto const* name = op.id == valueAttrId ? "value" : "hash";
        if (index) throwBadIndexAttrException(name);
        if (op.op != AttributeOp::opGet) throwOpNotSupportedException(name, op.op, false);
        return wrap(val_.value(), isConst());
      }
    }
    return GenericIf::attributeOp(op, index, value);
  }

private:
  mutable V val_;
};

} // namespace Zor
