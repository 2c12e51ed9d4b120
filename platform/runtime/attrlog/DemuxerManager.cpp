#include "Zor/attrlog/DemuxerManager.h"

namespace Zor {

// Never destroyed: a link may outlive any other static object.
NboAttrLog::DemuxerManager& globalNboAttrLogDemuxerManager() {
  static auto* const manager = new NboAttrLog::DemuxerManager;
  return *manager;
}

std::vector<Ptr<StreamAdapter>> NboAttrLog::DemuxerManager::adaptersOf(Entity const* entity,
                                                                       EntityId const& id) const {
  std::vector<Ptr<StreamAdapter>> found;
  for (auto const* demuxer : demuxers_) {
    auto* const adapter = demuxer->reactor(id);
    if (adapter && adapter->zorNotifierEntity() == entity) found.emplace_back(adapter);
  }
  return found;
}

} // namespace Zor
