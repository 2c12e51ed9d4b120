#include "Zor/entity/Entity.h"

#include "Zor/attr/Notify.h"
#include "Zor/attrlog/EntityAdapter.h"
#include "Zor/types/ZorType.h"

namespace Zor {

Entity::~Entity() { Entity::zorDisconnect(); }

void Entity::zorDisconnect() noexcept {
  zorLeaveLinks();
  reactors_.deleteAll();
  while (weakWatchers_) weakWatchers_->detach();
  unlinkFromParent();
  while (linkedChildren_) linkedChildren_->Entity::parentIs(nullptr);
}

void Entity::zorTearDown() noexcept {
  // An entity that was counted has been dismantled already; the bit marks one that was not.
  if (references() == 0 || (countWord() & disposingBit)) return;
  countBitIs(disposingBit, true);
  zorDismantle();
  zorDisconnect();
}

void Entity::zeroReferencesIs(bool) {
  notifyReactors(nullptr, reactors_, zeroReferencesAttrId,
                 [](auto& reactor) { reactor.onZeroReferences(); });
  // An adapter that its host has switched off, or made a zombie, is on no list. Its link must let
  // go of the entity all the same, and tell the peer now rather than at the next unmount.
  zorLeaveLinks();
}

void Entity::zorLeaveLinks() noexcept {
  std::vector<Ptr<PtrInterface::NotifieeConst>> onALink;
  for (auto* watcher = weakWatchers_; watcher; watcher = watcher->nextWeak_) {
    if (watcher->isStreamAdapter() && static_cast<StreamAdapter*>(watcher)->streamDemuxer()) {
      onALink.emplace_back(watcher);
    }
  }
  for (auto const& adapter : onALink) {
    try {
      adapter->onZeroReferences();
    } catch (...) {
      // Leaving a link writes nothing that could fail; nobody could be told here anyway.
    }
  }
}

void Entity::parentIs(Ptr<Entity> const& parent) {
  unlinkFromParent();
  parent_ = parent.get();
  linkToParent();
  handleParent(parent);
}

void Entity::linkToParent() noexcept {
  if (!parent_) return;
  nextLinkedChild_ = parent_->linkedChildren_;
  if (nextLinkedChild_) nextLinkedChild_->linkedChildLink_ = &nextLinkedChild_;
  parent_->linkedChildren_ = this;
  linkedChildLink_ = &parent_->linkedChildren_;
}

void Entity::unlinkFromParent() noexcept {
  if (!linkedChildLink_) return;
  *linkedChildLink_ = nextLinkedChild_;
  if (nextLinkedChild_) nextLinkedChild_->linkedChildLink_ = linkedChildLink_;
  nextLinkedChild_ = nullptr;
  linkedChildLink_ = nullptr;
  parent_ = nullptr;
}

Ptr<ZorAttr const> Entity::parentAttr() const {
  return parent_ ? parent_->fwkType()->attr(parent_->attributeString(parentAttrId_)) : nullptr;
}

String8 Entity::attributeString(AttributeId id) const {
  switch (id) {
  case fwkKeyAttrId: return "fwkKey";
  case Attr::EntityName::id: return Attr::EntityName::name;
  case logInterfaceAttrId: return "zorHasAttrLogInterface";
  default: return unnamedAttribute(id);
  }
}

Entity::NotifieeConst::~NotifieeConst() { leaveList(); }

void Entity::NotifieeConst::zorDisconnect() noexcept {
  NotifieeConst::isRegisteredNotifieeIs(false);
}

void Entity::NotifieeConst::isRegisteredNotifieeIs(bool registered) const {
  if (registered == isRegisteredNotifiee()) return;
  leaveList();
  PtrInterface::NotifieeConst::isRegisteredNotifieeIs(registered);
  enterList();
}

void Entity::NotifieeConst::notifierIs(Ptr<PtrInterface const> const& notifier) {
  auto const* entity = dynamic_cast<Entity const*>(notifier.get());
  int const depth = entity ? zorDepthOn(*entity) : 0;
  if (depth == 0) entity = nullptr;
  if (entity == zorEntity()) return;

  // The old notifier may go with our reference, and must not before we have moved.
  Ptr<Entity const> const old = zorEntity();
  leaveList();
  PtrInterface::NotifieeConst::notifierIs(entity);
  depth_ = depth;
  enterList();
}

void Entity::NotifieeConst::enterList() const {
  if (!zorEntity() || !isRegisteredNotifiee()) return;
  auto* const self = const_cast<NotifieeConst*>(this);
  // Peers must be told of a change before any handler can make the next one.
  if (dynamic_cast<ZorNboAttrLogSa const*>(zorReactor().get())) {
    zorEntity()->reactors_.linkAtHead(self);
  } else {
    zorEntity()->reactors_.append(self);
  }
}

void Entity::NotifieeConst::leaveList() const {
  if (zorEntity() && isRegisteredNotifiee()) {
    zorEntity()->reactors_.unlink(const_cast<NotifieeConst*>(this));
  }
}

} // namespace Zor
