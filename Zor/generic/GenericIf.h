#pragma once

#include "Zor/generic/GenericReactor.h"
#include "Zor/types/ZorType.h"

namespace Zor {

/// A handle through which a value or an entity is used without knowing its type at compile time.
///
/// A request that is refused raises GenericIfException, which names what is wrong, and changes
/// nothing. A const interface refuses to modify, and hands out const interfaces only. A change to
/// an entity of a read-only mirror is made all the same, and the link's next receive() or output()
/// raises ReadOnlyException.
class ZOR_API GenericIf : public PtrInterface::Notifiee {
public:
  class List;
  class List_;
  class AttributeIteratorConst;
  class IteratorState;

  /// An operation on one attribute. Each reads the arguments named below and ignores the others,
  /// whatever they hold, except that a single attribute (a value, a reference, a child or a key)
  /// refuses any index ("x takes no index here"), as does opSet of a collection of children. Where
  /// an operation reads an index, a null one is refused.
  struct AttributeOp {
    enum OpId : std::int32_t {
      /// Of a single attribute, its value: reads no argument. Of a collection or a queue, the
      /// member at the index: reads the index.
      opGet = 0,
      opCount = 1,     ///< of a collection or a queue; reads no argument
      opVersion = 2,   ///< changes with each insertion and removal; reads no argument
      opContains = 3,  ///< whether there is a member at the index; reads the index
      opEquals = 0x64, ///< on attribute 0 of a value, with the other operand as the index
      /// Of a value or a reference: reads the value. Of a child, or a member of a collection of
      /// children: reads the value, a List_ of constructor arguments, the key among them. Of a
      /// member of a collection of values or of a queue: reads the index and the value.
      opSet = 0x80,
      /// Returns what it removed. Of a child: reads no argument. Of a member or an element: reads
      /// the index.
      opDel = 0x81,
      opEnq = 0x82, ///< of a queue, appends the value: reads the value, and ignores the index
      /// Of a queue, removes the head, whatever the index says, and returns it. Reads no argument:
      /// to remove another element, use opDel with its index.
      opDeq = 0x83,
    };

    AttributeId id;
    OpId op;

    bool modifies() const { return op >= opSet; }
  };

  bool isConst() const { return isConst_; }

  ZorType* fwkType() const override { return type(); }
  virtual ZorType* type() const = 0;
  /// The address of the value, or of the entity, if it is of that type or derived from it.
  virtual void* voidPtrIs(Ptr<ZorType const> const& type) const = 0;
  virtual String8 attributeString(AttributeId id) const;
  /// Raises GenericIfException for a name that the type does not have.
  virtual AttributeId attributeId(String8 name) const;
  /// The index and the value may be null where the operation takes none. So may the result.
  virtual Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                                     Ptr<GenericIf> const& value);
  virtual String8 strRep() const = 0;
  virtual void zorDoZombieReactors(bool zombie) { zorMarkedForDeletionIs(zombie); }

  /// An iterator at the first member of a collection or a queue. Either raises GenericIfException
  /// for an attribute that is neither, and the second for a null key or one of another type.
  virtual AttributeIteratorConst attributeIteratorConst(AttributeId id) const;
  /// An iterator at the member with that key; at the end if there is none.
  virtual AttributeIteratorConst attributeIteratorKeyConst(AttributeId id,
                                                           Ptr<GenericIf const> const& key) const;
  /// The member that the iterator stands on, and its key. Null at the end.
  virtual Ptr<GenericIf> attributeIterator_iterObj(AttributeIteratorConst const& at);
  virtual Ptr<GenericIf const> attributeIterator_iterObj(AttributeIteratorConst const& at) const;
  virtual Ptr<GenericIf const> attributeIterator_iterKey(AttributeIteratorConst const& at) const;
  /// Steps the iterator in place, unless it is at the end. Returns null.
  virtual Ptr<IteratorState> attributeIterator_iterInc(AttributeIteratorConst const& at) const;
  virtual Ptr<IteratorState> attributeIterator_iterClone(AttributeIteratorConst const& at) const;
  virtual bool attributeIterator_nonNull(AttributeIteratorConst const& at) const;
  /// Lets go of the iterator's position now, and leaves it at the end. Returns null.
  virtual Ptr<IteratorState> attributeIterator_iterDel(AttributeIteratorConst const& at) const;

