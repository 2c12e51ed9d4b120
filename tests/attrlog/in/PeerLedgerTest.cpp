// What a link knows of each id on it, as a peer's records test it: who announced an entity, where
// it stands, and which ids this link gave out itself.

#include "tests/attrlog/Mirrored.h"
#include "tests/attrlog/in/Peer.h"

namespace test::peer {
namespace {

using testing::_;

constexpr char const* slotDirType = "Inventory::PowerSupply::SlotDir";

Record mountRecord(Id root, bool mounted = true) { return {root, 0x8d, u8(mounted)}; }
Record report(Id holder, int attr, Id referent) {
  return {holder, 0x8e, u32(attr) + eid(referent)};
}
/// A device under a slot, the record wrapped as a peer with a newer model would send it.
Record device(Id slot, Id id, bool wrapped) {
  auto const args = str("dev") + u8(1);
  if (!wrapped) return child(slot, 0x103, args, id);
  return {slot, 0x90, u16(8) + u16(0) + u32(0x103) + u32(0) + args + eid(id)};
}

/// Whether the call raises that error, with that text in it. Unlike a matcher, which calls again to
/// explain a mismatch, it makes the call once: a second call would meet what the first left.
template <class Error>
testing::AssertionResult raises(std::function<void()> const& call, std::string_view part = "") {
  try {
    call();
  } catch (Error const& error) {
    if (std::string_view(error.what()).find(part) != std::string_view::npos)
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "raised " << error.what();
  } catch (std::exception const& error) {
    return testing::AssertionFailure() << "raised another kind of error: " << error.what();
  }
  return testing::AssertionFailure() << "raised nothing";
}

/// The fixture's mirror, which follows `psu` and has stopped following the root `aux`, under
/// which the owner announced slot 3 before.
struct Unfollowing : Mirror {
  explicit Unfollowing(bool mirrorWrites = false) : Mirror(mirrorWrites) {
    link.mount(aux);
    receive({mountRecord(dirId), orphan(slotDirType, str("aux"), auxId), mountRecord(auxId),
             child(auxId, 0x102, u32(3), auxSlotId)});
    link.unmount(aux);
  }

