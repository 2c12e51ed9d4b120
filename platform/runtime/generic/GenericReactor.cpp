#include "Zor/generic/GenericReactor.h"

#include "Zor/generic/GenericIfEntity.h"

namespace Zor {

void GenericReactor::notifierIs(Ptr<PtrInterface const> const& notifier) {
  auto const accepted = dynamicCast<GenericIfEntity const>(notifier);
  if (accepted.get() == zorRawNotifier()) return;
  auto const old = this->notifier();
  leaveList();
  NotifieeConst::notifierIs(accepted);
  enterList();
}

void GenericReactor::isRegisteredNotifieeIs(bool registered) const {
  if (registered == isRegisteredNotifiee()) return;
  leaveList();
  NotifieeConst::isRegisteredNotifieeIs(registered);
  enterList();
}

GenericIfEntity* GenericReactor::list() const {
  auto const* watched = static_cast<GenericIfEntity const*>(zorRawNotifier());
  return isRegisteredNotifiee() ? const_cast<GenericIfEntity*>(watched) : nullptr;
}

void GenericReactor::enterList() const {
  if (auto* owner = list()) owner->reactors_.append(const_cast<GenericReactor*>(this));
}

void GenericReactor::leaveList() const {
  if (auto* owner = list()) owner->reactors_.unlink(const_cast<GenericReactor*>(this));
}

void ActivityConfig::deliver() {
  Ptr<ActivityConfig> const alive = this;
  for (auto left = pending_.size(); left > 0 && !pending_.empty(); --left) {
    pending_.front()->handleNotification(this);
  }
}

} // namespace Zor
