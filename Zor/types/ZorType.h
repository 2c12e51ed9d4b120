#pragma once

#include "Zor/collections/LinkQueue.h"
#include "Zor/types/ZorAttr.h"

namespace Zor {

/// The one object that stands for a type at run time. It lives as long as the process, so a plain
/// pointer to it is always good. What a type cannot do raises GenericIfException.
class ZOR_API ZorType : public Entity {
public:
  using ZorTypeFlags = std::uint64_t;
  static constexpr ZorTypeFlags valueTypeFlag = 1;
  static constexpr ZorTypeFlags entityFlag = ZorTypeFlags{1} << 59;
  static constexpr ZorTypeFlags genericIfSupportFlag = ZorTypeFlags{1} << 61;

  struct ZorAttributeQ : QueueEntry<ZorAttributeQ, Ptr<ZorAttr>> {
    using QueueEntry::QueueEntry;
  };
  using AttributeQueue = LinkQueue<ZorAttributeQ, unsigned int, Ptr<ZorAttr>>;

  /// The type that has been entered under a full name such as "Zor::Dir", or null.
  static ZorType const* typeNode(Name const& fullName);
  /// Raises NameInUseException if another type has that name.
  static void typeNodeIs(ZorType const* type, Name const& fullName);
  /// The generic interface of an entity; null for null.
  static Ptr<GenericIf> genericIf(PtrInterface* object, bool isConst);

  /// name() is the last part of the full name.
  ZorType(std::string_view fullName, ZorType* base);

  String8 fullName() const override { return fullName_; }
  ZorType* baseType() const { return zorRead(base_); }
  /// Whether this is that type or derived from it.
  bool isA(ZorType const* other) const { return this == other || (base_ && base_->isA(other)); }

  // Making instances

  /// A new entity without a parent, of a type that is built from a name alone.
  virtual Ptr<Entity> newEntity(Name const& name, Dir*) const;
  /// A new entity without a parent, from the constructor arguments that the input stands at.
  virtual Ptr<Entity> newEntity(Ptr<NboAttrLog::In> const& in, ReactorFlags, unsigned int,
                                PtrInterface*) const;
  /// Announces a child through its parent's adapter on that output. Raises InternalException unless
  /// the parent is of this type, holds the child in that attribute and is mounted there.
  virtual void childAttrLogIs(Ptr<ZorAttr const> const& attr, Ptr<PtrInterface> const& child,
                              Ptr<NboAttrLog::Out> const& out) const;
  /// Wraps a copy of a value of this type; null gives the default value.
  virtual Ptr<GenericIf> genericIf(void const* value, bool isConst) const;
  /// Builds an instance from a GenericIf::List_ of constructor arguments. It is never const.
  virtual Ptr<GenericIf> genericIf(GenericIf const* args, bool isConst) const;
  /// Wraps the value, or the entity, that a text form stands for. A bad one raises RangeException.
  virtual Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const;
  Ptr<GenericIf> genericIf(char const* text, bool isConst) const;
  /// Wraps an entity as this type. Null, or one of another type, gives an interface over no object.
  virtual Ptr<GenericIf> genericIf_(PtrInterface* object, bool isConst) const;

  /// The type of the children that the attribute with that id holds; null if it holds none.
  virtual ZorType const* zorChildType(AttributeId) const { return nullptr; }
  /// Whether an entity of this type has state that goes to the attribute log. One without is no
  /// more than its constructor arguments.
  virtual bool zorHasLoggedState() const { return false; }
  /// Whether two entities of this type were built with the same identifying arguments.
  virtual bool zorSameKey(Entity const&, Entity const&) const { return false; }
  /// Whether the name is among those arguments, so that two entities of the same key have the same
  /// name and a search for one may look at those of that name alone.
  virtual bool zorKeyHasName() const { return false; }
  /// A new stream adapter for an entity of this type, which is on no link yet.
  virtual Ptr<ZorNboAttrLogSa> zorNewAdapter(ReactorFlags flags, Entity& entity,
                                             unsigned int number, Ptr<NboAttrLog::Out> const& out,
                                             PtrInterface* msgChannelEntry) const;