  static constexpr Id auxId = freeId(20), auxSlotId = freeId(21);
  Ptr<ps::SlotDir> const aux = ps::slotDirFactory("aux");
};

// A second owner's root closes its link on arrival wherever the ids tell it from the first
// owner's: every pair but the same odd id, which only one owner gives out. The first link goes on.
TEST(PeerLedger, ASecondOwnersRootClosesItsLinkWhereverTheIdsTellItApart) {
  struct Ids {
    Id first, second;
  };
  for (auto const ids : {Ids{4, 4}, {4, 5}, {5, 4}, {5, 9}}) {
    Id const first = ids.first, second = ids.second;
    SCOPED_TRACE(testing::Message() << "ids " << first << " and " << second);
    auto const copy = ps::slotDirFactory("psu");
    Link one(options(Link::Role::mirror)), two(options(Link::Role::mirror));
    one.mount(copy);
    two.mount(copy);
    feed(one, {orphan(slotDirType, str("psu"), first),
               mountRecord(first),
               child(first, 0x102, u32(1), first + 16),
               {first + 16, 0x108, f64(100)}});
    ASSERT_TRUE(copy->powerSupplySlot(SlotId(1)));
    auto const before = dump(copy);

    EXPECT_TRUE(raises<Zor::NameInUseException>(
        [&] {
          feed(two, {orphan(slotDirType, str("psu"), second),
                     mountRecord(second),
                     child(second, 0x102, u32(1), second + 16),
                     {second + 16, 0x108, f64(667)},
                     child(second, 0x102, u32(7), second + 32)});
        },
        "psu"));
    EXPECT_EQ(difference(before, dump(copy)), "");
    EXPECT_NO_THROW(feed(one, {{first + 16, 0x108, f64(150)}}));
    EXPECT_NO_THROW(one.output());
    EXPECT_EQ(copy->powerSupplySlot(SlotId(1))->minPower().value(), 150);
  }
}

// Two links that name a root by the same odd id, which only one owner process gives out, claim one
// owner, under whose ids an odd id names one entity. A child that the first link has under another
// id, or an id that names another entity there, shows a second owner: that link closes before
// anything of it is applied, and the first goes on. What nothing shows is taken for that owner's,
// on the other link as well: it blames no host, and neither link writes it to its owner.
TEST(PeerLedger, ALinkThatSharesTheRootsOddIdIsHeldToThatOwnersIds) {
  Id const root = 5, firstSlot = root + 16;
  struct Case {
    char const* name;
    unsigned int slot;
    Id id;
    bool shows;
  };
  for (bool const mirrorWrites : {false, true}) {
    for (auto const& [name, slot, id, shows] :
         {Case{"slot 1 under another id", 1, root + 64, true},
          Case{"slot 7 under slot 1's id", 7, firstSlot, true},
          Case{"slot 1 under its id", 1, firstSlot, false},
          Case{"a new slot 7", 7, root + 64, false}}) {
      SCOPED_TRACE(testing::Message() << name << (mirrorWrites ? ", both ends write" : ""));
      auto const copy = ps::slotDirFactory("psu");
      Link one(options(Link::Role::mirror, mirrorWrites));
      Link two(options(Link::Role::mirror, mirrorWrites));
      one.mount(copy);
      two.mount(copy);
      feed(one, {orphan(slotDirType, str("psu"), root),
                 mountRecord(root),
                 child(root, 0x102, u32(1), firstSlot),
                 {firstSlot, 0x108, f64(100)}});
      auto const before = dump(copy);
      Records const second{orphan(slotDirType, str("psu"), root),
                           mountRecord(root),
                           child(root, 0x102, u32(slot), id),
                           {id, 0x108, f64(667)}};
      if (shows) {
        EXPECT_TRUE(raises<Zor::NameInUseException>([&] { feed(two, second); }, "psu"));
        EXPECT_EQ(difference(before, dump(copy)), "");
      } else {
        EXPECT_NO_THROW(feed(two, second));
        EXPECT_EQ(copy->powerSupplySlot(SlotId(slot))->minPower().value(), 667);
      }
      EXPECT_NO_THROW(feed(one, {{firstSlot, 0x108, f64(150)}}));
      Bytes written;
      EXPECT_NO_THROW(written = drain(one));
      EXPECT_THAT(decode(written), IsEmpty());
      EXPECT_EQ(copy->powerSupplySlot(SlotId(1))->minPower().value(), 150);
      if (!shows) {
        EXPECT_THAT(decode(drain(two)), IsEmpty());
      }
    }
  }
}

// A child that the mirror made and announced on one link is in that owner's tree: under the same
// odd root id, a second link that names it by another id closes before anything of it is applied,
// and the first link writes nothing of it to its owner.
TEST(PeerLedger, AChildThatTheMirrorAnnouncedOnOneLinkIsThatOwnersToo) {
  auto const copy = ps::slotDirFactory("psu");
  Link one(options(Link::Role::mirror, true)), two(options(Link::Role::mirror, true));
  one.mount(copy);
  two.mount(copy);
  feed(one, {orphan(slotDirType, str("psu"), 5), mountRecord(5)});
  copy->powerSupplySlotIs(SlotId(2));
  ASSERT_THAT(decode(drain(one)), testing::Not(IsEmpty()));
  auto const before = dump(copy);

  EXPECT_TRUE(raises<Zor::NameInUseException>(
      [&] {
        feed(two, {orphan(slotDirType, str("psu"), 5),
                   mountRecord(5),
                   child(5, 0x102, u32(2), 69),
                   {69, 0x108, f64(667)}});
      },
      "psu/powerSupplySlot/2 mirrors another link's owner"));
  EXPECT_EQ(difference(before, dump(copy)), "");
  EXPECT_THAT(decode(drain(one)), IsEmpty());
}

// The same root announced again under another id and mounted closes the link: no second root.
TEST(PeerLedger, ARootAnnouncedAgainUnderAnotherIdClosesTheLink) {
  Mirror mirror(false);
  mirror.receive({mountRecord(dirId)});
  ASSERT_THAT(mirror.link.roots(), ElementsAre(mirror.dir));
  EXPECT_TRUE(raises<Zor::NameInUseException>([&] {
    mirror.receive({orphan(slotDirType, str("psu"), freeId()), mountRecord(freeId())});
  }));
  EXPECT_THAT(mirror.link.roots(), testing::Each(mirror.dir));
}

// A child announced, wrapped or not, under an unfollowed root can be a followed root's referent.
TEST(PeerLedger, AWrappedChildUnderAnUnfollowedRootCanBeAReferent) {
  for (bool const wrapped : {false, true}) {
    for (bool const followed : {true, false}) {
      SCOPED_TRACE(testing::Message() << (wrapped ? "wrapped" : "plain") << " under a "
                                      << (followed ? "followed" : "unfollowed") << " slot");
      Unfollowing mirror;
      Id const deviceId = freeId(30);
      EXPECT_NO_THROW(
          mirror.receive({device(followed ? slotId : Unfollowing::auxSlotId, deviceId, wrapped),
                          {fruId, 0x20a, u64(deviceId)}}));
      auto const referent = mirror.fru->deviceBase();
      ASSERT_TRUE(referent);
      EXPECT_EQ(referent->deviceId(), Hardware::SmbusDeviceId(1));
      if (followed) {
        EXPECT_EQ(referent, mirror.slot->deviceBase());
      }
    }
  }
}

// A report naming an id that another link of the process gave out closes the link, at either end.
TEST(PeerLedger, AReportNamingAnIdOfAnotherLinkClosesTheLink) {
  for (bool const toMirror : {false, true}) {
    SCOPED_TRACE(toMirror ? "to the mirror" : "to the owner");
    auto const dir = populatedSlotDir(1);
    auto const copy = ps::slotDirFactory("psu");
    auto const other = populatedSlotDir(1, "other");
    auto const otherCopy = ps::slotDirFactory("other");
    Connection here(true), there(true);
    here.mount(dir, copy);
    there.mount(other, otherCopy);
    here.settle();
    there.settle();
    auto const made = Zor::make<Inventory::Gpo>("made by the other mirror");
    Mirrored::slot(otherCopy, 1)->presentIs(made);
    there.settle();
    auto const foreign = toMirror ? idOn(there.mirror, made)
                                  : idOn(there.owner, Mirrored::slot(other, 1)->powerOk());
    ASSERT_NE(foreign, 0u);

    auto const before = dump(dir) + dump(copy);
    auto& victim = toMirror ? here.mirror : here.owner;
    auto const bytes = report(idOn(here.owner, Mirrored::slot(dir, 1)), 0x107, foreign).bytes();
    EXPECT_TRUE(raises<Zor::AttrLogEntityException>([&] { victim.receive(bytes); }));
    Bytes answer;
    EXPECT_TRUE(raises<Zor::Exception>([&] { answer = drain(victim); }))
        << testing::PrintToString(decode(answer));
    EXPECT_EQ(difference(before, dump(dir) + dump(copy)), "");
  }
}

// After this end's host has rewritten a reference, what the peer wrote there refuses no report.
TEST(PeerLedger, TheNoteOfWhatThePeerWroteEndsWhenTheHostWritesTheReference) {
  for (bool const dies : {false, true}) {
    SCOPED_TRACE(dies ? "the referent dies" : "the referent stays");
    Mirror mirror;
    auto line = Zor::make<Inventory::Gpo>("made by the mirror");
    mirror.slot->powerOkIs(line);
    mirror.sent();
    Id const lineId = idOn(mirror.link, line);
    mirror.receive({{slotId, 0x107, u64(lineId)}});
    ASSERT_EQ(mirror.slot->powerOk(), line);

    auto const adapter = mirror.adapter(slotId);
    adapter->hasNotificationActiveIs(false);
    mirror.slot->powerOkIs(nullptr);
    adapter->hasNotificationActiveIs(true);
    Id reported = lineId;
    if (dies) {
      auto const* const address = line.get();
      line = nullptr;
      std::vector<Ptr<Inventory::Gpo>> tried;
      for (int attempt = 0; attempt < 64 && line.get() != address; ++attempt) {
        tried.push_back(line = Zor::make<Inventory::Gpo>("made by the mirror"));
      }
      if (line.get() != address) GTEST_SKIP() << "no entity took the address of the one that died";
      mirror.slot->presentIs(line);
      // The adapter switched on owes its whole state, which defers the write until its turn.
      mirror.sent();
      reported = idOn(mirror.link, line);
      ASSERT_NE(reported, 0u);
    }
    mirror.sent();
    EXPECT_NO_THROW(mirror.receive({report(slotId, 0x107, reported)}));
    EXPECT_NO_THROW(mirror.sent());
  }
}

// A report that this end owes the peer about a reference of an entity that the peer announced
// outlasts the host's taking the entity's adapter off and putting it back: the peer is still asked,
// and the holder does not write its older value over the peer's instead.
TEST(PeerLedger, AReportOwedForAHolderThatIsPutBackIsStillSent) {
  for (bool const keep : {true, false}) {
    SCOPED_TRACE(keep ? "the adapter kept" : "the adapter let go");
    Mirror mirror;
    auto const unknown = freeId(5);
    mirror.receive({{fruId, 0x20a, u64(unknown)}});
    auto const& out = mirror.demuxer().out();
    auto kept = mirror.fru->zorNboAttrLogSaDel(out);
    if (!keep) kept = nullptr;
    mirror.fru->zorNboAttrLogSaIs(mirror.demuxer().adapterFlags(), 1, out, nullptr);
    EXPECT_THAT(mirror.sent(), ElementsAre(report(fruId, 0x20a, unknown)));
  }
}

// A report that reaches this end while the holder's adapter is off the link is answered once the
// adapter is back: the holder writes the reference again.
TEST(PeerLedger, AReportForAHolderOffTheLinkIsAnsweredOnceItIsBack) {
  Mirror mirror;
  auto const line = Zor::make<Inventory::Gpo>("made by the mirror");
  mirror.slot->powerOkIs(line);
  mirror.sent();
  Id const lineId = idOn(mirror.link, line);
  auto const& out = mirror.demuxer().out();
  auto const kept = mirror.slot->zorNboAttrLogSaDel(out);
  mirror.receive({report(slotId, 0x107, lineId)});
  mirror.slot->zorNboAttrLogSaIs(mirror.demuxer().adapterFlags(), 1, out, nullptr);
  EXPECT_THAT(mirror.sent(), testing::Contains(Record{slotId, 0x107, u64(lineId)}));
}

// An id that is lent or unfollowed is still the peer's name for the entity that this end keeps: an
// announcement that gives it to another entity closes the link before anything changes, at either
// end, as one that reuses an id on the link does.
TEST(PeerLedger, AnAnnouncementThatReusesAKeptIdClosesTheLink) {
  auto const announcements = [](Id parent, Id id) {
    return std::vector<std::pair<char const*, Record>>{
        {"an orphan", orphan(slotDirType, str("other"), id)},
        {"a child", device(parent, id, false)},
    };
  };
  auto const refused = [](Link& link, auto const& trees, Record const& record, Id id) {
    auto const before = dump(trees);
    EXPECT_TRUE(raises<Zor::AttrLogEntityException>([&] { link.receive(record.bytes()); },
                                                    "entity id " + std::to_string(id) +
                                                        " is not free to be announced"));
    EXPECT_EQ(difference(before, dump(trees)), "");
    EXPECT_EQ(link.demuxer().ledger().audit(), "");
  };
  for (bool const writes : {false, true}) {
    SCOPED_TRACE(writes ? "a mirror that writes" : "a read-only mirror");
    for (auto const& [what, record] : announcements(slotId, fruId)) {
      SCOPED_TRACE(testing::Message() << what << " under the id of a supply that is lent");
      Mirror mirror(writes);
      auto const kept = mirror.fru->zorNboAttrLogSaDel(mirror.demuxer().out());
      refused(mirror.link, mirror.dir, record, fruId);
    }
    for (auto const& [what, record] : announcements(slotId, Unfollowing::auxSlotId)) {
      SCOPED_TRACE(testing::Message() << what << " under the id of an unfollowed slot");
      Unfollowing mirror(writes);
      refused(mirror.link, mirror.dir, record, Unfollowing::auxSlotId);
    }
  }
  // The owner lends what the mirror announced, once its host takes the adapter off.
  for (auto const& [what, ignored] : announcements(0, 0)) {
    SCOPED_TRACE(testing::Message() << what << " from the mirror under the id of a lent device");
    auto const dir = populatedSlotDir(2);
    auto const copy = ps::slotDirFactory("psu");
    Connection here(true);
    here.mount(dir, copy);
    here.settle();
    Mirrored::slot(copy, 1)->deviceBaseIs("made by the mirror", Hardware::SmbusDeviceId(9));
    here.settle();
    auto const device = Mirrored::slot(dir, 1)->deviceBase();
    Id const lentId = idOn(here.owner, device);
    ASSERT_NE(lentId, 0u);
    auto const kept = device->zorNboAttrLogSaDel(here.owner.demuxer().out());
    for (auto const& [which, record] :
         announcements(idOn(here.owner, Mirrored::slot(dir, 2)), lentId)) {
      if (std::string_view(which) == what) refused(here.owner, dir, record, lentId);
    }
  }
}

// A report about a holder whose adapter this end's host has taken off the link meets every check
// that one about a holder on the link meets: the peer still names the holder by its id.
TEST(PeerLedger, AReportAboutAHolderOffTheLinkIsCheckedAsOneOnIt) {
  // An id that another mirror link of the process gave out.
  auto const other = populatedSlotDir(1, "other");
  auto const otherCopy = ps::slotDirFactory("other");
  Connection there(true);
  there.mount(other, otherCopy);
  there.settle();
  auto const made = Zor::make<Inventory::Gpo>("made by the other mirror");
  Mirrored::slot(otherCopy, 1)->presentIs(made);
  there.settle();
  Id const foreign = idOn(there.mirror, made);
  ASSERT_NE(foreign, 0u);

  constexpr int deviceBase = 0x20a, capacity = 0x203;
  struct Case {
    char const* what;
    bool mirrorWrites;
    int attr;
    std::optional<Id> referent; // none for an id that the mirror gave out, which the owner lost
    char const* error;          // null where the report is sound
  };
  constexpr char const* notWritten = "cannot have written";
  constexpr char const* notLost = "cannot have lost";
  Case const cases[] = {
      {"a sound report", true, deviceBase, std::nullopt, nullptr},
      {"an attribute that is no reference", true, capacity, std::nullopt, notWritten},
      {"id 0", true, deviceBase, 0, notLost},
      {"an id of the mirror's that it never gave out", true, deviceBase, freeId(1), notLost},
      {"an id of another link's", true, deviceBase, foreign, notLost},
      {"an id above every one that the owner announced", true, deviceBase, freeId(8), notLost},
      {"an id that the owner still uses", true, deviceBase, dirId, notLost},
      {"a read-only link", false, deviceBase, freeId(1), notWritten},
  };
  for (auto const& c : cases) {
    for (bool const off : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (off ? ", the holder off the link" : ""));
      Mirror mirror(c.mirrorWrites);
      Id referent = c.referent.value_or(0);
      if (!c.referent) {
        auto const line = Zor::make<Inventory::Gpo>("made by the mirror");
        mirror.slot->powerOkIs(line);
        mirror.sent();
        referent = idOn(mirror.link, line);
      }
      auto const& out = mirror.demuxer().out();
      Ptr<Zor::StreamAdapter> kept;
      if (off) kept = mirror.fru->zorNboAttrLogSaDel(out);
      auto const bytes = report(fruId, c.attr, referent).bytes();
      if (!c.error) {
        EXPECT_NO_THROW(mirror.link.receive(bytes));
        EXPECT_EQ(mirror.demuxer().ledger().audit(), "");
      } else {
        EXPECT_TRUE(raises<Zor::Exception>([&] { mirror.link.receive(bytes); }, c.error));
        EXPECT_TRUE(raises<Zor::Exception>([&] { drain(mirror.link); }, c.error));
      }
    }
  }
}

// Each of these closes the link, as the wire format's list of what closes a link says.
TEST(PeerLedger, WhatTheListOfWhatClosesALinkNamesClosesIt) {
  {
    SCOPED_TRACE("a read-only owner, a child under an unknown parent");
    auto const dir = populatedSlotDir(1);
    Link owner(options(Link::Role::owner));
    owner.mount(dir);
    drain(owner);
    auto const before = dump(dir);
    auto const bytes = child(freeId(), 0x102, u32(9), freeId(1)).bytes();
    EXPECT_TRUE(raises<Zor::InternalException>([&] { owner.receive(bytes); },
                                               "write-update from readonly"));
    EXPECT_EQ(difference(before, dump(dir)), "");
  }
  {
    SCOPED_TRACE("a child under an unfollowed parent, with another entity's id");
    Unfollowing mirror;
    EXPECT_TRUE(raises<Zor::AttrLogEntityException>(
        [&] { mirror.receive({device(Unfollowing::auxSlotId, fanId, false)}); },
        "not free to be announced"));
  }
  {
    SCOPED_TRACE("a mount record for a child");
    Mirror mirror(false);
    mirror.receive({mountRecord(dirId)});
    EXPECT_TRUE(
        raises<Zor::AttrLogEntityException>([&] { mirror.receive({mountRecord(slotId)}); }));
    EXPECT_THAT(mirror.link.roots(), testing::Each(mirror.dir));
  }
  {
    SCOPED_TRACE("a report naming an id of the reporter's that it never announced");
    Mirror mirror;
    EXPECT_TRUE(raises<Zor::AttrLogEntityException>(
        [&] { mirror.receive({report(slotId, 0x105, freeId(8))}); }, "cannot have lost"));
  }
}

} // namespace
} // namespace test::peer
