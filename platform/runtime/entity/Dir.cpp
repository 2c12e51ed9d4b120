#include "Zor/entity/Dir.h"

namespace Zor {

Ptr<Dir> Dir::root() {
  static Dir* const root = [] {
    auto const dir = make<Dir>("");
    dir->referencesLeak();
    return dir.get();
  }();
  return root;
}

Dir::~Dir() {
  for (auto const& entry : entries_) entry->entity()->parentIs(nullptr);
}

Ptr<Dir::Entry> Dir::entryIs(Ptr<Entity> const& entity) {
  auto const name = ValidPtr(entity)->name();
  if (auto* entry = entries_[name]) {
    if (entry->entity() == entity) return entry;
    throw NameInUseException(entry->entity()->fullName() + " exists already");
  }
  if (entity->parent() || entity == root()) {
    throw RangeException(entity->fullName() + " has a place already");
  }
  for (Ptr<Entity> above = this; above; above = above->parent()) {
    if (above == entity) throw RangeException(entity->fullName() + " cannot contain itself");
  }

  auto entry = make<Entry>(entity);
  entries_.newMember(entry.get());
  entity->parentAttrIdIs(entryAttrId);
  entity->parentIs(this);
  zorCountModification();
  return entry;
}

Ptr<Entity> Dir::entryDel(Name const& name) {
  auto* entry = entries_[name];
  if (!entry) return nullptr;
  auto entity = entry->entity();
  entries_.deleteMember(entry);
  entity->parentIs(nullptr);
  zorCountModification();
  return entity;
}

String8 Dir::zorPathTo(Entity const& child) const {
  auto const* entry = entries_[child.name()];
  return entry && entry->entity() == &child ? pathStep(child.name()) : String8();
}

Ptr<Entity> Dir::zorChildAt(std::string_view& path) const {
  auto const* entry = entries_[takePathStep(path)];
  return entry ? entry->entity() : nullptr;
}

} // namespace Zor
