#pragma once

#include "Zor/collections/HashMap.h"
#include "Zor/entity/EntityOf.h"

namespace Zor {

/// Holds entities by name, and gives them a place in a path. A link carries a directory's name,
/// but not its entries.
class ZOR_API Dir : public EntityOf<Dir> {
public:
  using Attr = NamedOnly;
  static constexpr std::string_view zorTypeName = "Zor::Dir";
  static ZorType* _fwkType();

  /// The parent attribute id of an entity in a directory.
  static constexpr AttributeId entryAttrId = 0x102;

  class Entry : public PtrInterface, public HashMember {
  public:
    /// A peer has reported the entity as synchronised.
    static constexpr unsigned int synchronised = 3;

    explicit Entry(Ptr<Entity> entity) : entity_(std::move(entity)) {}

    Ptr<Entity> const& entity() const { return entity_; }
    Name zorKey() const { return entity_->name(); }
    unsigned int state() const { return state_; }
    virtual void stateIs(unsigned int state) { state_ = state; }

  private:
    Ptr<Entity> const entity_;
    unsigned int state_ = 0;
  };

  /// Where paths that start with a slash begin. It lives as long as the process.
  static Ptr<Dir> root();

  explicit Dir(Name name) : EntityOf(std::move(name)) {}
  ~Dir() override;

  HashMap<Entry, Name> const& entry() const { return entries_; }
  Ptr<Entry> entry(Name const& name) const { return zorRead(entries_)[name]; }
  /// Enters an entity under its name and becomes its parent. Raises NameInUseException if another
  /// has that name, and RangeException if it has a parent already or is above this directory.
  Ptr<Entry> entryIs(Ptr<Entity> const& entity);
  /// Returns the entity removed, or null.
  Ptr<Entity> entryDel(Name const& name);

  String8 zorPathTo(Entity const& child) const override;
  Ptr<Entity> zorChildAt(std::string_view& path) const override;

private:
  HashMap<Entry, Name> entries_;
};

} // namespace Zor
