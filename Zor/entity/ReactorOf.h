#pragma once

#include "Zor/entity/Entity.h"

namespace Zor {

/// The base of T::NotifieeConst, which adds the handlers of T's own attributes.
template <class T>
class ZOR_API ReactorOf : public T::ZorBase::NotifieeConst {
public:
  /// Null also when it watches a mere base of T, of which it hears the base's attributes.
  Ptr<T const> notifier() const {
    return this->zorHandlesDepth(T::zorDepth) ? static_cast<T const*>(this->zorEntity()) : nullptr;
  }

protected:
  int zorDepthOn(Entity const& entity) const override {
    if (dynamic_cast<T const*>(&entity)) return T::zorDepth;
    return T::zorDepth == Entity::zorDepth + 1 ? 0 : T::ZorBase::NotifieeConst::zorDepthOn(entity);
  }
};

/// The base of T::Notifiee, a reactor that may change what it watches.
template <class T>
class ZOR_API NotifieeOf : public T::NotifieeConst {
public:
  NotifieeOf() { this->flags_ = ReactorFlags::writeEnable; }

  Ptr<T> notifier() const { return const_cast<T*>(ReactorOf<T>::notifier().get()); }
};

} // namespace Zor
