// What the hosts' handlers, run inside receive(), and the hosts between two calls, may do to the
// adapters of a link while records are on their way.

#include "tests/attrlog/Mirrored.h"

#include <set>

namespace test {
namespace {

using Slots = Ptr<ps::SlotDir>;

/// Takes an entity's adapter off a link and puts a new one back.
void putBack(Link& link, Zor::Entity* entity) {
  auto const& out = link.demuxer().out();
  entity->zorNboAttrLogSaDel(out);
  entity->zorNboAttrLogSaIs(link.demuxer().adapterFlags(), 1, out, nullptr);
}

/// Moves what the owner has now to the mirror, or its first `limit` bytes, in one call.
void deliverOnce(Connection& links, std::size_t limit = SIZE_MAX) {
  auto const bytes = links.owner.output();
  Bytes const taken(bytes.begin(), bytes.begin() + std::min(limit, bytes.size()));
  links.owner.outputSent(taken.size());
  links.mirror.receive(taken);
}

/// A text longer than a piece: the last element of the root's queue, or the description of slot
/// 1's fru. A queue's element is written in the flow-out's turns, so that other records come
/// between its pieces; a description goes out whole, and arrives in pieces only where the bytes are
/// cut.
struct LongText {
  bool description;

  Ptr<Zor::Entity> holder(Slots const& dir) const {
    if (description) return Mirrored::fru(dir, 1);
    return dir;
  }
  void write(Slots const& dir, std::size_t size) const {
    if (description) return Mirrored::fru(dir, 1)->descriptionIs(textOfSize(size, 7));
    dir->supportedPowerSuppliesEnq(textOfSize(size, 7));
  }
  /// How much of the owner's output one delivery takes: all of it, or a third of the description.
  std::size_t cut() const { return description ? 100'000 : SIZE_MAX; }
  /// 0 for an empty queue.
  std::size_t length(Slots const& dir) const {
    if (description) return Mirrored::fru(dir, 1)->description().size();
    std::size_t size = 0;
    for (auto const& element : dir->supportedPowerSupplies()) size = element->value().size();
    return size;
  }
};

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

// A long text arrives whole at both ends though the adapter of its entity is put back between two
// of its pieces, by a handler inside receive() or by the host between two calls.
TEST(ReceiveHandler, APutBackAdapterLetsALongTextArriveWhole) {
  struct Case {
    LongText text;
    std::size_t size;
    /// Of a text that goes out just before, so that less of this one fits.
    std::size_t before;
    /// Whether a handler can run between two of its pieces.
    bool interleaved;
  };
  for (auto const [text, size, before, interleaved] : {Case{{false}, 400'000, 0, true},
                                                       {{false}, 100'000, 90'000, true},
                                                       {{true}, 300'000, 0, false}}) {
    for (bool const mirrorWrites : {false, true}) {
      for (bool const inHandler : {false, true}) {
        if (inHandler && !interleaved) continue;
        SCOPED_TRACE(testing::Message()
                     << size << " bytes" << (text.description ? " of description" : "")
                     << (mirrorWrites ? ", writes" : "")
                     << (inHandler ? ", in a handler" : ", between calls"));
        Pair pair(mirrorWrites);
        auto const fan = Mirrored::fan(pair.dir, 1);
        if (before > 0) Mirrored::fru(pair.dir, 2)->descriptionIs(textOfSize(before, 3));
        text.write(pair.dir, size);
        // Deferred while an element is on its way, it goes out between two of its pieces.
        fan->managedIs(!fan->managed());
        auto const holder = text.holder(pair.copy);
        if (inHandler) {
          pair.listener.watch(Mirrored::fan(pair.copy, 1));
          pair.listener.once("managed", [&] { putBack(pair.links.mirror, holder.get()); });
        } else {
          deliverOnce(pair.links, text.cut());
          putBack(pair.links.mirror, holder.get());
        }
        EXPECT_NO_THROW(pair.links.settle());
        EXPECT_EQ(text.length(pair.dir), size);
        EXPECT_EQ(text.length(pair.copy), size);
        pair.expectEqual();
      }
    }
  }
}

// The pieces that arrive while the host has the adapter off go to the text that is partly there,
// so the adapter that is put back gets the rest as the rest. A text that ends meanwhile is dropped,
// and eats nothing that comes later.
TEST(ReceiveHandler, ATextGoesOnArrivingWhileItsAdapterIsOff) {
  struct Case {
    LongText text;
    std::size_t size;
    std::size_t before;
    bool endsWhileOff;
  };
  for (auto const [text, size, before, endsWhileOff] : {Case{{false}, 400'000, 0, false},
                                                        {{false}, 100'000, 90'000, true},
                                                        {{true}, 300'000, 0, false}}) {
    for (bool const mirrorWrites : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << size << " bytes" << (text.description ? " of description" : "")
                   << (mirrorWrites ? ", writes" : ""));
      Pair pair(mirrorWrites);
      if (before > 0) Mirrored::fru(pair.dir, 2)->descriptionIs(textOfSize(before, 3));
      text.write(pair.dir, size);
      std::set<std::size_t> written;
      for (auto const& element : pair.dir->supportedPowerSupplies())
        written.insert(element->value().size());

      auto const& out = pair.links.mirror.demuxer().out();
      auto const holder = text.holder(pair.copy);
      deliverOnce(pair.links, text.cut());
      holder->zorNboAttrLogSaDel(out);
      deliverOnce(pair.links, text.cut());
      holder->zorNboAttrLogSaIs(pair.links.mirror.demuxer().adapterFlags(), 1, out, nullptr);
      EXPECT_NO_THROW(pair.links.settle());
      if (!endsWhileOff) {
        EXPECT_EQ(text.length(pair.copy), size);
        pair.expectEqual();
      }
      // Never a part of a text, at either end.
      for (auto const& dir : {pair.dir, pair.copy}) {
        for (auto const& element : dir->supportedPowerSupplies())
          EXPECT_TRUE(written.contains(element->value().size())) << element->value().size();
      }

      text.write(pair.dir, 50'000);
      EXPECT_NO_THROW(pair.links.settle());
      EXPECT_EQ(text.length(pair.copy), 50'000u);
      EXPECT_TRUE(pair.links.owner.idle() && pair.links.mirror.idle());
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
