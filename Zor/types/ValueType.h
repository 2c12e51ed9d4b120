#pragma once

#include "Zor/generic/ValueIf.h"

namespace Zor {

/// The type object of a value type V, whose generic interface is If.
template <class V, class If = ValueIf<V>>
class ValueType : public ZorType {
public:
  explicit ValueType(std::string_view fullName = V::zorTypeName) : ZorType(fullName, nullptr) {}

  Ptr<GenericIf> genericIf(void const* value, bool isConst) const override {
    return If::GenericIf_Is(value ? *static_cast<V const*>(value) : V(), isConst);
  }
  Ptr<GenericIf> genericIf(GenericIf const* args, bool isConst) const override {
    if constexpr (ScalarValue<V>) return If::genericIfListConstructor(args);
    return ZorType::genericIf(args, isConst);
  }
  Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const override {
    return If::GenericIf_Is(strepToValue<V>(text), isConst);
  }
};

} // namespace Zor
