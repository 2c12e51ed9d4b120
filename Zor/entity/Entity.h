#pragma once

#include "Zor/collections/ListRaw.h"
#include "Zor/core/Exception.h"
#include "Zor/core/LossyCounter.h"
#include "Zor/core/Notifiee.h"

#include <functional>
#include <string_view>

namespace Zor {

template <class T>
class GenericIfOf;
class StreamAdapter;

/// What stands in a message for an attribute that has no name.
inline String8 unnamedAttribute(AttributeId id) {
  return format("attribute %s0x%llx", id < 0 ? "-" : "", id < 0 ? 0ull - id : 0ull + id);
}

/// The base of everything that has attributes and tells reactors of their changes.
///
/// A parent holds its children; a child's link to its parent is not counted, and is cleared when
/// the parent lets go of it, or goes.
///
/// The library takes no locks. An entity, with its tree and reactors, is used by one thread at a
/// time, readers included. One lock for the whole process covers what threads share besides that:
/// - making and destroying a link, and each call of one;
/// - each change to a tree that is mounted on a link, or whose adapter its host has taken off a
///   link that still exists;
/// - dropping what may be the last reference to an entity that a link knows: one of a mounted tree,
///   or one that such an entity refers to or has referred to while mounted, since that link hears
///   of its end;
/// - entering or removing an entry of Dir::root(), resolving a path that starts with a slash, and
///   fullName() of an entity in the root, or a generic interface of the root, since every thread
///   finds trees there.
/// Links share the process's list of links and serial of entity ids, and a mirror that receives a
/// root reads every other link. Set VFPtrInterface::enableThreadSafePointers before the second
/// thread starts if threads share any counted object (a string, a referent, a reactor) or use
/// reflection, generic interfaces, fullName() or links. With it, a thread may copy and drop Ptrs of
/// an object that another thread uses or changes, and threads may reflect on the process's type
/// objects at once: a generic interface of a type object does not watch it. A library of types
/// finishes loading before other threads use the library.
class ZOR_API Entity : public PtrInterface {
public:
  class NotifieeConst;
  class Notifiee;
  class ZorNboAttrLogSa;
  struct Attr;
  using GenericIf_ = GenericIfOf<Entity>;
  template <class Base>
  using ZorHandlers = Base;

  static constexpr std::string_view zorTypeName = "Zor::Entity";
  static constexpr int zorDepth = 1;
  static ZorType* _fwkType();

  explicit Entity(Name name) : name_(std::move(name)) {}
  ~Entity() override;

  /// Tells the reactors onZeroReferences().
  void zeroReferencesIs(bool) override;
  ZorType* fwkType() const override { return _fwkType(); }

  virtual Name name() const { return name_; }
  virtual Ptr<Entity const> parent() const { return parent_; }
  virtual Ptr<Entity> parent() { return parent_; }
  /// For the parent's own operations: it neither adds the entity to the parent nor removes it. The
  /// link is weak: once that parent is gone, this entity has none, whether it was stored or not.
  virtual void parentIs(Ptr<Entity> const& parent);
  /// The descriptor of the parent's attribute that holds this entity, if it is registered.
  virtual Ptr<ZorAttr const> parentAttr() const;
  virtual AttributeId parentAttrId() const { return parentAttrId_; }
  virtual void parentAttrIdIs(AttributeId id) { parentAttrId_ = id; }
  /// The path to this entity, such as "/psu/powerSupplySlot/1/fru". Outside Dir::root() it starts
  /// with the name of the topmost ancestor instead of a slash.
  virtual String8 fullName() const;
  virtual String8 attributeString(AttributeId id) const;
  virtual void handleParent(Ptr<Entity> const&) {}

