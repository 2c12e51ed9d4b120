#include "Zor/attrlog/AdapterTable.h"

#include <algorithm>

namespace Zor::NboAttrLog {

std::vector<Ptr<StreamAdapter>> AdapterTable::all() const {
  std::vector<std::pair<std::uint64_t, StreamAdapter*>> sorted;
  for (auto const& [id, adapter] : cells_) {
    if (adapter) sorted.emplace_back(id.value(), adapter.get());
  }
  std::ranges::sort(sorted);
  std::vector<Ptr<StreamAdapter>> adapters;
  for (auto const& [id, adapter] : sorted) adapters.emplace_back(adapter);
  return adapters;
}

void AdapterTable::insert(EntityId const& id, Ptr<StreamAdapter> adapter) {
  if (2 * count_ == cells_.size()) {
    for (auto& cell : std::exchange(cells_, std::vector<Cell>(2 * cells_.size()))) {
      if (cell.adapter) cells_[find(cell.id)] = std::move(cell);
    }
  }
  cells_[find(id)] = {id, std::move(adapter)};
  ++count_;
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
  return removed;
}

} // namespace Zor::NboAttrLog
