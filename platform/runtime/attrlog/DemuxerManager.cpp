/*
 * Finds the links that concern an entity, for checks that look beyond one link. The links come
 * from the entity's adapters, `lentBy_` and `holdingLinks_`, and only open ones are kept. Looking
 * up adapters by id narrows that list, or walks a copy of `demuxers_` when there is no entity.
 */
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
  auto const look = [&](Demuxer& demuxer) {
    auto* const adapter = demuxer.reactor(id);
    // The same id may name different entities on different links, so the id alone is no match.
    if (adapter && adapter->zorNotifierEntity() == entity) found.emplace_back(adapter);
  };
  // An adapter without an entity is known to no entity's list.
  if (!entity) {
    for (auto demuxer = nboDemuxerIterator(); demuxer; ++demuxer) look(*demuxer.operator->());
    return found;
  }
  auto const links = linksOf(*entity);
  for (Ptr<Demuxer> const demuxer : links) look(*demuxer);
  return found;
}

auto NboAttrLog::DemuxerManager::linksOf(Entity const& entity) const -> std::vector<Demuxer*> {
  std::vector<Demuxer*> links;
  entity.zorForEachStreamAdapter(
      [](void* found, StreamAdapter& adapter) {
        if (auto* const demuxer = adapter.streamDemuxer())
          static_cast<std::vector<Demuxer*>*>(found)->push_back(demuxer);
      },
      &links);
  // A link whose adapter is off the entity is missed by the walk above.
  if (auto const lent = lentBy_.find(&entity); lent != lentBy_.end())
    links.insert(links.end(), lent->second.begin(), lent->second.end());
  links.insert(links.end(), holdingLinks_.begin(), holdingLinks_.end());
  std::erase_if(links, [](Demuxer const* demuxer) { return !demuxer->isOpen(); });
  // A link found through two sources is listed twice. Sorting puts its copies side by side, as
  // `unique` needs: B, A, B becomes A, B, B, then A, B.
  std::ranges::sort(links, {}, [](Demuxer const* demuxer) { return demuxer->opened_; });
  links.erase(std::unique(links.begin(), links.end()), links.end());
  return links;
}

} // namespace Zor
