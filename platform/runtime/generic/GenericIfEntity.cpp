#include "Zor/generic/GenericIfEntity.h"

#include "Zor/attr/Notify.h"
#include "Zor/core/Text.h"
#include "Zor/types/ZorAttr.h"

namespace Zor {

// An entity and each of its bases have the same address.
void* GenericIfPtrInterface::voidPtrIs(Ptr<ZorType const> const& wanted) const {
  if (!type()->isA(wanted.get())) throwTypeException(type()->name().charPtr());
  return obj();
}

void GenericIfPtrInterface::throwNoObject() const {
  throw GenericIfException("this interface of " + type()->fullName() + " has no object");
}

GenericIfEntity::~GenericIfEntity() { zorTakePending(); }

bool GenericIfEntity::zorIsTypeObject(Entity const& entity) {
  return dynamic_cast<ZorType const*>(&entity) || dynamic_cast<ZorAttr const*>(&entity);
}

String8 GenericIfEntity::attributeString(AttributeId id) const {
  return obj() ? obj()->attributeString(id) : GenericIf::attributeString(id);
}

Ptr<GenericIf> GenericIfEntity::attributeOp(AttributeOp const& op,
                                            Ptr<GenericIf const> const& index,
                                            Ptr<GenericIf> const& value) {
  if (op.id != logInterfaceAttrId) return GenericIf::attributeOp(op, index, value);
  if (!obj()) throwNoObject();
  auto const name = attributeString(op.id);
  if (index) throwBadIndexAttrException(name.charPtr());
  if (op.op != AttributeOp::opGet) throwOpNotSupportedException(name.charPtr(), op.op, false);
  return wrap(obj()->zorHasAttrLogInterface(), isConst());
}

String8 GenericIfEntity::strRep() const { return valueToStrepOfRawPtr(obj(), typeid(Entity)); }

void GenericIfEntity::activityIs(Ptr<ActivityConfig> const& activity) {
  if (activity == activity_) return;
  auto const held = zorTakePending();
  activity_ = activity;
  if (held == pendingNone) return;
  zorPendingAttributeIs(held);
  if (!activity_) handleNotification(nullptr);
}

void GenericIfEntity::zorPendingAttributeIs(AttributeId id) {
  if (id == pendingNone || id == pending_ || pending_ == pendingEverything) return;
  if (pending_ == pendingNone && activity_) activity_->pending_.push_back(this);
  pending_ = pending_ == pendingNone || id == pendingEverything ? id : pendingSeveral;
}

AttributeId GenericIfEntity::zorTakePending() {
  if (pending_ != pendingNone && activity_) {
    auto& queue = activity_->pending_;
    queue.erase(std::ranges::find(queue, this));
  }
  return std::exchange(pending_, pendingNone);
}

void GenericIfEntity::onAttribute(AttributeId id, Ptr<GenericIf const> const& key) {
  Ptr<GenericIf> const alive = this;
  notifyReactors(nullptr, reactors_, id,
                 [&](GenericReactor& reactor) { reactor.onAttribute(id, key); });
}

} // namespace Zor
