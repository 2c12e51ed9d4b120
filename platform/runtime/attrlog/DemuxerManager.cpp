#include "Zor/attrlog/DemuxerManager.h"

namespace Zor {

// Never destroyed: a link may outlive any other static object.
NboAttrLog::DemuxerManager& globalNboAttrLogDemuxerManager() {
  static auto* const manager = new NboAttrLog::DemuxerManager;
  return *manager;
}

auto NboAttrLog::DemuxerManager::nboDemuxerIterator() const -> NboDemuxerIterator {
  NboDemuxerIterator iterator;
  iterator.demuxers_.assign(demuxers_.begin(), demuxers_.end());
  return iterator;
}

std::vector<Ptr<StreamAdapter>> NboAttrLog::DemuxerManager::adaptersOf(Entity const* entity,
                                                                       EntityId const& id) const {
  std::vector<Ptr<StreamAdapter>> found;
  for (auto demuxer = nboDemuxerIterator(); demuxer; ++demuxer) {
    auto* const adapter = demuxer->reactor(id);
    if (adapter && adapter->zorNotifierEntity() == entity) found.emplace_back(adapter);
  }
  return found;
}

} // namespace Zor
