#pragma once

#include "Zor/attrlog/StreamAdapter.h"

#include <bit>
#include <string>
#include <vector>

namespace Zor::NboAttrLog {

/// Holds the adapters of a link by entity id. An entity has one id on a link, whether its adapter
/// is switched on or off; the entity finds that adapter among its own watchers. Every record is
/// looked up here, and a large tree does not fit the cache, so it is one open-addressed array: a
/// look-up touches no other adapter.
///
/// The peer chooses the ids of its entities. The cell of an id comes from its product with a
/// random odd key of the table's own, which the peer does not know, so no choice of ids makes them
/// crowd into a few cells: whatever ids the peer picks, a look-up reads a few cells on average, as
/// it does for the contiguous ids that this end hands out.
class ZOR_API AdapterTable {
public:
  /// Null if the id is not in use. No reference is added.
  StreamAdapter* operator[](EntityId const& id) const { return cells_[find(id)].adapter.get(); }
  /// In the order of their ids.
  std::vector<Ptr<StreamAdapter>> all() const;
  std::size_t size() const { return count_; }

  /// The id must be free, and the adapter's entity must have none on this link.
  void insert(EntityId const& id, Ptr<StreamAdapter> adapter);
  /// The id must be in use. Hands over the table's reference.
  Ptr<StreamAdapter> remove(EntityId const& id);
  /// Puts another adapter of the same entity in the place of the one under that id, and hands
  /// over the table's reference to that one.
  Ptr<StreamAdapter> replace(EntityId const& id, Ptr<StreamAdapter> adapter);

  /// What does not hold: an entity under two ids, an id out of its cell, an adapter that does not
  /// know its id or serves another entity. Empty if all is well.
  std::string audit() const;

private:
  struct Cell {
    EntityId id;
    Ptr<StreamAdapter> adapter;
    Entity const* entity = nullptr; // only compared, never followed
  };

  std::size_t wrapped(std::size_t position) const { return position & (cells_.size() - 1); }
  /// The top bits of the product with the key: two given ids share a cell for few keys, and ids
  /// that follow each other fall far apart.
  std::size_t home(EntityId const& id) const {
    return id.value() * key_ >> (64 - std::countr_zero(cells_.size()));
  }
  /// The id's cell, or the empty one where it would go.
  std::size_t find(EntityId const& id) const {
    auto position = home(id);
    while (cells_[position].adapter && cells_[position].id != id) position = wrapped(position + 1);
    return position;
  }

  void resize(std::size_t cells);
  /// Odd, random for each table, and never told to anyone.
  static std::uint64_t newKey();

  static constexpr std::size_t minCells = 64;
  // A power of two, at most half full, and at least an eighth full once it has grown.
  std::vector<Cell> cells_ = std::vector<Cell>(minCells);
  std::size_t count_ = 0;
  std::uint64_t key_ = newKey();
};

} // namespace Zor::NboAttrLog
