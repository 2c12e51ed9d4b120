#include "Zor/attrlog/AdapterTable.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <unordered_map>

namespace Zor::NboAttrLog {

std::vector<Ptr<StreamAdapter>> AdapterTable::all() const {
  std::vector<std::pair<std::uint64_t, StreamAdapter*>> sorted;
  for (auto const& [id, adapter, entity] : cells_) {
    if (adapter) sorted.emplace_back(id.value(), adapter.get());
  }
  std::ranges::sort(sorted);
  std::vector<Ptr<StreamAdapter>> adapters;
  for (auto const& [id, adapter] : sorted) adapters.emplace_back(adapter);
  return adapters;
}

// The process draws one random number, and each table takes its own key from that and a count: a
// link costs no call of the system for its key.
std::uint64_t AdapterTable::newKey() {
  static std::uint64_t const seed = [] {
    std::random_device device;
    return std::uint64_t{device()} << 32 ^ device();
  }();
  static std::atomic<std::uint64_t> tables = 0;
  // One step of splitmix64, so that the keys of two tables share no pattern.
  auto key = seed + ++tables * 0x9e3779b97f4a7c15;
  key = (key ^ key >> 30) * 0xbf58476d1ce4e5b9;
  key = (key ^ key >> 27) * 0x94d049bb133111eb;
  return (key ^ key >> 31) | 1;
}

void AdapterTable::resize(std::size_t cells) {
  for (auto& cell : std::exchange(cells_, std::vector<Cell>(cells))) {
    if (cell.adapter) cells_[find(cell.id)] = std::move(cell);
  }
}

void AdapterTable::insert(EntityId const& id, Ptr<StreamAdapter> adapter) {
  if (2 * count_ == cells_.size()) resize(2 * cells_.size());
  Entity const* const entity = adapter->zorNotifierEntity();
  cells_[find(id)] = {id, std::move(adapter), entity};
  ++count_;
}

Ptr<StreamAdapter> AdapterTable::replace(EntityId const& id, Ptr<StreamAdapter> adapter) {
  return std::exchange(cells_[find(id)].adapter, std::move(adapter));
}

Ptr<StreamAdapter> AdapterTable::remove(EntityId const& id) {
  auto gap = find(id);
  auto removed = std::move(cells_[gap].adapter);
  // A cell that lies behind the gap, seen from its home, could no longer be found.
  for (auto at = wrapped(gap + 1); cells_[at].adapter; at = wrapped(at + 1)) {
    if (wrapped(at - home(cells_[at].id)) < wrapped(at - gap)) continue;
    cells_[gap] = std::move(cells_[at]);
    gap = at;
  }
  --count_;
  // A link that carried a large tree and let it go costs, and holds, what it carries now.
  if (cells_.size() > minCells && 8 * count_ < cells_.size()) resize(cells_.size() / 2);
  return removed;
}

} // namespace Zor::NboAttrLog

namespace Zor::NboAttrLog {

std::string AdapterTable::audit() const {
  std::string faults;
  auto const fault = [&](String8 const& text) { faults.append(text.view()).append("\n"); };
  std::size_t counted = 0;
  std::unordered_map<Entity const*, EntityId> seen;
  for (auto const& [id, adapter, entity] : cells_) {
    if (!adapter) continue;
    ++counted;
    if (cells_[find(id)].adapter != adapter)
      fault(format("id %llu is out of its place", 0ull + id.value()));
    if (adapter->entityId() != id)
      fault(format("the adapter under id %llu has id %llu", 0ull + id.value(),
                   0ull + adapter->entityId().value()));
    if (!entity) continue;
    if (auto const [other, fresh] = seen.try_emplace(entity, id); !fresh)
      fault(format("an entity has ids %llu and %llu", 0ull + other->second.value(),
                   0ull + id.value()));
    if (adapter->zorNotifierEntity() && adapter->zorNotifierEntity() != entity)
      fault(format("the adapter under id %llu serves another entity", 0ull + id.value()));
  }
  if (counted != count_) fault("the count is wrong");
  return faults;
}

} // namespace Zor::NboAttrLog