  // What registration fills in

  ZorTypeFlags typeFlags() const { return flags_; }
  bool isEntity() const { return flags_ & entityFlag; }
  bool hasGenericIfSupport() const { return flags_ & genericIfSupportFlag; }
  std::size_t size() const { return size_; }
  ZorAttr* attrNode() const { return zorRead(attrNode_).get(); }
  /// The registered attribute of that name, or null.
  Ptr<ZorAttr const> attr(Name const& name) const { return attrNode()->attr(name); }
  /// The inherited attributes, then the type's own.
  AttributeQueue const& attributeQ() const { return attributeQ_; }
  /// The attribute that is the value of a value type.
  ZorAttr* valAttr() const { return valAttr_.get(); }
  std::vector<Name> const& constructorArgNameQ() const { return constructorArgNames_; }
  std::vector<Name> const& constructorArgTypeQ() const { return constructorArgTypes_; }
  /// In the order in which their objects were made. A library that describes its types while
  /// introspection is active makes them in the order of their full names; otherwise each is made
  /// as the library asks for it.
  std::vector<ZorType*> const& derivedTypeQ() const { return derivedTypes_; }

  /// Runs after each change of the flags.
  virtual void typeFlagsDoEmbeddedWriteConstraints() { zorCountModification(); }
  void typeFlagsIs(ZorTypeFlags flags);
  void isEntityIs(bool on) { flagIs(entityFlag, on); }
  void hasGenericIfSupportIs(bool on) { flagIs(genericIfSupportFlag, on); }
  void sizeIs(std::size_t size) { size_ = size; }
  /// An earlier attribute of the same name leaves the queue.
  void attributeQEnq(Ptr<ZorAttr> const& attr);
  void valAttrIs(ZorAttr* attr) { valAttr_ = attr; }
  void constructorArgNameQEnq(Name name) { constructorArgNames_.push_back(std::move(name)); }
  void constructorArgTypeQEnq(Name type) { constructorArgTypes_.push_back(std::move(type)); }
  void derivedTypeQEnq(Ptr<ZorType> const& type) { derivedTypes_.push_back(type.get()); }

private:
  void flagIs(ZorTypeFlags flag, bool on) { typeFlagsIs(on ? flags_ | flag : flags_ & ~flag); }
  [[noreturn]] void cannot(char const* what) const;

  String8 fullName_;
  ZorType* base_;
  ZorTypeFlags flags_ = 0;
  std::size_t size_ = 0;
  Ptr<ZorAttr> attrNode_;
  Ptr<ZorAttr> valAttr_;
  AttributeQueue attributeQ_;
  std::vector<Name> constructorArgNames_;
  std::vector<Name> constructorArgTypes_;
  std::vector<ZorType*> derivedTypes_;
};

/// The type objects of bool, unsigned char, unsigned short, unsigned int, double and String8.
template <class V>
class ZOR_API Builtin {
public:
  static ZorType* _fwkType() { return instance_ ? instance_ : find(); }

private:
  [[gnu::cold]] static ZorType* find();

  static ZorType* instance_;
};

extern template class Builtin<bool>;
extern template class Builtin<unsigned char>;
extern template class Builtin<unsigned short>;
extern template class Builtin<unsigned int>;
extern template class Builtin<double>;
extern template class Builtin<String8>;

/// The type object of a value; for a Ptr, that of the entity.
template <class V>
ZorType* typeOf() {
  if constexpr (isPtr<V>) {
    return V::element_type::_fwkType();
  } else if constexpr (std::is_enum_v<V>) {
    return zorEnumInfo(V{}).type();
  } else if constexpr (requires { V::_fwkType(); }) {
    return V::_fwkType();
  } else {
    return Builtin<V>::_fwkType();
  }
}

} // namespace Zor
