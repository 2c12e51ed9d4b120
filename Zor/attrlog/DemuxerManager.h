#pragma once

#include "Zor/attrlog/Demuxer.h"

#include <unordered_map>
#include <unordered_set>

namespace Zor {
namespace NboAttrLog {

/// Knows the demultiplexer of every open link of the process.
class ZOR_API DemuxerManager {
public:
  /// Visits the demultiplexers that there were when it was made, and holds them.
  class NboDemuxerIterator {
  public:
    explicit operator bool() const { return at_ < demuxers_.size(); }
    Demuxer* operator->() const { return demuxers_[at_].get(); }
    void operator++() { ++at_; }

  private:
    friend class DemuxerManager;

    std::vector<Ptr<Demuxer>> demuxers_;
    std::size_t at_ = 0;
  };

  NboDemuxerIterator nboDemuxerIterator() const;
  /// The adapters that know an entity by that id, on any link.
  std::vector<Ptr<StreamAdapter>> adaptersOf(Entity const* entity, EntityId const& id) const;

private:
  friend class Demuxer;
  friend class Ledger;

  /// The open links on which the entity may have an adapter or be lent, in the order in which they
  /// opened: those that its adapters are on, those that lend it, and those that carry an adapter
  /// which holds its entity by a counted reference, which the entity cannot name while the
  /// adapter is switched off. What a call does for one entity costs those links, not all of them.
  std::vector<Demuxer*> linksOf(Entity const& entity) const;

  std::vector<Demuxer*> demuxers_;
  std::uint64_t opened_ = 0;
  /// The links on which each entity is lent.
  std::unordered_map<Entity const*, std::vector<Demuxer*>> lentBy_; // keys only compared
  /// The links that carry adapters which hold their entities by counted references.
  std::unordered_set<Demuxer*> holdingLinks_;
  /// The last serial that a link of this process has taken for its ids.
  std::uint64_t lastSerial_ = 0;
};

} // namespace NboAttrLog

ZOR_API NboAttrLog::DemuxerManager& globalNboAttrLogDemuxerManager();

} // namespace Zor
