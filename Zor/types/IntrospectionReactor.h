#pragma once

#include "Zor/types/ZorType.h"

namespace Zor {

/// Receives the description of each library's types as the library is loaded.
class ZOR_API IntrospectionReactor : public PtrInterface {
public:
  /// A type as it was described: its name within the open namespaces, and its attributes in order.
  struct Description {
    String8 scopedName;
    ZorType const* type;
    std::vector<Name> attributes;
  };

  static Ptr<IntrospectionReactor> global();

  /// A model library that is loaded while this is off does not describe its types. They can still
  /// be found by name, used and replicated, but their own attributes go by id only.
  bool active() const { return active_; }
  void activeIs(bool active) { active_ = active; }

  std::vector<Description> const& descriptions() const { return descriptions_; }

  void handleNameSpace(char const* name) { scopes_.emplace_back(name); }
  void handleType(Ptr<ZorType const> const& type, Ptr<ZorType const> const& base);
  /// Defines and reports an attribute that creates no entity.
  Ptr<ZorAttr> defNoninstantiatingAttr(Ptr<ZorType> const& owner, Name name,
                                       Ptr<ZorType> const& type, Ptr<ZorType> const& keyType,
                                       ZorAttr::AttrFlags const& flags,
                                       ZorAttr::ZorAttrIntrospectionFlags introspectionFlags,
                                       AttributeId id);
  void handleAttr(Ptr<ZorAttr> const& attr);
  void handleAttrContextExit() { handleScopeExit(); }
  void handleScopeExit();

private:
  bool active_ = true;
  std::vector<Name> scopes_;
  std::vector<Description> descriptions_;
};

} // namespace Zor
