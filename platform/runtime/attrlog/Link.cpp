/*
 * Passes the host's calls on to one Demuxer, which holds the ledger of roots and both directions
 * of the stream; only the capacity check and the idle test are made here.
 */
#include "Zor/attrlog/Link.h"

#include "Zor/attrlog/Demuxer.h"

namespace Zor::NboAttrLog {

Link::Link(Options options) {
  if (options.outputCapacity < minOutputCapacity) {
    throw RangeException(
        format("outputCapacity %zu is below %zu", options.outputCapacity, minOutputCapacity));
  }
  demuxer_ = make<Demuxer>(options);
}

Link::~Link() { demuxer_->close(); }

void Link::mount(Ptr<Entity> const& root) { demuxer_->mount(root); }

void Link::unmount(Ptr<Entity> const& root) { demuxer_->unmount(root); }

std::vector<Ptr<Entity>> Link::roots() const {
  std::vector<Ptr<Entity>> roots;
  for (auto const& root : demuxer_->ledger_.roots()) {
    // A root that the mirror's host has unmounted keeps its place in the ledger with a null entity
    // until its id is deleted.
    if (root.entity) roots.push_back(root.entity);
  }
  return roots;
}

std::span<std::byte const> Link::output() { return demuxer_->output(); }

void Link::outputSent(std::size_t count) { demuxer_->out_->sent(count); }

void Link::receive(std::span<std::byte const> bytes) { demuxer_->receive(bytes); }

// A closed link is never idle, even with nothing left to send or read.
bool Link::idle() const {
  return demuxer_->isOpen() && demuxer_->out_->buffered().empty() && !demuxer_->owesOutput() &&
         demuxer_->in_->unread() == 0;
}

} // namespace Zor::NboAttrLog