  /// Another interface on the same entity, or on a copy of the value. It has no reactors.
  virtual Ptr<GenericIf> clone() = 0;
  Ptr<GenericIf const> clone() const { return const_cast<GenericIf*>(this)->clone(); }

  [[noreturn]] static void throwConstException(char const* text);
  [[noreturn]] static void throwBadIndexAttrException(char const* attribute);
  [[noreturn]] static void throwTypeException(char const* name);
  [[noreturn]] static void throwOpNotSupportedException(char const* attribute, AttributeOp::OpId op,
                                                        bool);
  [[noreturn]] static void throwUnknownArgException(char const* name);

  /// The value, if this is the interface of a V; else null. It costs no virtual call.
  template <class V>
  V* zorValue() const {
    return valueType_ == typeOf<V>() ? static_cast<V*>(value_) : nullptr;
  }

protected:
  explicit GenericIf(bool isConst, ZorType const* valueType = nullptr, void* value = nullptr)
      : isConst_(isConst), valueType_(valueType), value_(value) {}

  void checkMayModify(AttributeOp const& op) const {
    if (op.modifies() && isConst_) throwConstException("attempting to modify a const instance");
  }
  [[noreturn]] void throwNotIterable(AttributeId id) const;

private:
  bool const isConst_;
  ZorType const* const valueType_;
  void* const value_;
};

/// The position of an attribute iterator.
class ZOR_API GenericIf::IteratorState : public PtrInterface {
public:
  virtual bool nonNull() const = 0;
  virtual void advance() = 0;
  virtual Ptr<GenericIf const> key() const = 0;
  virtual Ptr<GenericIf> obj(bool isConst) const = 0;
  virtual Ptr<IteratorState> clone() const = 0;
};

/// Walks a collection or a queue, which may change meanwhile. It keeps the interface that made it,
/// the entity and the current member alive. A copy steps by itself.
class ZOR_API GenericIf::AttributeIteratorConst {
public:
  AttributeIteratorConst(Ptr<GenericIf const> owner, AttributeId id, Ptr<IteratorState> state)
      : owner_(std::move(owner)), id_(id), state_(std::move(state)) {}
  AttributeIteratorConst(AttributeIteratorConst const& other)
      : owner_(other.owner_), id_(other.id_), state_(owner_->attributeIterator_iterClone(other)) {}
  AttributeIteratorConst& operator=(AttributeIteratorConst const& other) {
    state_ = other.owner_->attributeIterator_iterClone(other);
    owner_ = other.owner_;
    id_ = other.id_;
    return *this;
  }

  AttributeId attributeId() const { return id_; }
  explicit operator bool() const { return owner_->attributeIterator_nonNull(*this); }
  Ptr<GenericIf const> key() const { return owner_->attributeIterator_iterKey(*this); }
  Ptr<GenericIf> obj() const {
    return const_cast<GenericIf&>(*owner_).attributeIterator_iterObj(*this);
  }
  AttributeIteratorConst& operator++() {
    owner_->attributeIterator_iterInc(*this);
    return *this;
  }

private:
  friend class GenericIf;

  Ptr<GenericIf const> owner_;
  AttributeId id_;
  mutable Ptr<IteratorState> state_;
};

/// The generic interface of a value, or of the entity behind a Ptr; null for a null Ptr.
template <class V>
Ptr<GenericIf> wrap(V const& value, bool isConst = false) {
  if constexpr (isPtr<V>) {
    return ZorType::genericIf(value.get(), isConst);
  } else {
    return typeOf<V>()->genericIf(static_cast<void const*>(&value), isConst);
  }
}

/// What a generic interface holds, which must be a V. A missing one is refused under `name`, except
/// that it is a null Ptr.
template <class V>
[[gnu::always_inline]] inline V unwrap(GenericIf const* wrapped, char const* name = "value") {
  if constexpr (isPtr<V>) {
    return wrapped ? static_cast<typename V::element_type*>(wrapped->voidPtrIs(typeOf<V>()))
                   : nullptr;
  } else {
    if (!wrapped) GenericIf::throwTypeException(name);
    if (auto const* value = wrapped->zorValue<V>()) return *value;
    return *static_cast<V const*>(wrapped->voidPtrIs(typeOf<V>()));
  }
}

} // namespace Zor
