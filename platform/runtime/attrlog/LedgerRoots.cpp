// The roots of a link and the receivers made for what the peer publishes, each found by its
// entity, its id, and its type and name.

#include "Zor/attrlog/Ledger.h"

#include "Zor/attrlog/Demuxer.h"
#include "Zor/types/ZorType.h"

namespace Zor::NboAttrLog {

auto Ledger::nameKey(ZorType const* type, Name const& name) -> NameKey {
  return {type, std::string(name.view())};
}

auto Ledger::rootOf(Entity const* entity) const -> Root const* {
  auto const found = entity ? rootAt_.find(entity) : rootAt_.end();
  return found == rootAt_.end() ? nullptr : &roots_.at(found->second);
}

bool Ledger::rootNamed(ZorType const* type, Name const& name) const {
  auto const key = nameKey(type, name);
  auto const found = rootByName_.lower_bound({key, 0});
  return found != rootByName_.end() && found->first == key;
}

auto Ledger::rootsAmong(std::unordered_set<Entity const*> const& entities) const
    -> std::vector<Root> {
  std::vector<std::uint64_t> found;
  for (auto const* entity : entities) {
    if (auto const at = rootAt_.find(entity); at != rootAt_.end()) found.push_back(at->second);
  }
  std::ranges::sort(found);
  std::vector<Root> among;
  for (auto const at : found) among.push_back(roots_.at(at));
  return among;
}

// A root that is published again under another id keeps its place among the others.
void Ledger::rootIs(Root root) {
  std::uint64_t at = nextMount_;
  if (auto const same = root.entity ? rootAt_.find(root.entity.get()) : rootAt_.end();
      same != rootAt_.end()) {
    at = same->second;
    unindex(at);
  } else {
    ++nextMount_;
    if (root.entity) rootAt_.emplace(root.entity.get(), at);
  }
  rootById_.emplace(root.id, at);
  rootByName_.emplace(nameKey(root.type, root.name), at);
  rootByType_.emplace(root.type, at);
  roots_.insert_or_assign(at, std::move(root));
}

// Takes the root's id and name out of their indexes.
void Ledger::unindex(std::uint64_t at) {
  auto const& root = roots_.at(at);
  auto [first, last] = rootById_.equal_range(root.id);
  for (; first != last; ++first) {
    if (first->second == at) {
      rootById_.erase(first);
      break;
    }
  }
  rootByName_.erase({nameKey(root.type, root.name), at});
  rootByType_.erase({root.type, at});
}

bool Ledger::rootDel(EntityId const& id) {
  auto [first, last] = rootById_.equal_range(id);
  if (first == last) return false;
  std::vector<std::uint64_t> places;
  for (; first != last; ++first) places.push_back(first->second);
  for (auto const at : places) {
    unindex(at);
    auto const found = roots_.find(at);
    if (auto const* entity = found->second.entity.get()) {
      rootAt_.erase(entity);
    } else {
      // The owner has let go of a root that the mirror's host had unmounted: the copy stays as it
      // is, and the owner announces its root anew at its next mount.
      unmountedCopies_.insert(nameKey(found->second.type, found->second.name));
    }
    roots_.erase(found);
  }
  return true;
}

void Ledger::rootLeft(Entity const& entity) {
  auto const found = rootAt_.find(&entity);
  if (found != rootAt_.end()) {
    roots_.at(found->second).entity = nullptr;
    rootAt_.erase(found);
    return;
  }
  auto const* adapter = link_.reactorOf(entity);
  if (adapter && adapter->entry_.announcer_ == Announcer::peer && !entity.zorParent())
    rootIs({adapter->id_, entity.fwkType(), entity.name(), nullptr});
}

void Ledger::receiverIs(Ptr<Entity> root) {
  unmountedCopies_.erase(nameKey(root->fwkType(), root->name()));
  auto const at = nextMount_++;
  receiverAt_.emplace(root.get(), at);
  receiverByName_.emplace(nameKey(root->fwkType(), root->name()), at);
  receiverByType_.emplace(root->fwkType(), at);
  receivers_.emplace(at, std::move(root));
}

bool Ledger::receiverDel(Entity const& root) {
  auto const found = receiverAt_.find(&root);
  if (found == receiverAt_.end()) return false;
  auto const at = found->second;
  receiverByName_.erase({nameKey(root.fwkType(), root.name()), at});
  receiverByType_.erase({root.fwkType(), at});
  receivers_.erase(at);
  receiverAt_.erase(found);
  return true;
}

std::vector<Entity const*> Ledger::trees() const {
  std::vector<Entity const*> trees;
  for (auto const& root : roots()) {
    if (root.entity) trees.push_back(root.entity.get());
  }
  for (auto const& root : receivers()) trees.push_back(root.get());
  return trees;
}

} // namespace Zor::NboAttrLog
