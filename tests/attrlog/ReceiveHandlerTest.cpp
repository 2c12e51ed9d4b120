// What the hosts' handlers, run inside receive(), and the hosts between two calls, may do to the
// adapters of a link while records are on their way.

#include "tests/attrlog/Mirrored.h"

namespace test {
namespace {

using Slots = Ptr<ps::SlotDir>;

/// Takes an entity's adapter off a link and puts a new one back.
void putBack(Link& link, Zor::Entity* entity) {
  auto const& out = link.demuxer().out();
  entity->zorNboAttrLogSaDel(out);
  entity->zorNboAttrLogSaIs(link.demuxer().adapterFlags(), 1, out, nullptr);
}

/// Moves what the owner has now to the mirror, in one call.
void deliverOnce(Connection& links) {
  auto const bytes = links.owner.output();
  Bytes const taken(bytes.begin(), bytes.end());
  links.owner.outputSent(taken.size());
  links.mirror.receive(taken);
}

/// The length of the last element of the queue, or 0.
std::size_t lastSize(Slots const& dir) {
  std::size_t size = 0;
  for (auto const& element : dir->supportedPowerSupplies()) size = element->value().size();
  return size;
}

struct Pair {
  explicit Pair(bool mirrorWrites) : links(mirrorWrites) {
    links.mount(dir, copy);
    links.settle();
  }

  void expectEqual() {
    EXPECT_EQ(difference(dump(dir), dump(copy)), "");
    EXPECT_TRUE(links.owner.idle() && links.mirror.idle());
  }

  Slots const dir = populatedSlotDir(2);
  Slots const copy = ps::slotDirFactory("psu");
  Listener listener;
  Connection links;
};

// A long element arrives whole at both ends though the root's adapter is put back between pieces.
// Disabled while the link does not do this yet; it fails without a mend.
TEST(ReceiveHandler, DISABLED_APutBackAdapterLetsALongElementArriveWhole) {
  struct Case {
    std::size_t size;
    /// Of a text that goes out just before the element, so that less of the element fits.
    std::size_t before;
  };
  for (auto const [size, before] : {Case{400'000, 0}, {100'000, 90'000}}) {
    for (bool const mirrorWrites : {false, true}) {
      for (bool const inHandler : {false, true}) {
        SCOPED_TRACE(testing::Message() << size << " bytes" << (mirrorWrites ? ", writes" : "")
                                        << (inHandler ? ", in a handler" : ", between calls"));
        Pair pair(mirrorWrites);
        auto const fan = Mirrored::fan(pair.dir, 1);
        if (before > 0) Mirrored::fru(pair.dir, 2)->descriptionIs(textOfSize(before, 3));
        pair.dir->supportedPowerSuppliesEnq(textOfSize(size, 7));
        // Deferred while the element is on its way, it goes out between two of its pieces.
        fan->managedIs(!fan->managed());
        if (inHandler) {
          pair.listener.watch(Mirrored::fan(pair.copy, 1));
          pair.listener.once("managed", [&] { putBack(pair.links.mirror, pair.copy.get()); });
        } else {
          deliverOnce(pair.links);
          putBack(pair.links.mirror, pair.copy.get());
        }
        EXPECT_NO_THROW(pair.links.settle());
        EXPECT_EQ(lastSize(pair.dir), size);
        EXPECT_EQ(lastSize(pair.copy), size);
        pair.expectEqual();
      }
    }
  }
}

// The owner puts a slot's adapter back while the mirror's removal of the slot's child is on its
// way. Addressed to the slot's old id, the removal is lost, as Entity.h says of what the peer sends
// while an adapter is off; the owner announces the child again, under a new id, and the mirror
// makes it anew in the place that it had cleared, where the id it kept for its removed copy would
// not do.
TEST(ReceiveHandler, AnOwnerThatPutsASlotBackWhileTheMirrorRemovesItsChildAnnouncesTheChildAnew) {
  for (bool const inHandler : {false, true}) {
    SCOPED_TRACE(inHandler ? "in a handler" : "just before");
    Pair pair(true);
    auto const slot = Mirrored::slot(pair.dir, 1);
    ASSERT_TRUE(slot->alternateDeviceBase());
    // The handler runs for the change that comes just before the removal.
    Mirrored::slot(pair.copy, 1)->minPowerIs(Units::Watts(450));
    Mirrored::slot(pair.copy, 1)->alternateDeviceBaseDel();
    if (inHandler) {
      pair.listener.watch(slot);
      pair.listener.once("minPower", [&] { putBack(pair.links.owner, slot.get()); });
    } else {
      putBack(pair.links.owner, slot.get());
    }
    EXPECT_NO_THROW(pair.links.settle());
    auto const child = slot->alternateDeviceBase();
    ASSERT_TRUE(child);
    pair.expectEqual();
    // Both ends mean the copy in the mirror's tree by the child's id.
    auto const id = Zor::EntityId::of(idOn(pair.links.owner, child));
    EXPECT_EQ(pair.links.mirror.demuxer().referent(id),
              Mirrored::slot(pair.copy, 1)->alternateDeviceBase().get());
  }
}

// Putting back the adapter of a copy that is being taken down is no change by the host.
TEST(ReceiveHandler, APutBackAdapterOnACopyBeingTakenDownIsNoChangeOfTheHosts) {
  Pair pair(false);
  // Held by nothing but the link, as a reactor that is a weak reference sees it.
  auto* const copy = Mirrored::slot(pair.copy, 1).get();
  bool ran = false;
  pair.listener.watch(Mirrored::slot(pair.copy, 1));
  pair.listener.once("deviceBase", [&] {
    putBack(pair.links.mirror, copy);
    ran = true;
  });
  pair.dir->powerSupplySlotDel(SlotId(1));
  EXPECT_NO_THROW(pair.links.settle());
  EXPECT_TRUE(ran);
  pair.expectEqual();
}

} // namespace
} // namespace test
