#pragma once

#include "Zor/attrlog/Demuxer.h"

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

  std::vector<Demuxer*> demuxers_;
  /// The last serial that a link of this process has taken for its ids.
  std::uint64_t lastSerial_ = 0;
};

} // namespace NboAttrLog

ZOR_API NboAttrLog::DemuxerManager& globalNboAttrLogDemuxerManager();

} // namespace Zor