  /// The entity's stream adapter on that output, or null.
  virtual Ptr<ZorNboAttrLogSa> zorNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) const;
  virtual bool zorHasAttrLogInterface() const { return false; }
  virtual Ptr<ZorNboAttrLogSa> zorNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out);
  /// Calls `f(context, adapter)` for each stream adapter that watches the entity: one that holds it
  /// weakly, whether its host has it switched on or off, and any other while it is switched on. One
  /// may come twice.
  using StreamAdapterVisitor = void (*)(void* context, StreamAdapter& adapter);
  void zorForEachStreamAdapter(StreamAdapterVisitor, void* context) const;
  /// Another adapter of this entity that serves the same message channel, or null.
  virtual Ptr<ZorNboAttrLogSa>
  zorNboAttrLogSaForMsgChannel(Ptr<ZorNboAttrLogSa> const& given) const;
  /// Finds or makes the entity's adapter on that output. A null output raises RangeException
  /// `null ValidPtr`. An adapter that enters the link is not announced here: where this end
  /// writes, what changes is deferred until its first turn, which announces the entity. An entity
  /// that the peer announced and has not released takes its id of the peer's again. Putting an
  /// adapter back brings back nothing that the peer sent while it was off: see zorNboAttrLogSaDel.
  virtual ValidPtr<ZorNboAttrLogSa> zorNboAttrLogSaIs(ReactorFlags flags, unsigned int number,
                                                      Ptr<NboAttrLog::Out> const& out,
                                                      PtrInterface* msgChannelEntry);
  /// Takes the entity's adapter off that output's link, and returns it, or null if it has none
  /// there; one that the host has switched off is on the link all the same. A null output raises
  /// RangeException `null ValidPtr`. If this end announced the entity, the peer is told to release
  /// it, and every reference to it is written again. Where this end writes, what changes here
  /// meanwhile goes out once the adapter is back. For an entity that the peer announced, that is
  /// all that goes out, if the same adapter comes back and heard every change meanwhile: the link
  /// keeps it for that if the host lets go of it. An adapter that the host switches off meanwhile,
  /// or moves to another link, owes the entity's whole state once it is back, like an entity that
  /// this end announced.
  ///
  /// What the host loses: what the peer sends for the entity until the adapter is back is dropped,
  /// and is not sent again. A mirror's copy then keeps the old value of each attribute that the
  /// owner changed meanwhile, until the owner changes that attribute again or a new pair of links
  /// brings the copy up to date. The adapters of the entity's descendants stay on the link, but a
  /// child that this end announced is announced anew, under a new id and with every reference to
  /// it, when the entity announces it again under its own new id: the peer's copy of the entity
  /// need not be the one that held the child, nor hold it still. If the peer announced the entity,
  /// a text of it that was partly here goes on arriving meanwhile: the adapter that is put back
  /// applies it once it is whole, and drops one that ended while it was off, so that no part of a
  /// text is ever taken for the whole.
  virtual Ptr<ZorNboAttrLogSa> zorNboAttrLogSaDel(Ptr<NboAttrLog::Out const> const& out);

  /// The id by which the peer on that output knows this entity. If it does not and `announce` is
  /// set, the entity is announced first: through its parent where an ancestor is known there, else
  /// as an orphan. Failing that the result is the null id or, with `required`,
  /// EntityIdUnavailableException. `asOrphan` leaves the ancestors out.
  EntityId entityId(Ptr<NboAttrLog::Out const> const& out, bool asOrphan, bool announce,
                    bool required);

  /// Both counters wrap. Reading them counts nothing.
  std::uint32_t modificationCount() const { return modificationCount_; }
  std::uint32_t readCount() const { return readCount_.value(); }

  // The rest is the machinery of the attribute kinds.

  void zorCountModification() { ++modificationCount_; }
  void zorCountRead() const { readCount_.increment(); }
  ListRaw<NotifieeConst> const& zorReactors() const { return reactors_; }
  /// The parent, uncounted.
  Entity const* zorParent() const { return parent_; }
  /// What the destructor of a type with children runs first. An entity that was never counted
  /// (on the stack, or a member of something else) has not been dismantled: it is now, all of it
  /// while it is still whole, and then it lets go of its reactors, so that none hears of it as a
  /// base that it is by then. Later calls from the bases' destructors do nothing.
  void zorTearDown() noexcept;

  /// The steps of a path from here to a child; empty if this entity does not hold it.
  virtual String8 zorPathTo(Entity const&) const { return {}; }
  /// The child that the first steps of a path name, or null. It takes those steps off the path.
  virtual Ptr<Entity> zorChildAt(std::string_view&) const { return nullptr; }
  /// Visits each child, member and referent. The visitor must not change the entity.
  using TargetVisitor = std::function<void(AttributeId, Entity& target, bool owned)>;
  virtual void zorForEachTarget(TargetVisitor const&) const {}
  /// Visits each referent alone, which a link does for every entity that enters it.
  using ReferentVisitor = void (*)(void* context, AttributeId, Entity const& referent);
  virtual void zorForEachReferent(ReferentVisitor, void* /*context*/) const {}

