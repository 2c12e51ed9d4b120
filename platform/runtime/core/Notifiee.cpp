#include "Zor/core/Notifiee.h"

#include "Zor/entity/Entity.h"

namespace Zor {

PtrInterface::NotifieeConst::~NotifieeConst() { detach(); }

void PtrInterface::NotifieeConst::hasNotificationActiveIs(bool on) {
  if (on == hasNotificationActive()) return;
  PtrInterface::hasNotificationActiveIs(on);
  if (!on) {
    flags_.flagIs(Zor_BitSet::registrationSaved, registered_);
    isRegisteredNotifieeIs(false);
  } else if (flags_.has(Zor_BitSet::registrationSaved)) {
    isRegisteredNotifieeIs(true);
  }
}

String8 PtrInterface::NotifieeConst::name() const {
  auto const* entity = dynamic_cast<Entity const*>(notifier_);
  return entity ? entity->name() : Name();
}

void PtrInterface::NotifieeConst::notifierIs(Ptr<PtrInterface const> const& notifier) {
  if (notifier == notifier_) return;
  auto const old = detach();
  attach(notifier.get());
}

void PtrInterface::NotifieeConst::isWeakReferenceIs(bool weak) {
  if (weak == weak_) return;
  weak_ = weak;
  // The old reference goes last: if it was the only one, the notifier finds us among its watchers.
  auto const* notifier = notifier_;
  auto const old = detach();
  attach(notifier);
}

void PtrInterface::NotifieeConst::attach(PtrInterface const* notifier) {
  notifier_ = notifier;
  if (!notifier) return;
  // A notifier that could not tell us of its end is held even by a weak reactor.
  weakLink_ = weak_ ? notifier->zorWeakWatchers() : nullptr;
  if (!weakLink_) return notifier->referencesInc();
  nextWeak_ = std::exchange(*weakLink_, this);
  if (nextWeak_) nextWeak_->weakLink_ = &nextWeak_;
}

Ptr<PtrInterface const> PtrInterface::NotifieeConst::detach() noexcept {
  auto const* notifier = std::exchange(notifier_, nullptr);
  if (!weakLink_) return Ptr<PtrInterface const>::adopt(notifier);
  if (nextWeak_) nextWeak_->weakLink_ = weakLink_;
  *std::exchange(weakLink_, nullptr) = std::exchange(nextWeak_, nullptr);
  return nullptr;
}

} // namespace Zor
