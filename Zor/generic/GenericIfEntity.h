#pragma once

#include "Zor/collections/ListRaw.h"
#include "Zor/generic/GenericIf.h"

namespace Zor {

/// The generic interface of a counted object, which it holds. One over no object refuses every
/// operation on an attribute.
class ZOR_API GenericIfPtrInterface : public GenericIf {
public:
  /// Null over no object. No reference is added.
  virtual PtrInterface* obj() const = 0;

  void* voidPtrIs(Ptr<ZorType const> const& type) const override;
  Ptr<GenericIf> clone() override { return type()->genericIf_(obj(), isConst()); }
  using GenericIf::clone;

  /// A new interface on the same object, seen as the base of its type.
  Ptr<GenericIf> baseGenericIf() { return type()->baseType()->genericIf_(obj(), isConst()); }
  Ptr<GenericIf const> baseGenericIf() const {
    return const_cast<GenericIfPtrInterface*>(this)->baseGenericIf();
  }

protected:
  using GenericIf::GenericIf;

  [[noreturn]] void throwNoObject() const;
};

/// The generic interface of an entity. It reports the entity's changes to its generic reactors.
class ZOR_API GenericIfEntity : public GenericIfPtrInterface {
public:
  /// What the pending attribute word can hold besides the id of the one attribute that changed.
  enum Pending : AttributeId {
    pendingNone = 0,
    pendingSeveral = -1,   ///< replay every single attribute, and each collection that is marked
    pendingEverything = -2 ///< replay the unmarked collections as well
  };

  ~GenericIfEntity() override;

  Entity* obj() const override = 0;
  String8 attributeString(AttributeId id) const override;
  Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                             Ptr<GenericIf> const& value) override;
  String8 strRep() const override;

  /// With an activity, changes are held back until its deliver(). With null, the default, they are
  /// delivered at once, starting with what is still held.
  void activityIs(Ptr<ActivityConfig> const& activity);
  /// Delivers what this interface has held back.
  virtual void handleNotification(ActivityConfig* config) = 0;

  AttributeId zorPendingAttribute() const { return pending_; }
  /// Adds to what is held back.
  void zorPendingAttributeIs(AttributeId id);

protected:
  using GenericIfPtrInterface::GenericIfPtrInterface;

  /// Whether a change needs no delivery now. If it is held back, `mark` counts it, up to 2.
  bool zorOnAttribute(AttributeId id, unsigned char* mark) {
    if (!activity_) return reactors_.count() == 0;
    if (mark && *mark < 2) ++*mark;
    zorPendingAttributeIs(id);
    return true;
  }
  /// Returns the pending attribute word and clears it.
  AttributeId zorTakePending();
  /// Whether the entity is a type object or one of their attributes, which every thread shares and
  /// which do not change once their library has loaded. An interface on one does not watch it.
  static bool zorIsTypeObject(Entity const& entity);

  /// Tells the generic reactors.
  virtual void onAttribute(AttributeId id) { onAttribute(id, nullptr); }
  void onAttribute(AttributeId id, Ptr<GenericIf const> const& key);

private:
  friend class GenericReactor;

  AttributeId pending_ = pendingNone; // while it is set we are in the activity's queue
  Ptr<ActivityConfig> activity_;
  ListRaw<GenericReactor> reactors_;
};

} // namespace Zor