protected:
  /// What every reader does.
  template <class V>
  V const& zorRead(V const& field) const {
    zorCountRead();
    return field;
  }

private:
  void zorDisconnect() noexcept override;
  /// Takes off their links the adapters that are still on one: switched off, made zombies, or put
  /// back while the entity was taken down. No link may keep an adapter of an entity that goes.
  void zorLeaveLinks() noexcept;
  PtrInterface::NotifieeConst** zorWeakWatchers() const override { return &weakWatchers_; }
  void linkToParent() noexcept;
  void unlinkFromParent() noexcept;

  std::uint32_t modificationCount_ = 0;
  Name name_;
  mutable LossyCounter readCount_;
  AttributeId parentAttrId_ = noParentAttrId;
  Entity* parent_ = nullptr;
  // The entities whose parent this is, linked through their own fields, so that their links are
  // cut when it goes: a child that a maker built and nobody stored is known to nothing else.
  Entity* linkedChildren_ = nullptr;
  Entity* nextLinkedChild_ = nullptr;
  Entity** linkedChildLink_ = nullptr; // what points at this in the parent's list
  mutable ListRaw<NotifieeConst> reactors_;
  mutable PtrInterface::NotifieeConst* weakWatchers_ = nullptr;
};

/// The base of the reactors of every entity type. A reactor is told of changes while it has a
/// notifier and is registered: stream adapters first, then the others in the order they came.
class ZOR_API Entity::NotifieeConst : public PtrInterface::NotifieeConst {
public:
  NotifieeConst() = default;
  ~NotifieeConst() override;

  void isRegisteredNotifieeIs(bool registered) const override;
  /// A notifier of a type that this reactor cannot watch counts as none.
  void notifierIs(Ptr<PtrInterface const> const& notifier) override;
  /// Nothing calls these two: a change of parent is heard at the parent, as that of its child.
  virtual void onParent() {}
  virtual void onVersion() {}

  Ptr<Entity const> notifier() const { return zorEntity(); }

  /// Whether this reactor has the handlers that the notifier's type declares at that depth.
  bool zorHandlesDepth(int depth) const { return depth_ >= depth; }

protected:
  Entity const* zorEntity() const { return static_cast<Entity const*>(zorRawNotifier()); }
  /// The depth of the most derived type that the entity is and this reactor is for; 0 refuses it.
  virtual int zorDepthOn(Entity const&) const { return Entity::zorDepth; }

private:
  friend class ListRaw<NotifieeConst>;

  void zorDisconnect() noexcept override;
  void enterList() const;
  void leaveList() const;

  NotifieeConst* zorNext_ = nullptr;
  int depth_ = 0;
};

class ZOR_API Entity::Notifiee : public Entity::NotifieeConst {
public:
  Notifiee() { flags_ = Zor_BitSet::writeEnable; }

  Ptr<Entity> notifier() const { return const_cast<Entity*>(zorEntity()); }
};

} // namespace Zor
