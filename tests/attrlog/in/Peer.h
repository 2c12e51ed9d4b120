#pragma once

// A peer that is written by hand, and a link for it to talk to.

#include "tests/attrlog/Listener.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"
#include "tests/support/PeerRecords.h"
#include "tests/support/Trees.h"

#include <gmock/gmock.h>

namespace test::peer {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;
using testing::UnorderedElementsAre;

inline void feed(Link& link, Records const& records) {
  for (auto const& record : records) link.receive(record.bytes());
}

/// A queue's indices and texts, as "1=a 2=b".
std::string contents(auto const& queue) {
  std::string text;
  for (auto const& element : queue) {
    if (!text.empty()) text += ' ';
    text.append(std::to_string(element->zor_index())).append("=").append(element->value().view());
  }
  return text;
}

/// Ids that the library would not give out itself, with both words in use.
enum : Id { dirId = 0x700000001, slotId = dirId + 2, fruId = dirId + 4, fanId = dirId + 6 };
constexpr Id freeId(unsigned int number = 0) { return 0x900000001 + 2 * number; }

/// A mirror that has been sent slot 1 with a supply, which has fan 1. It may write, so that an echo
/// would show in its output.
struct Mirror {
  explicit Mirror(bool mirrorWrites = true) : link(options(Link::Role::mirror, mirrorWrites)) {
    link.mount(dir);
    receive({orphan("Inventory::PowerSupply::SlotDir", str("psu"), dirId),
             child(dirId, 0x102, u32(1), slotId), child(slotId, 0x109, u32(1), fruId),
             child(fruId, 0x209, u8(1), fanId)});
    slot = dir->powerSupplySlot(SlotId(1));
    fru = slot->fru();
    fan = fru->fan(ps::FanId(1));
    listener.watchTree(dir);
  }

  void receive(Records const& records) { feed(link, records); }
  Records sent() { return decode(drain(link)); }
  Zor::NboAttrLog::Demuxer& demuxer() const { return link.demuxer(); }
  Ptr<Zor::Entity::ZorNboAttrLogSa> adapter(Id id) const {
    return Zor::dynamicCast<Zor::Entity::ZorNboAttrLogSa>(
        Ptr<Zor::StreamAdapter>(demuxer().reactor(Zor::EntityId::of(id))));
  }
  bool hasFlowIn(Id id) const { return bool(demuxer().flowIn(Zor::EntityId::of(id))); }

  /// Hands a record to its adapter on an input of its own, and returns how much is left unread.
  std::size_t reannounce(Record const& record) {
    auto const in = Zor::make<Zor::NboAttrLog::In>();
    in->append(record.payload);
    adapter(record.entity)->handleAttrDeserialization(record.attr, 0, record.payload.size(), in);
    return in->unread();
  }

  Ptr<ps::SlotDir> const dir = ps::slotDirFactory("psu");
  Ptr<ps::Slot> slot;
  Ptr<ps::PowerSupplyFru> fru;
  Ptr<ps::Fan> fan;
  Listener listener;
  Link link;
};

/// Whatever else a test checks, the mirror has sent nothing that the test has not taken.
struct MirrorFixture : testing::Test, Mirror {
  void TearDown() override { EXPECT_THAT(sent(), IsEmpty()); }
};

} // namespace test::peer
