#pragma once

#include "Zor/collections/HashMap.h"
#include "Zor/entity/Entity.h"

#include <vector>

namespace Zor {

/// Describes one attribute of a type. A type's attribute node is one too, and has the others as its
/// children.
class ZOR_API ZorAttr : public Entity, public HashMember {
public:
  using AttrFlags = std::uint64_t;
  using ZorAttrIntrospectionFlags = std::uint32_t;

  // Tools rely on these words as a whole: each stands for one kind of attribute.
  static constexpr AttrFlags attrFlagsKey = 0x4000040000220109;
  static constexpr AttrFlags attrFlagsKeyHash = 0x4000040000220001;
  static constexpr AttrFlags attrFlagsLogInterface = 0x0000040000022001;
  static constexpr AttrFlags attrFlagsFwkKey = 0x0000040000200001;
  static constexpr AttrFlags attrFlagsValue = 0x0100040000220143;
  static constexpr AttrFlags attrFlagsReference = 0x0100040008220143;
  static constexpr AttrFlags attrFlagsValueCollection = 0x0100040001a20143;
  static constexpr AttrFlags attrFlagsValueQueue = 0x0100040005a20143;
  static constexpr AttrFlags attrFlagsChild = 0x1100040008220143;
  static constexpr AttrFlags attrFlagsChildCollection = 0x1100040009a20143;

  static constexpr ZorAttrIntrospectionFlags introspectionFlagsNone = 0;
  static constexpr ZorAttrIntrospectionFlags introspectionFlagsModelAttr = 2;
  static constexpr ZorAttrIntrospectionFlags introspectionFlagsLogInterface = 8;
  static constexpr ZorAttrIntrospectionFlags introspectionFlagsCollection = 0x22;

  ZorAttr(Name name, ZorType* type, AttrFlags flags, AttributeId id);

  AttributeId attributeId() const { return description_.id; }
  /// The type of the value, the referent or the child. Type objects live for ever.
  ZorType* type() const { return description_.type; }
  /// Null unless the attribute is a collection or a queue.
  ZorType* keyType() const { return description_.keyType; }
  Name keyName() const { return description_.keyName; }
  /// The owner's attribute that has the key's name, if there is one.
  ZorAttr* keyAttr() const { return description_.keyAttr.get(); }
  AttrFlags attrFlags() const { return description_.flags; }
  ZorAttrIntrospectionFlags introspectionFlags() const { return description_.introspectionFlags; }
  std::uint32_t collectionOption() const { return description_.collectionOption; }
  /// The constructor arguments of a child or member, and the names of their types.
  std::vector<Name> const& ctorArgNameQ() const { return description_.ctorArgNames; }
  std::vector<Name> const& ctorArgTypeQ() const { return description_.ctorArgTypes; }

  /// The child of that name, or null.
  Ptr<ZorAttr const> attr(Name const& name) const;
  Ptr<ZorAttr> attr(Name const& name);
  /// Defines a child in the place of any of that name.
  Ptr<ZorAttr> attrIs(Name name, Ptr<ZorType> const& type, ZorAttr* keyAttr, ZorAttr*,
                      AttrFlags const& flags, AttributeId id);
  Ptr<ZorAttr> attrDel(Name const& name);

  /// Defines the same attribute on the attribute node of a derived type.
  Ptr<ZorAttr> copyFor(Ptr<ZorType> const& owner) const;
  void keyTypeIs(ZorType* type) { description_.keyType = type; }
  void introspectionFlagsIs(ZorAttrIntrospectionFlags f) { description_.introspectionFlags = f; }
  void collectionOptionIs(std::uint32_t option) { description_.collectionOption = option; }
  void keyNameIs(Name name) { description_.keyName = std::move(name); }
  void ctorArgTypeQEnq(Name type) { description_.ctorArgTypes.push_back(std::move(type)); }
  void ctorArgNameQEnq(Name name) { description_.ctorArgNames.push_back(std::move(name)); }

  Name zorKey() const { return name(); }

private:
  struct Description {
    AttributeId id = 0;
    AttrFlags flags = 0;
    ZorType* type = nullptr;
    ZorType* keyType = nullptr;
    Ptr<ZorAttr> keyAttr;
    Name keyName;
    ZorAttrIntrospectionFlags introspectionFlags = introspectionFlagsNone;
    std::uint32_t collectionOption = 0;
    std::vector<Name> ctorArgNames;
    std::vector<Name> ctorArgTypes;
  };

  Description description_;
  HashMap<ZorAttr, Name> attrs_;
};

} // namespace Zor
