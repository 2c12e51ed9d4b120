// What a host that drives adapters itself may do to a link in use: take an adapter off and put it
// back, switch it off and on, move it to another link and back, and unmount and mount roots. The
// trees still agree once the links are idle, and each copy stays the one that its holders know.

#include "tests/attrlog/Mirrored.h"

namespace test {
namespace {

using Adapter = Zor::Entity::ZorNboAttrLogSa;

Ptr<Adapter> takeOff(Link& link, Ptr<Zor::Entity> const& entity) {
  return entity->zorNboAttrLogSaDel(link.demuxer().out());
}

void putOn(Link& link, Ptr<Zor::Entity> const& entity) {
  entity->zorNboAttrLogSaIs(link.demuxer().adapterFlags(), 1, link.demuxer().out(), nullptr);
}

void putBack(Link& link, Ptr<Zor::Entity> const& entity) {
  takeOff(link, entity);
  putOn(link, entity);
}

/// Returns the adapter, by which the host switches it on again.
Ptr<Adapter> switchOff(Link& link, Ptr<Zor::Entity> const& entity) {
  auto const adapter = entity->zorNboAttrLogSa(link.demuxer().out());
  adapter->hasNotificationActiveIs(false);
  return adapter;
}

void move(Ptr<Zor::Entity> const& entity, Link& from, Link& to) {
  entity->zorNboAttrLogSa(from.demuxer().out())->doRemountSelf(to.demuxer().out());
}

/// Until no connection moves a byte.
void settle(std::initializer_list<Connection*> connections) {
  for (bool moved = true; std::exchange(moved, false);) {
    for (auto* connection : connections) {
      auto const traffic = connection->settle();
      moved = moved || traffic.fromOwner + traffic.fromMirror > 0;
    }
  }
}

/// The side mirror's copy of an entity that the side owner announced.
template <class T>
Ptr<T> copyOn(Connection const& side, Ptr<T> const& original) {
  auto const id = Zor::EntityId::of(idOn(side.owner, original));
  return Zor::dynamicCast<T>(Ptr<Zor::Entity>(side.mirror.demuxer().referent(id)));
}

struct WithAux : Mirrored {
  explicit WithAux(bool mirrorWrites) : Mirrored(mirrorWrites) { converge(); }

  /// A third root, which the mirror follows too.
  void mountAux() {
    links->mount(aux, auxCopy);
    converge();
  }

  Ptr<ps::SlotDir> const aux = populatedSlotDir(3, "aux");
  Ptr<ps::SlotDir> const auxCopy = ps::slotDirFactory("aux");
};

struct HostCalls : WithAux {
  HostCalls() : WithAux(false) {}
};

struct HostCallsWithMirrorWrites : WithAux {
  HostCallsWithMirrorWrites() : WithAux(true) {}
};

/// Every id that one end uses the other uses too, for the copy of the same entity; and neither end
/// finds a fault in what it knows of its ids. Reports the first id that differs.
void expectSameIds(Link const& one, Link const& other) {
  for (auto const* link : {&one, &other}) EXPECT_EQ(link->demuxer().audit(), "");
  auto const name = [](Zor::StreamAdapter const* adapter) {
    auto const* entity = adapter ? adapter->zorNotifierEntity() : nullptr;
    return entity ? std::string(entity->fullName().view()) : std::string("nothing");
  };
  for (auto const& [from, to] : {std::pair{&one, &other}, std::pair{&other, &one}}) {
    for (auto const& adapter : from->demuxer().reactor()) {
      auto const* there = to->demuxer().reactor(adapter->entityId());
      if (name(there) == name(adapter.get())) continue;
      ADD_FAILURE() << "id " << adapter->entityId().value() << " names " << name(adapter.get())
                    << " at one end and " << name(there) << " at the other";
      return;
    }
  }
}

// The mirror's host puts a copy's adapter back with nothing changed: it owes the owner nothing, so
// a change that the owner makes meanwhile is not undone by the copy's older state.
TEST_F(HostCallsWithMirrorWrites, APutBackAdapterOwesOnlyWhatChangedWhileItWasOff) {
  slot(slots, 1)->minPowerIs(Units::Watts(1.5));
  converge();
  putBack(links->mirror, slot(slotsCopy, 1));
  slot(slots, 1)->minPowerIs(Units::Watts(450));
  // What the mirror sends crosses the owner's change.
  auto const up = drain(links->mirror);
  EXPECT_EQ(up.size(), 0u);
  links->owner.receive(up);
  converge();
  EXPECT_EQ(slot(slots, 1)->minPower().value(), 450);
  EXPECT_EQ(slot(slotsCopy, 1)->minPower().value(), 450);
}

// What the mirror's host changes while a copy's adapter is off reaches the owner once the adapter
// is back, whether the host kept it or let go of it. The owner's changes to other attributes of the
// entity, which cross it, stand on both ends.
TEST_F(HostCallsWithMirrorWrites, APutBackAdapterOwesWhatItsHostChangedWhileItWasOff) {
  using Dir = Ptr<ps::SlotDir> const&;
  struct Case {
    char const* what;
    std::function<Ptr<Zor::Entity>(Dir)> pick;
    std::function<void(Dir)> change;
  };
  Case const cases[] = {
      {"a value", [](Dir dir) -> Ptr<Zor::Entity> { return slot(dir, 1); },
       [](Dir dir) { slot(dir, 1)->invertFanDirectionIs(!slot(dir, 1)->invertFanDirection()); }},
      {"a child", [](Dir dir) -> Ptr<Zor::Entity> { return slot(dir, 1); },
       [](Dir dir) {
         auto const id = slot(dir, 1)->deviceBase()->deviceId().value();
         slot(dir, 1)->deviceBaseIs("pmbus", Hardware::SmbusDeviceId(id + 1));
       }},
      {"a text, a member and a reference", [](Dir dir) -> Ptr<Zor::Entity> { return fru(dir, 1); },
       [](Dir dir) {
         fru(dir, 1)->serialNumIs(fru(dir, 1)->serialNum() + Zor::String8("+"));
         fru(dir, 1)->fanIs(ps::FanId(fru(dir, 1)->fan().size() + 7));
         fru(dir, 1)->deviceBaseIs(fru(dir, 1)->deviceBase() ? nullptr
                                                             : slot(dir, 1)->deviceBase());
       }},
  };
  double watts = 100;
  for (auto const& test : cases) {
    for (bool const keep : {true, false}) {
      SCOPED_TRACE(std::string(test.what) + (keep ? ", the adapter kept" : ", the adapter let go"));
      auto const copy = test.pick(slotsCopy);
      auto kept = takeOff(links->mirror, copy);
      if (!keep) kept = nullptr;
      test.change(slotsCopy);
      putOn(links->mirror, copy);
      slot(slots, 1)->minPowerIs(Units::Watts(++watts));
      fru(slots, 1)->capacityIs(Units::Watts(watts));
      links->owner.receive(drain(links->mirror));
      converge();
      EXPECT_EQ(slot(slots, 1)->minPower().value(), watts);
      EXPECT_EQ(fru(slots, 1)->capacity().value(), watts);
      EXPECT_EQ(test.pick(slotsCopy), copy);
    }
  }
}

// An adapter that its host switches off, before or after taking it off, or moves to another link
// and back, does not hear every change meanwhile: back on the link it owes everything, and no
// change that the host made is lost.
TEST_F(HostCallsWithMirrorWrites, APutBackAdapterThatMissedChangesOwesEverything) {
  Connection beside(true);
  Ptr<Adapter> adapter;
  struct Case {
    char const* what;
    std::function<void(Ptr<ps::Slot> const&)> leave;
    std::function<void(Ptr<ps::Slot> const&)> comeBack;
  };
  Case const cases[] = {
      {"switched off on the link",
       [&](auto const& copy) {
         adapter = switchOff(links->mirror, copy);
         takeOff(links->mirror, copy);
       },
       [&](auto const& copy) {
         adapter->hasNotificationActiveIs(true);
         putOn(links->mirror, copy);
       }},
      {"switched off once taken off",
       [&](auto const& copy) {
         adapter = takeOff(links->mirror, copy);
         adapter->hasNotificationActiveIs(false);
       },
       [&](auto const& copy) {
         adapter->hasNotificationActiveIs(true);
         putOn(links->mirror, copy);
       }},
      {"moved to another link", [&](auto const& copy) { move(copy, links->mirror, beside.mirror); },
       [&](auto const& copy) { move(copy, beside.mirror, links->mirror); }},
  };
  for (auto const& test : cases) {
    SCOPED_TRACE(test.what);
    auto const copy = slot(slotsCopy, 1);
    test.leave(copy);
    copy->invertFanDirectionIs(!copy->invertFanDirection());
    test.comeBack(copy);
    converge();
    EXPECT_EQ(slot(slots, 1)->invertFanDirection(), copy->invertFanDirection());
  }
}

// A referent that the mirror announced, and that its host puts back while a copy that refers to it
// is off the link, is the one that the owner's copy refers to once the copy is back.
TEST_F(HostCallsWithMirrorWrites, APutBackHolderRefersToItsReferentsNewCopy) {
  auto const line = Zor::make<Inventory::Gpo>("made by the mirror");
  auto const holder = slot(slotsCopy, 1);
  holder->powerOkIs(line);
  converge();
  auto const kept = takeOff(links->mirror, holder);
  putBack(links->mirror, line);
  // Meanwhile the owner's slot, which the mirror holds lent, refers to the copy of the line that
  // the mirror has released: an entity on neither end of the link.
  links->checksEnds = false;
  links->settle();
  links->checksEnds = true;
  putOn(links->mirror, holder);
  converge();
  auto const id = Zor::EntityId::of(idOn(links->mirror, line));
  EXPECT_EQ(slot(slots, 1)->powerOk().get(), links->owner.demuxer().referent(id));
}

// The mirror's host puts a copy back while a child of it has no id on the link, since the owner's
// host has taken the child's adapter off. The copy keeps its id, and the child its place: the
// mirror writes nothing for them, not even the reference that leads to the child, whose value is
// the owner's to send. The owner announces the child again once its adapter is back.
TEST_F(HostCallsWithMirrorWrites, APutBackCopyWritesNoReferenceToAChildThatTheOwnerTookOff) {
  auto const device = slot(slots, 1)->deviceBase();
  fru(slots, 1)->deviceBaseIs(device);
  converge();
  takeOff(links->owner, device);
  // The release arrives, and the child's announcement under its new id is still on its way.
  auto const down = drain(links->owner);
  auto const copy = slot(slotsCopy, 1)->deviceBase();
  std::size_t at = 0;
  while (at < down.size() && copy->zorNboAttrLogSa(links->mirror.demuxer().out()))
    links->mirror.receive(std::span(down).subspan(at++, 1));
  ASSERT_LT(at, down.size());
  putBack(links->mirror, slot(slotsCopy, 1));
  for (auto const& record : decode(drain(links->mirror))) {
    EXPECT_EQ(record.attr, Zor::NboAttrLog::releaseAttrId) << testing::PrintToString(record);
  }
  links->mirror.receive(std::span(down).subspan(at));
  converge();
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), slot(slotsCopy, 1)->deviceBase());
}

// A copy's adapter that its host takes off while a long element of the copy is partly written, and
// puts back switched off, is replaced: the owner drops the part before the element comes again.
TEST_F(HostCallsWithMirrorWrites, AReplacedAdapterEndsTheTextThatTheOneBeforeItBegan) {
  slotsCopy->supportedPowerSuppliesEnq(textOfSize(200'000));
  auto const before = takeOff(links->mirror, slotsCopy);
  before->hasNotificationActiveIs(false);
  putOn(links->mirror, slotsCopy);
  ASSERT_NE(slotsCopy->zorNboAttrLogSa(links->mirror.demuxer().out()), before);
  EXPECT_NO_THROW(converge());
}

// An adapter that its host moves back from a side link takes the place of the one that serves the
// entity on the first link meanwhile, while a long text of that one is partly written: the mirror
// drops the part before the text comes again.
TEST_F(HostCalls, AnAdapterMovedBackOverAnotherEndsTheTextThatTheOtherBegan) {
  Connection beside;
  auto const supply = fru(slots, 1);
  putOn(beside.owner, supply);
  supply->descriptionIs(textOfSize(400'000));
  ASSERT_TRUE(supply->zorNboAttrLogSa(links->owner.demuxer().out())->flowOut()->hasParkedText());
  move(supply, beside.owner, links->owner);
  EXPECT_NO_THROW(converge());
}

// The mirror removes a supply that it made while the owner walks the supply's root again, so that
// the owner names the supply by the id that the mirror releases: the supply stays removed at both
// ends, and the mirror announces nothing of the owner's in its place. So it does where the mirror's
// host takes the root's adapter off and puts it back after the removal, and the root takes the
// owner's id again.
TEST_F(HostCallsWithMirrorWrites, ASupplyThatTheOwnerNamesByAReleasedIdStaysRemoved) {
  for (bool const rootPutBack : {false, true}) {
    SCOPED_TRACE(rootPutBack ? "the root put back after the removal" : "the removal alone");
    fixedCopy->powerSupplyFixedIs(SlotId(9));
    converge();
    ASSERT_NE(fixed->powerSupplyFixed(SlotId(9)), nullptr);
    switchOff(links->owner, fixed)->hasNotificationActiveIs(true);
    fixedCopy->powerSupplyFixedDel(SlotId(9));
    if (rootPutBack) putBack(links->mirror, fixedCopy);
    auto const down = drain(links->owner);
    auto const up = drain(links->mirror);
    links->mirror.receive(down);
    links->owner.receive(up);
    converge();
    EXPECT_EQ(fixed->powerSupplyFixed(SlotId(9)), nullptr);
    EXPECT_EQ(fixedCopy->powerSupplyFixed(SlotId(9)), nullptr);
  }
}

// The owner's host takes a slot off and puts it back while the mirror's host switches the root off
// and on. The owner's put-back and the mirror's walk cross: each announces the slot anew, and the
// owner takes the mirror's in its place, whose fru and device the mirror names by the ids that the
// owner released when it put the slot back. Those ids were never children of the slot that the
// owner has just made, and the owner's tree keeps a slot with its fru and device.
TEST(HostCallsOnATinyTree, ASlotThatTheOwnerPutsBackAcrossTheMirrorsWalkKeepsItsFru) {
  auto const psu = ps::slotDirFactory("psu");
  auto const psuCopy = ps::slotDirFactory("psu");
  auto const original = psu->powerSupplySlotIs(SlotId(1));
  original->deviceBaseIs("pmbus", Hardware::SmbusDeviceId(0x10));
  original->fruIs(SlotId(1))->fanIs(ps::FanId(1));
  original->fru()->deviceBaseIs(original->deviceBase());
  Connection links(true);
  links.mount(psu, psuCopy);
  links.settle();
  auto const cross = [&] {
    for (int round = 0; round < 100; ++round) {
      auto const down = drain(links.owner);
      auto const up = drain(links.mirror);
      if (down.empty() && up.empty()) return;
      links.mirror.receive(down);
      links.owner.receive(up);
    }
    FAIL() << "the links never fall silent";
  };
  takeOff(links.owner, original);
  auto const off = switchOff(links.mirror, psuCopy);
  cross();
  off->hasNotificationActiveIs(true);
  putOn(links.owner, original);
  cross();
  for (auto const& dir : {psu, psuCopy}) {
    auto const slot = dir->powerSupplySlot(SlotId(1));
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->fru(), nullptr);
    EXPECT_NE(slot->deviceBase(), nullptr);
  }
}

// An adapter that the owner's host has switched off still holds its entity's id on the link, so
// what the mirror announces again when its host puts the root back names that entity by it.
TEST_F(HostCallsWithMirrorWrites, AMirrorsPutBackRootAgreesWithAnAdapterThatTheOwnerSwitchedOff) {
  auto const copy = slot(slotsCopy, 1);
  auto const off = switchOff(links->owner, slot(slots, 1));
  putBack(links->mirror, slotsCopy);
  EXPECT_NO_THROW(converge());
  off->hasNotificationActiveIs(true);
  slot(slots, 1)->minPowerIs(Units::Watts(450));
  EXPECT_NO_THROW(converge());
  EXPECT_EQ(slot(slotsCopy, 1), copy);
}

// One end's host switches an entity's adapter off and on again while the other end's removal of a
// child of the entity is on its way, and switches it on before the removal arrives or after. The
// entity owes all that it has, which names the child again; the removal settles it at both ends,
// which agree on the tree and on every id.
TEST_F(HostCallsWithMirrorWrites, AnAdapterSwitchedOffAndOnWhileThePeerRemovesAChildAgrees) {
  using Dir = Ptr<ps::SlotDir> const&;
  struct Case {
    char const* what;
    /// Whether the child is the mirror's, and the mirror's host switches its parent's adapter.
    bool mirrors;
    std::function<Ptr<Zor::Entity>(Dir)> parent;
    std::function<void(Dir)> remove;
  };
  Case const cases[] = {
      {"a device", false, [](Dir dir) -> Ptr<Zor::Entity> { return slot(dir, 1); },
       [](Dir dir) { slot(dir, 1)->alternateDeviceBaseDel(); }},
      {"a supply", false, [](Dir dir) -> Ptr<Zor::Entity> { return slot(dir, 1); },
       [](Dir dir) { slot(dir, 1)->fruDel(); }},
      {"a fan", false, [](Dir dir) -> Ptr<Zor::Entity> { return fru(dir, 1); },
       [](Dir dir) { fru(dir, 1)->fanDel(ps::FanId(1)); }},
      {"a device that the mirror made", true,
       [](Dir dir) -> Ptr<Zor::Entity> { return slot(dir, 1); },
       [](Dir dir) { slot(dir, 1)->alternateDeviceBaseDel(); }},
  };
  for (auto const& test : cases) {
    for (bool const onBefore : {true, false}) {
      SCOPED_TRACE(testing::Message() << test.what
                                      << (onBefore ? ", switched on before the removal arrives"
                                                   : ", switched on after it arrives"));
      populate(*slot(slots, 1), slot(slots, 1)->powerOk(), 1);
      reconnect();
      converge();
      if (test.mirrors) {
        slot(slotsCopy, 1)->alternateDeviceBaseIs("made", Hardware::SmbusDeviceId(0x21));
        converge();
      }
      auto& switching = test.mirrors ? links->mirror : links->owner;
      auto& removing = test.mirrors ? links->owner : links->mirror;
      auto const off = switchOff(switching, test.parent(test.mirrors ? slotsCopy : slots));
      test.remove(test.mirrors ? slots : slotsCopy);
      if (onBefore) off->hasNotificationActiveIs(true);
      // What each end sends crosses what the other sends.
      auto const removal = drain(removing);
      auto const state = drain(switching);
      EXPECT_NO_THROW(switching.receive(removal));
      EXPECT_NO_THROW(removing.receive(state));
      if (!onBefore) off->hasNotificationActiveIs(true);
      EXPECT_NO_THROW(converge());
      expectSameIds(links->owner, links->mirror);
      // The links still carry what either end changes next.
      slot(slotsCopy, 1)->minPowerIs(Units::Watts(450));
      slot(slots, 1)->invertFanDirectionIs(!slot(slots, 1)->invertFanDirection());
      EXPECT_NO_THROW(converge());
      EXPECT_EQ(slot(slots, 1)->minPower().value(), 450);
      EXPECT_EQ(slot(slotsCopy, 1)->invertFanDirection(), slot(slots, 1)->invertFanDirection());
    }
  }
}

// A referent that the mirror made, which only a reference from the owner's root leads to on the
// link, and whose adapter a host has taken off: once the owner unmounts that root, where nothing
// leads to the referent any more, no end holds it for the link. Its holder was removed from the
// root and kept by the owner's host, or the mirror let go of the reference meanwhile.
TEST_F(HostCallsWithMirrorWrites, AReferentTakenOffTheLinkIsHeldNoLongerOnceNothingLeadsToIt) {
  struct Case {
    char const* what;
    bool device;
    bool holderKept; // else the mirror lets go of the reference
    bool byOwnersHost;
  };
  Case const cases[] = {
      {"a line, its holder kept, taken off by the owner's host", false, true, true},
      {"a device, its holder kept, taken off by the owner's host", true, true, true},
      {"a line let go of, taken off by the owner's host", false, false, true},
      {"a device let go of, taken off by the owner's host", true, false, true},
      {"a line, its holder kept, taken off by the mirror's host", false, true, false},
  };
  for (auto const& [what, isDevice, holderKept, byOwnersHost] : cases) {
    SCOPED_TRACE(what);
    bool const device = isDevice; // a lambda cannot capture a structured binding in C++20
    if (!slot(slots, 1)) slots->powerSupplySlotIs(SlotId(1));
    populate(*slot(slots, 1), slot(slots, 2)->powerOk(), 1);
    reconnect();
    converge();
    // The holder, and where it refers to the referent.
    auto const holder = [&](Ptr<ps::SlotDir> const& dir) -> Ptr<Zor::Entity> {
      if (device) return fru(dir, 1);
      return slot(dir, 1);
    };
    auto const referent = [&](Ptr<Zor::Entity> const& of) -> Ptr<Zor::Entity> {
      if (device) return Zor::dynamicCast<ps::PowerSupplyFru>(of)->deviceBase();
      return Zor::dynamicCast<ps::Slot>(of)->powerOk();
    };
    Ptr<Zor::Entity> made;
    if (device) {
      auto const made_ = slot(slotsCopy, 2)->newDeviceBase("made", Hardware::SmbusDeviceId(0x31));
      fru(slotsCopy, 1)->deviceBaseIs(made_);
      made = made_;
    } else {
      auto const line = Zor::make<Inventory::Gpo>("made by the mirror");
      slot(slotsCopy, 1)->powerOkIs(line);
      made = line;
    }
    converge();
    Ptr<Zor::Entity> const kept = holder(slots);
    auto const mirrorsHolder = holder(slotsCopy);
    ASSERT_NE(referent(kept), nullptr);
    ASSERT_EQ(links->owner.demuxer().referent(Zor::EntityId::of(idOn(links->mirror, made))),
              referent(kept).get());
    if (holderKept) {
      if (device) {
        slot(slots, 1)->fruDel();
      } else {
        slots->powerSupplySlotDel(SlotId(1));
      }
      converge();
    }
    if (byOwnersHost) {
      takeOff(links->owner, referent(kept));
    } else {
      takeOff(links->mirror, made);
    }
    if (!holderKept) {
      if (device) {
        Zor::dynamicCast<ps::PowerSupplyFru>(mirrorsHolder)->deviceBaseIs(nullptr);
      } else {
        Zor::dynamicCast<ps::Slot>(mirrorsHolder)->powerOkIs(nullptr);
      }
    }
    links->settle();
    // The owner's copy, which the mirror may have announced anew meanwhile.
    auto const id = Zor::EntityId::of(idOn(links->mirror, made));
    Ptr<Zor::Entity> const copy = links->owner.demuxer().referent(id);
    ASSERT_NE(copy, nullptr);
    if (holderKept) {
      EXPECT_EQ(copy, referent(kept));
    }
    links->owner.unmount(slots);
    EXPECT_NO_THROW(links->settle());
    EXPECT_TRUE(links->owner.idle() && links->mirror.idle());
    for (auto* link : {&links->owner, &links->mirror}) EXPECT_EQ(link->demuxer().audit(), "");
    EXPECT_EQ(links->owner.demuxer().reactorOf(*copy), nullptr);
    EXPECT_EQ(links->owner.demuxer().referent(id), nullptr);
    // Held by this test, and by the holder that the owner's host kept.
    EXPECT_EQ(copy->references(), holderKept ? 2u : 1u);
  }
}

// A slot that the mirror made, put back while its parent's adapter is switched off, is announced
// under its parent still: the owner's later changes to it arrive, before and after the parent's
// adapter is on again.
TEST_F(HostCallsWithMirrorWrites, ASlotThatTheMirrorMadeAndPutBackUnderASwitchedOffRootStaysThere) {
  auto const made = slotsCopy->powerSupplySlotIs(SlotId(9));
  converge();
  auto const off = switchOff(links->mirror, slotsCopy);
  putBack(links->mirror, made);
  converge();
  slot(slots, 9)->fruIs(SlotId(9));
  slot(slots, 9)->minPowerIs(Units::Watts(450));
  converge();
  off->hasNotificationActiveIs(true);
  converge();
  EXPECT_EQ(slot(slotsCopy, 9), made);
  ASSERT_NE(made->fru(), nullptr);
  EXPECT_EQ(made->minPower().value(), 450);
}

// The mirror's host puts its root back while the owner's supply is on a side link; once the supply
// is back, every change that the mirror makes to it reaches the owner, a reference as well as a
// value.
TEST_F(HostCallsWithMirrorWrites, ASupplyBackFromASideLinkHearsTheMirrorWhoseRootWasPutBack) {
  Connection beside(true);
  auto const supply = fru(slots, 1);
  move(supply, links->owner, beside.owner);
  putBack(links->mirror, slotsCopy);
  settle({&*links, &beside});
  move(supply, beside.owner, links->owner);
  settle({&*links, &beside});
  converge();

  auto const copy = fru(slotsCopy, 1);
  copy->component()->dirIs(Zor::make<Zor::Dir>("moved parts"));
  copy->serialNumIs("from the mirror");
  converge();
  EXPECT_EQ(supply->serialNum(), "from the mirror");
  ASSERT_NE(supply->component()->dir(), nullptr);
  EXPECT_EQ(supply->component()->dir()->name(), "moved parts");
}

// A slot put back twice, around its supply's adapter being switched off and on, leaves the supply
// with one id on the link, and the mirror with its copies.
TEST_F(HostCalls, ASupplySwitchedOffAndOnBetweenPutBacksOfItsSlotKeepsOneId) {
  auto const where = slot(slots, 1);
  auto const supplyCopy = fru(slotsCopy, 1);
  takeOff(links->owner, where);
  auto const off = switchOff(links->owner, fru(slots, 1));
  putOn(links->owner, where);
  converge();
  off->hasNotificationActiveIs(true);
  converge();
  putBack(links->owner, where);
  EXPECT_NO_THROW(converge());
  fru(slots, 1)->serialNumIs("after");
  EXPECT_NO_THROW(converge());
  EXPECT_EQ(fru(slotsCopy, 1), supplyCopy);
}

// A supply that went to a side link while its root's adapter was off, and came back after the
// root's was put back, still sends the changes of its children.
TEST_F(HostCalls, ASupplyBackFromASideLinkAroundItsRootsPutBackSendsItsSensors) {
  Connection beside;
  auto const supply = fru(slots, 1);
  takeOff(links->owner, slots);
  move(supply, links->owner, beside.owner);
  putOn(links->owner, slots);
  settle({&*links, &beside});
  converge();
  move(supply, beside.owner, links->owner);
  settle({&*links, &beside});
  converge();
  supply->inputVoltageSensor()->maxMarginLowPercentIs(80);
  converge();
  EXPECT_EQ(fru(slotsCopy, 1)->inputVoltageSensor()->maxMarginLowPercent(), 80);
}

// A reference written while the referent's adapter was switched off leads, on the mirror, to the
// copy in the mirror's tree, which its other holder shares.
TEST_F(HostCalls, AReferenceWrittenWhileItsReferentsAdapterWasOffLeadsIntoTheMirrorsTree) {
  auto const device = slot(slots, 2)->deviceBase();
  auto const deviceCopy = slot(slotsCopy, 2)->deviceBase();
  auto const off = switchOff(links->owner, device);
  fru(slots, 1)->deviceBaseIs(device);
  off->hasNotificationActiveIs(true);
  putBack(links->owner, fru(slots, 1));
  converge();
  EXPECT_EQ(slot(slotsCopy, 2)->deviceBase(), deviceCopy);
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), deviceCopy);
}

// A device that the owner makes in a root that the mirror has let go of, and refers to from a root
// that the mirror follows, survives the owner's unmounts and mounts of its root. Each mount gives
// the mirror a new copy of the root, so the device is announced there anew, and the reference with
// it.
TEST_F(HostCalls, ADeviceInARootThatTheMirrorLeftSurvivesTheOwnersRemountsOfIt) {
  mountAux();
  links->mirror.unmount(auxCopy);
  links->settle();
  auto const device = slot(aux, 3)->deviceBaseIs("late", Hardware::SmbusDeviceId(3));
  links->settle();
  links->owner.unmount(aux);
  links->owner.mount(aux);
  links->settle();
  fru(slots, 1)->deviceBaseIs(device);
  EXPECT_NO_THROW(links->settle());
  links->owner.unmount(aux);
  links->owner.mount(aux);
  EXPECT_NO_THROW(converge());
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase()->name(), "late");
  // The reference leads to the copy that the device's id names, in the mirror's new copy of aux.
  auto const id = Zor::EntityId::of(idOn(links->owner, device));
  EXPECT_EQ(links->mirror.demuxer().referent(id), fru(slotsCopy, 1)->deviceBase().get());
}

// A reference to the device of a slot that has gone to a side link and come back reaches the
// mirror, and leads to the copy in that slot.
TEST_F(HostCalls, AReferenceIntoASlotMovedAwayAndBackReachesTheMirror) {
  mountAux();
  Connection beside;
  auto const moved = slot(aux, 3);
  move(moved, links->owner, beside.owner);
  fru(slots, 1)->deviceBaseIs(moved->deviceBase());
  move(moved, beside.owner, links->owner);
  EXPECT_NO_THROW(settle({&*links, &beside}));
  EXPECT_NO_THROW(converge());
  EXPECT_EQ(difference(dump(aux), dump(auxCopy)), "");
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), slot(auxCopy, 3)->deviceBase());
}

// A slot taken off a side link and put back on the first goes along when its root is moved to the
// side link later, like one that came back by a move. Its descendants stay on the side link
// meanwhile, under the slot's old id there, and are announced anew under the slot's new one.
TEST_F(HostCalls, ASlotBroughtBackFromASideLinkByHandGoesThereAgainWithItsRoot) {
  for (bool const byHand : {false, true}) {
    SCOPED_TRACE(byHand ? "taken off the side link and put back" : "moved back");
    reconnect();
    converge();
    Connection beside;
    auto const moved = slot(slots, 1);
    move(moved, links->owner, beside.owner);
    settle({&*links, &beside});
    if (byHand) {
      takeOff(beside.owner, moved);
      putOn(links->owner, moved);
    } else {
      move(moved, beside.owner, links->owner);
    }
    settle({&*links, &beside});
    converge();
    move(slots, links->owner, beside.owner);
    EXPECT_NO_THROW(settle({&*links, &beside}));
    EXPECT_TRUE(beside.owner.idle() && beside.mirror.idle());
    auto const copy = copyOn(beside, slots);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(difference(dump(slots), dump(copy)), "");
    EXPECT_EQ(copyOn(beside, moved->deviceBase()), slot(copy, 1)->deviceBase());
  }
}

// An adapter switched off and on again owes what changed meanwhile: its entity's values, new
// members, and a child's value that the host wrote through the parent.
TEST_F(HostCalls, AnAdapterSwitchedOnAgainOwesWhatChangedWhileItWasOff) {
  struct Case {
    char const* what;
    std::function<Ptr<Zor::Entity>(Ptr<ps::SlotDir> const&)> pick;
    std::function<void(Ptr<ps::SlotDir> const&)> change;
  };
  Case const cases[] = {
      {"a supply", [](auto const& dir) -> Ptr<Zor::Entity> { return fru(dir, 1); },
       [](auto const& dir) {
         fru(dir, 1)->serialNumIs("while off");
         fru(dir, 1)->fanIs(ps::FanId(7))->managedIs(true);
       }},
      {"a slot", [](auto const& dir) -> Ptr<Zor::Entity> { return slot(dir, 2); },
       [](auto const& dir) {
         slot(dir, 2)->minPowerIs(Units::Watts(450));
         slot(dir, 2)->deviceBaseIs("pmbus", Hardware::SmbusDeviceId(0x11));
       }},
  };
  for (auto const& test : cases) {
    SCOPED_TRACE(test.what);
    auto const off = switchOff(links->owner, test.pick(slots));
    test.change(slots);
    off->hasNotificationActiveIs(true);
    converge();
  }
}

// A slot and its supply put back, and the slot then removed and kept: the slot is announced by
// itself, and the mirror makes a copy of it and of the supply anew. The supply's sensors, which the
// mirror had in the copy that went, are announced anew in the new one.
TEST_F(HostCalls, ASupplyPutBackUnderASlotThatIsAnnouncedByItselfBringsItsSensorsAlong) {
  auto const kept = slot(slots, 1);
  putBack(links->owner, kept);
  putBack(links->owner, kept->fru());
  slots->powerSupplySlotDel(SlotId(1));
  EXPECT_NO_THROW(converge());
  kept->fru()->outputVoltageSensor("vout1")->maxMarginLowPercentIs(80);
  EXPECT_NO_THROW(converge());
  auto const copy = Zor::dynamicCast<ps::Slot>(Ptr<Zor::Entity>(
      links->mirror.demuxer().referent(Zor::EntityId::of(idOn(links->owner, kept)))));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->fru(), nullptr);
  ASSERT_NE(copy->fru()->outputVoltageSensor("vout1"), nullptr);
  EXPECT_EQ(copy->fru()->outputVoltageSensor("vout1")->maxMarginLowPercent(), 80);
}

// A child that the mirror made in a slot leaves the link with the slot when the owner's host moves
// the slot to a side link and back. The owner still knows it by the mirror's id, so the mirror
// keeps its entity, and a reference to it from the owner's supply still leads there.
TEST_F(HostCallsWithMirrorWrites,
       WhatTheMirrorMadeInASlotMovedAwayAndBackKeepsItsIdentityAndItsReferrers) {
  Connection beside(true);
  auto const made =
      slot(slotsCopy, 2)->alternateDeviceBaseIs("made", Hardware::SmbusDeviceId(0x21));
  converge();
  fru(slots, 1)->deviceBaseIs(slot(slots, 2)->alternateDeviceBase());
  converge();
  auto const id = idOn(links->mirror, made);
  move(slot(slots, 2), links->owner, beside.owner);
  move(slot(slots, 2), beside.owner, links->owner);
  settle({&*links, &beside});
  converge();
  EXPECT_EQ(slot(slotsCopy, 2)->alternateDeviceBase(), made);
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), made);
  EXPECT_EQ(idOn(links->owner, slot(slots, 2)->alternateDeviceBase()), id);
  for (auto* link : {&links->owner, &links->mirror, &beside.owner, &beside.mirror})
    EXPECT_EQ(link->demuxer().audit(), "");
}

// The same child, taken from the copy by the mirror's host while the owner's slot is on the side
// link, and still held there. That removal never reaches the owner, which names the child by the
// mirror's id when the slot is back: the mirror makes a copy of it there under that id, and the
// entity that it took away leaves the link.
TEST_F(HostCallsWithMirrorWrites, WhatTheMirrorTookFromASlotThatWasAwayIsMadeAgainUnderItsId) {
  Connection beside(true);
  auto const made =
      slot(slotsCopy, 2)->alternateDeviceBaseIs("made", Hardware::SmbusDeviceId(0x21));
  converge();
  auto const id = idOn(links->mirror, made);
  move(slot(slots, 2), links->owner, beside.owner);
  settle({&*links, &beside});
  slot(slotsCopy, 2)->alternateDeviceBaseDel();
  move(slot(slots, 2), beside.owner, links->owner);
  settle({&*links, &beside});
  converge();
  auto const copy = slot(slotsCopy, 2)->alternateDeviceBase();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, made);
  EXPECT_EQ(idOn(links->mirror, copy), id);
  EXPECT_EQ(idOn(links->owner, slot(slots, 2)->alternateDeviceBase()), id);
  EXPECT_EQ(links->mirror.demuxer().reactorOf(*made), nullptr);
  for (auto* link : {&links->owner, &links->mirror, &beside.owner, &beside.mirror})
    EXPECT_EQ(link->demuxer().audit(), "");
}

// A mirror that feeds a mirror of its own hears that the second one's slot has died, and its link
// to that one ends before the slot's removal arrives: the mirror keeps its copy, as the owner does.
// When the owner mounts the root again, the mirror finds that copy where it was, since what the
// second link heard says nothing of the owner's entity.
TEST_F(HostCallsWithMirrorWrites, ADeathHeardOnALinkThatHasEndedDoesNotReplaceACopyOnAnother) {
  auto const below = ps::slotDirFactory("psu");
  std::optional<Connection> second(std::in_place, true);
  second->mount(slotsCopy, below);
  settle({&*links, &*second});
  below->powerSupplySlotIs(SlotId(9));
  settle({&*links, &*second});
  auto const copy = slot(slotsCopy, 9);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(slot(slots, 9), nullptr);
  // With the root's adapter off, the slot's removal is not written, but its end is.
  switchOff(second->mirror, below);
  below->powerSupplySlotDel(SlotId(9));
  settle({&*links, &*second});
  second.reset();
  links->owner.unmount(slots);
  links->owner.mount(slots);
  converge();
  EXPECT_EQ(slot(slotsCopy, 9), copy);
}

// The owner's slot announces the child that the mirror made in it again, by the mirror's id, while
// the owner's host puts back the root's adapter. The mirror has released that id by then, with the
// rest of what it announced in the root, and the owner lets go of it when the release arrives: the
// mirror holds nothing for it.
TEST_F(HostCallsWithMirrorWrites, AnIdThatTheMirrorReleasedIsNotHeldWhereTheOwnerNamedItMeanwhile) {
  slot(slotsCopy, 1)->alternateDeviceBaseIs("made", Hardware::SmbusDeviceId(0x21));
  converge();
  // The slot owes all that it has, the mirror's child included.
  switchOff(links->owner, slot(slots, 1))->hasNotificationActiveIs(true);
  putBack(links->owner, slots);
  converge();
  for (auto const& adapter : links->mirror.demuxer().reactor()) {
    auto const* entity = adapter->zorNotifierEntity();
    EXPECT_NE(links->owner.demuxer().reactor(adapter->entityId()), nullptr)
        << (entity ? entity->fullName().view() : std::string_view("an adapter without entity"));
  }
}

// The mirror gives a supply a component that refers to a directory of its own. The owner's host
// switches the component's adapter off, moves the supply to a side link, puts back the root's
// adapter, and brings the supply back by hand. The mirror lets go of what it made in the root with
// the root's id, while the owner names it in the tree that it announces again: the copy's
// component still leads to a directory once the links are idle.
TEST_F(HostCallsWithMirrorWrites, WhatTheMirrorMadeInARootThatIsPutBackKeepsItsReferent) {
  auto const supply = fixedCopy->powerSupplyFixed(SlotId(1));
  supply->componentIs("made", Zor::make<Zor::Dir>("made parts").get());
  converge();
  Connection beside(true);
  auto const original = fixed->powerSupplyFixed(SlotId(1));
  auto const off = switchOff(links->owner, original->component());
  move(original, links->owner, beside.owner);
  putBack(links->owner, fixed);
  settle({&*links, &beside});
  off->hasNotificationActiveIs(true);
  takeOff(beside.owner, original);
  putOn(links->owner, original);
  settle({&*links, &beside});
  converge();
  ASSERT_NE(supply->component(), nullptr);
  EXPECT_NE(supply->component()->dir(), nullptr);
  expectSameIds(links->owner, links->mirror);
}

// A slot that the owner's host moves to a side link takes its device off the first link too. The
// slot is removed and let go of there, while a supply still refers to the device: the device is on
// the first link again, and a second reference to it leads to the copy that the first one does.
TEST_F(HostCalls, AReferentThatLeftWithAMovedSlotHasOneCopyOnTheMirror) {
  Connection beside;
  Ptr<ps::Slot> moved = slot(slots, 2);
  auto const device = moved->deviceBase();
  fru(slots, 1)->deviceBaseIs(device);
  converge();
  move(moved, links->owner, beside.owner);
  slots->powerSupplySlotDel(SlotId(2));
  move(moved, beside.owner, links->owner);
  moved = nullptr;
  settle({&*links, &beside});
  converge();
  EXPECT_NE(idOn(links->owner, device), 0u);
  fru(slots, 3)->deviceBaseIs(device);
  converge();
  EXPECT_EQ(fru(slotsCopy, 3)->deviceBase(), fru(slotsCopy, 1)->deviceBase());
}

// A slot removed and kept by the owner stays on the link, and so does its device, to which a supply
// in the root still refers. When the mirror lets go of the root, the device stays with the slot
// that holds it rather than leaving with the reference: the mirror still follows the slot, and
// hears of the device again when the slot sends all that it has.
TEST_F(HostCalls, ADeviceOfAKeptSlotStaysFollowedWhenTheMirrorLetsGoOfTheRootThatRefersToIt) {
  Ptr<ps::Slot> const kept = slot(slots, 2);
  fru(slots, 1)->deviceBaseIs(kept->deviceBase());
  kept->fru()->deviceBaseIs(nullptr);
  converge();
  slots->powerSupplySlotDel(SlotId(2));
  converge();
  auto const id = Zor::EntityId::of(idOn(links->owner, kept));
  auto const copy =
      Zor::dynamicCast<ps::Slot>(Ptr<Zor::Entity>(links->mirror.demuxer().referent(id)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), copy->deviceBase());
  auto const device = Zor::EntityId::of(idOn(links->owner, kept->deviceBase()));
  links->mirror.unmount(slotsCopy);
  EXPECT_NE(links->mirror.demuxer().reactor(device), nullptr);
  switchOff(links->owner, kept)->hasNotificationActiveIs(true);
  EXPECT_NO_THROW(links->settle());
  EXPECT_EQ(links->mirror.demuxer().audit(), "");
  EXPECT_EQ(links->mirror.demuxer().referent(device), copy->deviceBase().get());
}

// A slot that the mirror made is on a side link while the owner unmounts its root and mounts it
// again. The mirror lets go of what it announced in the root, that slot too, so the slot that the
// owner's host moves back is announced anew, before or after the mirror's release arrives.
TEST_F(HostCallsWithMirrorWrites,
       ASlotOfTheMirrorsMovedBackAfterItsRootWasMountedAgainIsOnTheLink) {
  slotsCopy->powerSupplySlotIs(SlotId(9));
  converge();
  Connection beside(true);
  auto const moved = slot(slots, 9);
  move(moved, links->owner, beside.owner);
  links->owner.unmount(slots);
  links->owner.mount(slots);
  move(moved, beside.owner, links->owner);
  settle({&*links, &beside});
  converge();
  ASSERT_NE(links->owner.demuxer().reactorOf(*moved), nullptr);
  EXPECT_EQ(links->mirror.demuxer().referent(Zor::EntityId::of(idOn(links->owner, moved))),
            slot(slotsCopy, 9).get());
  EXPECT_EQ(links->owner.demuxer().reactor().size(), links->mirror.demuxer().reactor().size());
  moved->minPowerIs(Units::Watts(450));
  converge();
  EXPECT_EQ(slot(slotsCopy, 9)->minPower().value(), 450);
}

// The owner's host replaces a slot while the root's adapter is off, and keeps the old one, which
// stays on the link. The root's walk, after its adapter is put back, announces the new slot where
// the mirror awaited the old one's confirmation: the old copy, no longer a member, awaits nothing,
// and what its adapter owes goes out.
TEST_F(HostCallsWithMirrorWrites, ACopyReplacedInAWalkOfItsRootSendsWhatItOwes) {
  Ptr<ps::Slot> const kept = slot(slots, 1);
  switchOff(links->owner, slots);
  slots->powerSupplySlotDel(SlotId(1));
  slots->powerSupplySlotIs(SlotId(1));
  putBack(links->owner, slots);
  converge();
  auto const copy = Zor::dynamicCast<ps::Slot>(Ptr<Zor::Entity>(
      links->mirror.demuxer().referent(Zor::EntityId::of(idOn(links->owner, kept)))));
  ASSERT_NE(copy, nullptr);
  switchOff(links->mirror, copy)->hasNotificationActiveIs(true);
  converge();
  copy->minPowerIs(Units::Watts(450));
  converge();
  EXPECT_EQ(kept->minPower().value(), 450);
}

// The owner refers to a device that the mirror made in one slot from a supply that the mirror made
// in another, removes that supply, and unmounts and mounts the root before the mirror has heard of
// any of it. The unmount lets go of every entity that no remaining root leads to, the removed
// supply and the mirror's device in the root included. The mirror still has the supply when the
// root's release arrives, but a supply that no root leads to keeps nothing on the link: the mirror
// lets go of its device too, and binds its copy to the id under which the mount announces it.
TEST_F(HostCallsWithMirrorWrites, AMirrorsDeviceThatOnlyARemovedSupplyReferredToKeepsItsCopy) {
  auto const made =
      slot(slotsCopy, 1)->alternateDeviceBaseIs("made", Hardware::SmbusDeviceId(0x21));
  slot(slotsCopy, 2)->fruDel();
  auto const supply = slot(slotsCopy, 2)->fruIs(SlotId(2));
  converge();
  auto const device = slot(slots, 1)->alternateDeviceBase();
  ASSERT_NE(device, nullptr);
  fru(slots, 2)->deviceBaseIs(device);
  slot(slots, 2)->fruDel();
  links->owner.unmount(slots);
  links->owner.mount(slots);
  converge();
  EXPECT_EQ(slot(slotsCopy, 1)->alternateDeviceBase(), made);
  EXPECT_EQ(links->mirror.demuxer().referent(Zor::EntityId::of(idOn(links->owner, device))),
            made.get());
}

/// The records of a stream, and where each ends in it.
std::vector<std::size_t> recordEnds(Bytes const& stream) {
  std::vector<std::size_t> ends{0};
  for (auto const& record : decode(stream)) ends.push_back(ends.back() + record.bytes().size());
  return ends;
}

/// The mirror's host unmounts its copy of psu and mounts it again while the owner's stream is cut
/// at a record's end. Either the mount raises, and the link goes on as before, or the copy follows
/// the owner again.
/// Whether it raised.
bool remountCopyAt(Mirrored& test, Bytes const& down, std::size_t cut) {
  auto& links = *test.links;
  links.mirror.receive(std::span(down).first(cut));
  links.mirror.unmount(test.slotsCopy);
  bool raised = false;
  try {
    links.mirror.mount(test.slotsCopy);
  } catch (Zor::NameInUseException const& error) {
    raised = true;
    EXPECT_THAT(error.what(), testing::HasSubstr("has arrived on this link already"));
  }
  EXPECT_NO_THROW(links.mirror.receive(std::span(down).subspan(cut)));
  EXPECT_NO_THROW(links.settle());
  EXPECT_TRUE(links.owner.idle() && links.mirror.idle());
  for (auto* link : {&links.owner, &links.mirror}) EXPECT_EQ(link->demuxer().audit(), "");
  if (raised) return true;
  EXPECT_EQ(difference(dump(test.slots), dump(test.slotsCopy)), "");
  EXPECT_THAT(links.mirror.roots(), testing::Contains(test.slotsCopy));
  auto const watts = test.slot(test.slots, 1)->minPower().value() + 1;
  test.slot(test.slots, 1)->minPowerIs(Units::Watts(watts));
  links.settle();
  EXPECT_EQ(test.slot(test.slotsCopy, 1)->minPower().value(), watts);
  return false;
}

// On a new pair of links, wherever the owner's stream is cut: before the root's announcement has
// arrived whole, the copy is received; once it has, before its mount record as after it, the mount
// raises.
TEST_F(HostCalls, AMirrorThatMountsARootAgainOnANewPairIsReceivedIntoOrTold) {
  reconnect();
  auto const ends = recordEnds(drain(links->owner));
  for (std::size_t at = 0; at < ends.size(); ++at) {
    for (std::size_t const cut : {ends[at] - (at > 0), ends[at]}) {
      SCOPED_TRACE(testing::Message() << "cut at byte " << cut << ", after record " << at);
      reconnect();
      EXPECT_EQ(remountCopyAt(*this, drain(links->owner), cut), cut >= ends[1]);
    }
  }
}

// The mirror unmounts psu, and the owner unmounts it and mounts it again: wherever that stream is
// cut, the mirror's mount raises, or the copy follows the owner's new mount.
TEST_F(HostCalls, AMirrorThatMountsARootThatTheOwnerMountsAgainIsReceivedIntoOrTold) {
  auto const ends = [&] {
    links->mirror.unmount(slotsCopy);
    links->settle();
    links->owner.unmount(slots);
    links->owner.mount(slots);
    return recordEnds(drain(links->owner));
  }();
  for (std::size_t at = 0; at < ends.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "cut after record " << at);
    reconnect();
    converge();
    links->mirror.unmount(slotsCopy);
    links->settle();
    links->owner.unmount(slots);
    links->owner.mount(slots);
    auto const down = drain(links->owner);
    ASSERT_EQ(recordEnds(down), ends);
    bool const raised = remountCopyAt(*this, down, ends[at]);
    // Once the root's new announcement has arrived, the owner does not send it again.
    if (at + 1 == ends.size() - 1) {
      EXPECT_TRUE(raised);
    }
  }
}

/// The mirror's host takes an adapter off a copy in psu and unmounts psu, in either order, and puts
/// the adapter back, or another. The unmounted copy stays as it is while the owner changes it and
/// sends it whole again, the link keeps nothing of it, and neither end finds a fault.
void expectAnUnmountedCopyToStayWithAnAdapterOff(Mirrored& test) {
  using Dir = Ptr<ps::SlotDir> const&;
  struct Case {
    char const* what;
    std::function<Ptr<Zor::Entity>(Dir)> pick;
    /// The owner's id still names the unmounted copy, for what refers to it.
    bool referent = false;
  };
  Case const cases[] = {
      {"a fan", [](Dir dir) -> Ptr<Zor::Entity> { return Mirrored::fan(dir, 1); }},
      {"a supply", [](Dir dir) -> Ptr<Zor::Entity> { return Mirrored::fru(dir, 1); }},
      {"a slot", [](Dir dir) -> Ptr<Zor::Entity> { return Mirrored::slot(dir, 1); }},
      // A referent, which a read-only mirror's unmounted copy keeps for what refers to it.
      {"a device", [](Dir dir) -> Ptr<Zor::Entity> { return Mirrored::slot(dir, 1)->deviceBase(); },
       true},
  };
  for (auto const& [what, pick, referent] : cases) {
    if (referent && test.links->mirror.demuxer().bothEndsWrite()) continue;
    for (bool const offFirst : {true, false}) {
      for (bool const keep : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << what << (offFirst ? ", taken off first" : ", unmounted first")
                     << (keep ? ", the adapter kept" : ", the adapter let go"));
        test.reconnect();
        test.converge();
        auto& links = *test.links;
        auto const copy = pick(test.slotsCopy);
        auto const id = Zor::EntityId::of(idOn(links.owner, pick(test.slots)));
        Ptr<Adapter> kept;
        if (offFirst) kept = takeOff(links.mirror, copy);
        links.mirror.unmount(test.slotsCopy);
        if (!offFirst) kept = takeOff(links.mirror, copy);
        auto const before = dump(test.slotsCopy);
        auto const owners = links.owner.demuxer().reactor().size();
        if (!keep) kept = nullptr;
        putOn(links.mirror, copy);
        auto const fan = Mirrored::fan(test.slots, 1);
        fan->managedIs(!fan->managed());
        Mirrored::fru(test.slots, 1)->serialNumIs(Mirrored::fru(test.slots, 1)->serialNum() + "+");
        switchOff(links.owner, test.slots)->hasNotificationActiveIs(true);
        EXPECT_NO_THROW(links.settle());
        EXPECT_TRUE(links.owner.idle() && links.mirror.idle());
        for (auto* link : {&links.owner, &links.mirror}) EXPECT_EQ(link->demuxer().audit(true), "");
        EXPECT_EQ(difference(before, dump(test.slotsCopy)), "");
        // The owner has no entity of the mirror's for the copy.
        EXPECT_EQ(links.owner.demuxer().reactor().size(), owners);
        EXPECT_EQ(links.mirror.demuxer().referent(id), referent ? copy.get() : nullptr);
        EXPECT_NE(links.mirror.demuxer().ledger().entry(id).standing,
                  Zor::NboAttrLog::Ledger::Standing::lent);
      }
    }
  }
}

TEST_F(HostCalls, AnUnmountedCopyStaysAsItIsAroundAnAdapterTakenOff) {
  expectAnUnmountedCopyToStayWithAnAdapterOff(*this);
}

TEST_F(HostCallsWithMirrorWrites, AnUnmountedCopyStaysAsItIsAroundAnAdapterTakenOff) {
  expectAnUnmountedCopyToStayWithAnAdapterOff(*this);
}

// The mirror's host takes the root's adapter off and puts it back, after the root's unmount or
// around it. The root is in the unmounted copy as much as what is below it: nothing of the copy
// goes out, the owner keeps no entity of the mirror's, and the ends agree on every id.
TEST_F(HostCallsWithMirrorWrites, ARootPutBackInItsUnmountedCopySendsNothing) {
  for (bool const offFirst : {true, false}) {
    SCOPED_TRACE(offFirst ? "taken off first" : "unmounted first");
    reconnect();
    converge();
    Ptr<Adapter> kept;
    if (offFirst) kept = takeOff(links->mirror, slotsCopy);
    links->mirror.unmount(slotsCopy);
    if (!offFirst) kept = takeOff(links->mirror, slotsCopy);
    putOn(links->mirror, slotsCopy);
    auto const before = dump(slotsCopy);
    for (bool const again : {false, true}) {
      if (again) rework(slots);
      EXPECT_NO_THROW(links->settle());
      for (auto const* link : {&links->owner, &links->mirror})
        EXPECT_EQ(link->demuxer().audit(true), "");
    }
    for (auto const& adapter : links->owner.demuxer().reactor()) {
      EXPECT_NE(adapter->announcer(), Zor::StreamAdapter::Announcer::peer)
          << "the owner has a stray entity of the mirror's, id " << adapter->entityId().value();
    }
    EXPECT_EQ(difference(before, dump(slotsCopy)), "");
  }
}

// The owner unmounts psu, the mirror's host takes a copy's adapter off, before the owner's unmount
// or after, and the mirror unmounts psu too. Once the owner has let go of the root, the host puts
// the adapter back in the unmounted copy, and both ends mount psu again: the owner's new mount
// arrives into the copy, each copy stays the one that its host has, and follows the owner.
TEST_F(HostCallsWithMirrorWrites, AnUnmountedCopyThatTheOwnerMountsAgainKeepsItsCopies) {
  using Dir = Ptr<ps::SlotDir> const&;
  struct Case {
    char const* what;
    std::function<Ptr<Zor::Entity>(Dir)> pick;
  };
  Case const cases[] = {
      {"a fan", [](Dir dir) -> Ptr<Zor::Entity> { return fan(dir, 1); }},
      {"a supply", [](Dir dir) -> Ptr<Zor::Entity> { return fru(dir, 1); }},
      {"a slot", [](Dir dir) -> Ptr<Zor::Entity> { return slot(dir, 1); }},
  };
  for (auto const& [what, pick] : cases) {
    for (bool const offFirst : {true, false}) {
      SCOPED_TRACE(testing::Message() << what << (offFirst ? ", taken off first" : ""));
      reconnect();
      converge();
      auto const copy = pick(slotsCopy);
      Ptr<Adapter> kept;
      if (offFirst) kept = takeOff(links->mirror, copy);
      links->owner.unmount(slots);
      if (!offFirst) kept = takeOff(links->mirror, copy);
      links->mirror.unmount(slotsCopy);
      links->settle();
      putOn(links->mirror, copy);
      links->settle();
      links->owner.mount(slots);
      EXPECT_NO_THROW(links->mirror.mount(slotsCopy));
      rework(slots);
      converge();
      EXPECT_EQ(pick(slotsCopy), copy) << "the copy of " << what << " was replaced";
      expectSameIds(links->owner, links->mirror);
    }
  }
}

// The owner takes a fan's id back, by unmounting psu or moving the slot or the fru to a side link,
// and removes the fan, while the mirror's host has the fan's adapter off, in either order. The copy
// waits for the owner to announce the fan anew, and its host puts the adapter back; but the owner's
// next walk of the fru leaves the fan out. The copy has left its place and is its host's own: a
// writing mirror's adapter announces it, a read-only mirror's stays pending, and both ends agree on
// every id.
void expectACopyThatTheOwnersWalkLeavesOutToBeItsHosts(Mirrored& test, bool writes) {
  struct Case {
    char const* what;
    std::function<Ptr<Zor::Entity>(Ptr<ps::SlotDir> const&)> moved;
  };
  Case const cases[] = {
      {"psu unmounted", nullptr},
      {"the slot moved",
       [](Ptr<ps::SlotDir> const& dir) -> Ptr<Zor::Entity> { return Mirrored::slot(dir, 1); }},
      {"the fru moved",
       [](Ptr<ps::SlotDir> const& dir) -> Ptr<Zor::Entity> { return Mirrored::fru(dir, 1); }},
  };
  for (auto const& [what, moved] : cases) {
    for (bool const offFirst : {true, false}) {
      SCOPED_TRACE(testing::Message() << what << (offFirst ? ", the fan taken off first" : ""));
      if (!Mirrored::fan(test.slots, 1)) Mirrored::fru(test.slots, 1)->fanIs(ps::FanId(1));
      test.reconnect();
      test.converge();
      test.links->checksEnds = false;
      Connection beside(writes);
      auto const copy = Mirrored::fan(test.slotsCopy, 1);
      Ptr<Adapter> kept;
      if (offFirst) kept = takeOff(test.links->mirror, copy);
      if (moved) {
        move(moved(test.slots), test.links->owner, beside.owner);
      } else {
        test.links->owner.unmount(test.slots);
      }
      Mirrored::fru(test.slots, 1)->fanDel(ps::FanId(1));
      if (!offFirst) kept = takeOff(test.links->mirror, copy);
      settle({&*test.links, &beside});
      putOn(test.links->mirror, copy);
      settle({&*test.links, &beside});
      if (moved) {
        move(moved(test.slots), beside.owner, test.links->owner);
      } else {
        test.links->owner.mount(test.slots);
      }
      settle({&*test.links, &beside});
      EXPECT_EQ(copy->parent(), nullptr);
      auto const adapter = copy->zorNboAttrLogSa(test.links->mirror.demuxer().out());
      // A read-only mirror announces nothing: its adapter stays pending.
      EXPECT_EQ(adapter && adapter->isKnownToPeer(), writes);
      for (auto const* link : {&test.links->owner, &test.links->mirror})
        EXPECT_EQ(link->demuxer().audit(true), "");
      test.links->checksEnds = true;
      EXPECT_NO_THROW(test.converge());
      // The pending adapter of a read-only mirror has an id that the owner never hears of.
      if (writes) expectSameIds(test.links->owner, test.links->mirror);
    }
  }
}

TEST_F(HostCallsWithMirrorWrites, ACopyThatTheOwnersWalkLeavesOutIsItsHostsOwn) {
  expectACopyThatTheOwnersWalkLeavesOutToBeItsHosts(*this, true);
}

TEST_F(HostCalls, ACopyThatTheOwnersWalkLeavesOutIsItsHostsOwn) {
  expectACopyThatTheOwnersWalkLeavesOutToBeItsHosts(*this, false);
}

// One end's host takes a child's adapter off, or moves it to a side link, while the other end's
// host switches the parent's adapter off and on, so that the parent's whole state names the child
// by the id that the first end is releasing. The child is announced anew once both hear it, and
// each change reaches the other end. At the owner that is a fan; at the mirror, a fixed supply
// that it made and that its host takes off.
TEST_F(HostCallsWithMirrorWrites, AChildNamedByAnIdThatItsEndIsReleasingIsAnnouncedAnew) {
  struct Case {
    char const* what;
    bool byOwnersHost;
    bool moved;
  };
  Case const cases[] = {
      {"the owner's fan taken off", true, false},
      {"the owner's fan moved to a side link", true, true},
      {"the mirror's supply taken off", false, false},
  };
  for (auto const& [what, byOwnersHost, moved] : cases) {
    for (bool const settleBetween : {false, true}) {
      SCOPED_TRACE(testing::Message() << what << (settleBetween ? ", settled between" : ""));
      reconnect();
      converge();
      if (!byOwnersHost && !fixedCopy->powerSupplyFixed(SlotId(3))) {
        fixedCopy->powerSupplyFixedIs(SlotId(3))->requirementIs(Inventory::requirementOptional);
      }
      converge();
      Connection beside(true);
      auto& releasing = byOwnersHost ? links->owner : links->mirror;
      auto& walking = byOwnersHost ? links->mirror : links->owner;
      auto& besides = byOwnersHost ? beside.owner : beside.mirror;
      Ptr<Zor::Entity> const child =
          byOwnersHost ? Ptr<Zor::Entity>(fan(slots, 1)) : fixedCopy->powerSupplyFixed(SlotId(3));
      Ptr<Zor::Entity> const parent =
          byOwnersHost ? Ptr<Zor::Entity>(fru(slotsCopy, 1)) : Ptr<Zor::Entity>(fixed);
      Ptr<Adapter> kept;
      if (moved) {
        move(child, releasing, besides);
      } else {
        kept = takeOff(releasing, child);
      }
      if (settleBetween) settle({&*links, &beside});
      switchOff(walking, parent)->hasNotificationActiveIs(true);
      // The parent's whole state crosses the release.
      auto const released = drain(releasing);
      auto const walk = drain(walking);
      EXPECT_NO_THROW(releasing.receive(walk));
      EXPECT_NO_THROW(walking.receive(released));
      settle({&*links, &beside});
      if (moved) {
        move(child, besides, releasing);
      } else {
        putOn(releasing, child);
      }
      EXPECT_NO_THROW(converge());
      expectSameIds(links->owner, links->mirror);
      if (byOwnersHost) {
        fan(slots, 1)->managedIs(!fan(slots, 1)->managed());
        converge();
        fan(slotsCopy, 1)->managedIs(!fan(slotsCopy, 1)->managed());
        converge();
      } else {
        auto const supply = fixed->powerSupplyFixed(SlotId(3));
        supply->requirementIs(supply->requirement() == Inventory::requirementMandatory
                                  ? Inventory::requirementOptional
                                  : Inventory::requirementMandatory);
        converge();
        auto const copy = fixedCopy->powerSupplyFixed(SlotId(3));
        copy->capacityIs(Units::Watts(copy->capacity().value() + 1));
        converge();
      }
    }
  }
}

// The mirror's host takes a fan's adapter off, and the owner sends the fan's whole state, or its
// supply's, which announces the fan again under its id. The fan stays off the link until the host
// puts it back: what the owner sends meanwhile is lost, and the change after the put-back arrives.
TEST_F(HostCalls, AnAnnouncementOfAChildWhoseAdapterIsOffLeavesItOff) {
  struct Case {
    char const* what;
    std::function<void(HostCalls&)> announce;
  };
  Case const cases[] = {
      {"the fan's",
       [](HostCalls& test) {
         switchOff(test.links->owner, fan(test.slots, 1))->hasNotificationActiveIs(true);
       }},
      {"its supply's",
       [](HostCalls& test) {
         switchOff(test.links->owner, fru(test.slots, 1))->hasNotificationActiveIs(true);
       }},
  };
  for (auto const& [what, announce] : cases) {
    for (bool const keep : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << what << (keep ? ", the adapter kept" : ", the adapter let go"));
      reconnect();
      converge();
      auto const copy = fan(slotsCopy, 1);
      auto const id = Zor::EntityId::of(idOn(links->owner, fan(slots, 1)));
      auto kept = takeOff(links->mirror, copy);
      if (!keep) kept = nullptr;
      bool const managed = copy->managed();
      announce(*this);
      fan(slots, 1)->managedIs(!managed);
      EXPECT_NO_THROW(links->settle());
      EXPECT_EQ(links->mirror.demuxer().reactorOf(*copy), nullptr);
      EXPECT_EQ(copy->managed(), managed);
      EXPECT_EQ(fan(slotsCopy, 1), copy);
      for (auto* link : {&links->owner, &links->mirror}) EXPECT_EQ(link->demuxer().audit(), "");
      putOn(links->mirror, copy);
      for (bool const value : {managed, !managed}) {
        fan(slots, 1)->managedIs(value);
        links->settle();
      }
      EXPECT_EQ(copy->managed(), !managed);
      EXPECT_EQ(links->mirror.demuxer().referent(id), copy.get());
    }
  }
}

// The mirror's host moves a fru, or its slot, to a side link, which announces it there with the
// device that the fru refers to; the owner announces the device anew on the first link, after an
// unmount and a mount of its root or a put-back of its adapter. The device mirrors that owner
// alone: the side link's peer mirrors it from here. The first link stays open and, once the fru is
// back, the trees agree.
TEST_F(HostCallsWithMirrorWrites, WhatTheMirrorMovedToASideLinkLeavesItsReferentTheOwners) {
  auto const remount = [](Mirrored& test) {
    test.links->owner.unmount(test.slots);
    test.links->settle();
    test.links->owner.mount(test.slots);
  };
  auto const putBackDevice = [](Mirrored& test) {
    putBack(test.links->owner, Mirrored::slot(test.slots, 1)->deviceBase());
  };
  struct Case {
    char const* what;
    bool wholeSlot;
    std::function<void(Mirrored&)> announce;
  };
  for (auto const& [what, wholeSlot, announce] :
       {Case{"the fru moved, the root mounted again", false, remount},
        Case{"the slot moved, the root mounted again", true, remount},
        Case{"the fru moved, the device put back", false, putBackDevice}}) {
    SCOPED_TRACE(what);
    Connection beside(true);
    reconnect();
    converge();
    Ptr<Zor::Entity> const moved =
        wholeSlot ? Ptr<Zor::Entity>(slot(slotsCopy, 1)) : Ptr<Zor::Entity>(fru(slotsCopy, 1));
    move(moved, links->mirror, beside.mirror);
    settle({&*links, &beside});
    announce(*this);
    EXPECT_NO_THROW(settle({&*links, &beside}));
    move(moved, beside.mirror, links->mirror);
    EXPECT_NO_THROW(settle({&*links, &beside}));
    slot(slots, 1)->minPowerIs(Units::Watts(slot(slots, 1)->minPower().value() + 1));
    converge();
    expectSameIds(links->owner, links->mirror);
  }
}

// The owner's host takes psu's root adapter off, and the mirror waits for the root to come back
// into its copy, whose tree the first link still carries from that owner: a second owner's root
// that arrives meanwhile closes the second link at once, before anything of it is applied, and the
// first link goes on.
TEST_F(HostCalls, ARootWhoseOwnerTookItsAdapterOffStillMirrorsThatOwner) {
  takeOff(links->owner, slots);
  links->settle();
  auto const before = dump(slotsCopy);
  Connection second;
  second.owner.mount(populatedSlotDir(1));
  second.mirror.mount(slotsCopy);
  EXPECT_THAT([&] { second.settle(); },
              testing::ThrowsMessage<Zor::NameInUseException>(
                  testing::HasSubstr(": psu mirrors another link's owner")));
  EXPECT_EQ(difference(before, dump(slotsCopy)), "") << "nothing of it was applied";
  putOn(links->owner, slots);
  rework(slots);
  converge();
  expectSameIds(links->owner, links->mirror);
}

/// Both ends' hosts take psu's root adapter off, the mirror's first, and the mirror's host puts its
/// adapter back first, before the owner's release arrives or after; a fan's adapter is off at the
/// mirror meanwhile, or not. The owner's root arrives into the host's copy, which roots() lists,
/// and the owner's later changes reach it.
void expectARootTakenOffAtBothEndsToComeBackIntoTheCopy(Mirrored& test) {
  for (bool const releaseFirst : {false, true}) {
    for (bool const fanOff : {false, true}) {
      SCOPED_TRACE(testing::Message() << (releaseFirst ? "the release first" : "the put-back first")
                                      << (fanOff ? ", a fan's adapter off" : ""));
      test.reconnect();
      test.converge();
      auto& links = *test.links;
      auto const fanCopy = Mirrored::fan(test.slotsCopy, 1);
      Ptr<Adapter> fanKept;
      if (fanOff) fanKept = takeOff(links.mirror, fanCopy);
      auto const mirrors = takeOff(links.mirror, test.slotsCopy);
      auto const owners = takeOff(links.owner, test.slots);
      if (releaseFirst) links.mirror.receive(drain(links.owner));
      putOn(links.mirror, test.slotsCopy);
      putOn(links.owner, test.slots);
      EXPECT_NO_THROW(links.settle());
      if (fanOff) putOn(links.mirror, fanCopy);
      EXPECT_NO_THROW(links.settle());
      EXPECT_THAT(links.mirror.roots(), testing::Contains(test.slotsCopy));
      auto const slot = Mirrored::slot(test.slots, 1);
      slot->minPowerIs(Units::Watts(slot->minPower().value() + 1));
      Mirrored::fan(test.slots, 1)->managedIs(!Mirrored::fan(test.slots, 1)->managed());
      test.converge();
      EXPECT_EQ(Mirrored::fan(test.slotsCopy, 1), fanCopy);
      expectSameIds(links.owner, links.mirror);
    }
  }
}

TEST_F(HostCalls, ARootTakenOffAtBothEndsComesBackIntoTheCopy) {
  expectARootTakenOffAtBothEndsToComeBackIntoTheCopy(*this);
}

TEST_F(HostCallsWithMirrorWrites, ARootTakenOffAtBothEndsComesBackIntoTheCopy) {
  expectARootTakenOffAtBothEndsToComeBackIntoTheCopy(*this);
}

/// A writing mirror unmounts aux, and a reference from psu then leads into its copy of aux: the
/// owner's fru points at aux's device, or the mirror's host points the copy at its own copy of that
/// device. The copy of the device stays unfollowed under the owner's id, and whatever the mirror
/// writes of the fru afterwards, its whole state too, leads the owner's fru to the owner's own
/// device, never to a new one.
void referIntoAnUnmountedCopy(HostCallsWithMirrorWrites& test, bool atTheMirror) {
  auto& links = *test.links;
  auto const& copy = test.slotsCopy;
  test.mountAux();
  auto const device = test.slot(test.aux, 2)->deviceBase();
  auto const deviceCopy = test.slot(test.auxCopy, 2)->deviceBase();
  links.mirror.unmount(test.auxCopy);
  test.converge();
  if (atTheMirror) {
    test.fru(copy, 1)->deviceBaseIs(deviceCopy);
  } else {
    test.fru(test.slots, 1)->deviceBaseIs(device);
  }
  links.settle();
  EXPECT_EQ(test.fru(test.slots, 1)->deviceBase(), device);
  EXPECT_EQ(test.fru(copy, 1)->deviceBase(), deviceCopy);
  // The whole state of the fru, and then the reference alone.
  switchOff(links.mirror, test.fru(copy, 1))->hasNotificationActiveIs(true);
  links.settle();
  EXPECT_EQ(test.fru(test.slots, 1)->deviceBase(), device);
  test.fru(copy, 1)->deviceBaseIs(nullptr);
  test.fru(copy, 1)->deviceBaseIs(deviceCopy);
  links.settle();
  EXPECT_EQ(test.fru(test.slots, 1)->deviceBase(), device);
  for (auto const* link : {&links.owner, &links.mirror}) EXPECT_EQ(link->demuxer().audit(true), "");
}

// A writing mirror's host takes the adapter off the root or a slot of psu, or moves the slot to a
// side link, unmounts psu, brings the adapter back in the unmounted copy, and switches it off and
// on. What is pending there is the owner's to announce: the switch writes nothing of the copy, the
// owner's link stays open with no entity of the mirror's, and the copy stays as it is.
TEST_F(HostCallsWithMirrorWrites, AnAdapterSwitchedOnInAnUnmountedCopySendsNothing) {
  struct Case {
    char const* what;
    bool moves;
    std::function<Ptr<Zor::Entity>(Ptr<ps::SlotDir> const&)> pick;
  };
  Case const cases[] = {
      {"the root put back", false,
       [](Ptr<ps::SlotDir> const& dir) -> Ptr<Zor::Entity> { return dir; }},
      {"a slot put back", false,
       [](Ptr<ps::SlotDir> const& dir) -> Ptr<Zor::Entity> { return slot(dir, 1); }},
      {"a slot moved back", true,
       [](Ptr<ps::SlotDir> const& dir) -> Ptr<Zor::Entity> { return slot(dir, 1); }},
  };
  for (auto const& [what, moves, pick] : cases) {
    SCOPED_TRACE(what);
    reconnect();
    converge();
    Connection beside(true);
    auto const copy = pick(slotsCopy);
    Ptr<Adapter> kept;
    if (moves) {
      move(copy, links->mirror, beside.mirror);
    } else {
      kept = takeOff(links->mirror, copy);
    }
    links->mirror.unmount(slotsCopy);
    if (moves) {
      move(copy, beside.mirror, links->mirror);
    } else {
      putOn(links->mirror, copy);
    }
    auto const before = dump(slotsCopy);
    switchOff(links->mirror, copy)->hasNotificationActiveIs(true);
    EXPECT_NO_THROW(settle({&*links, &beside}));
    EXPECT_NO_THROW(links->owner.output());
    for (auto const& adapter : links->owner.demuxer().reactor()) {
      EXPECT_NE(adapter->announcer(), Zor::StreamAdapter::Announcer::peer)
          << "the owner has a stray entity of the mirror's, id " << adapter->entityId().value();
    }
    for (auto const* link : {&links->owner, &links->mirror})
      EXPECT_EQ(link->demuxer().audit(true), "");
    EXPECT_EQ(difference(before, dump(slotsCopy)), "");
  }
}

// A writing mirror's host takes the adapter off a device in aux, before aux's unmount or after it,
// and puts it back in the unmounted copy. The link keeps the device under the owner's id, as a
// referent with no state to follow: the put-back takes that id, and a reference from psu that the
// owner sets, or that the mirror writes whole again, leads to the copy and to the owner's device.
TEST_F(HostCallsWithMirrorWrites, AReferentPutBackInAnUnmountedCopyKeepsTheOwnersId) {
  mountAux();
  for (bool const offFirst : {true, false}) {
    SCOPED_TRACE(offFirst ? "taken off first" : "unmounted first");
    fru(slots, 1)->deviceBaseIs(nullptr);
    converge();
    auto const device = slot(aux, 2)->deviceBase();
    auto const copy = slot(auxCopy, 2)->deviceBase();
    auto const id = Zor::EntityId::of(idOn(links->owner, device));
    Ptr<Adapter> kept;
    if (offFirst) kept = takeOff(links->mirror, copy);
    links->mirror.unmount(auxCopy);
    if (!offFirst) kept = takeOff(links->mirror, copy);
    putOn(links->mirror, copy);
    EXPECT_NO_THROW(links->settle());
    for (auto const* link : {&links->owner, &links->mirror})
      EXPECT_EQ(link->demuxer().audit(true), "");
    EXPECT_EQ(links->mirror.demuxer().referent(id), copy.get());
    fru(slots, 1)->deviceBaseIs(device);
    EXPECT_NO_THROW(links->settle());
    EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), copy);
    switchOff(links->mirror, fru(slotsCopy, 1))->hasNotificationActiveIs(true);
    EXPECT_NO_THROW(links->settle());
    EXPECT_EQ(fru(slots, 1)->deviceBase(), device);
    for (auto const* link : {&links->owner, &links->mirror})
      EXPECT_EQ(link->demuxer().audit(true), "");
    fru(slots, 1)->deviceBaseIs(nullptr);
    reconnect();
    links->mount(aux, auxCopy);
    converge();
  }
}

TEST_F(HostCallsWithMirrorWrites, AReferenceThatTheOwnerSetsIntoAnUnmountedCopyLeadsToItsEntity) {
  referIntoAnUnmountedCopy(*this, false);
}

TEST_F(HostCallsWithMirrorWrites, AReferenceThatTheMirrorSetsIntoAnUnmountedCopyLeadsToItsEntity) {
  referIntoAnUnmountedCopy(*this, true);
}

/// A writing mirror's host has slot 1's adapter off, switched off or taken off, while the owner's
/// host takes the adapter off the Gpo to which the slot refers, and puts it back: the owner writes
/// the slot's reference to the Gpo's new id again, which the mirror's slot does not hear. Once the
/// slot is back and has sent its whole state, both slots lead to their own Gpo, and the mirror's
/// leads to the copy that the Gpo's id names, the one that the other slots lead to.
void takeAReferentOffWhileItsHolderIsOff(HostCallsWithMirrorWrites& test, bool switched) {
  auto& links = *test.links;
  auto const gpo = test.slot(test.slots, 1)->present();
  auto const slotCopy = test.slot(test.slotsCopy, 1);
  auto const gpoCopy = slotCopy->present();
  auto const off = switched ? switchOff(links.mirror, slotCopy) : takeOff(links.mirror, slotCopy);
  takeOff(links.owner, gpo);
  links.settle();
  putOn(links.owner, gpo);
  links.settle();
  if (switched) {
    off->hasNotificationActiveIs(true);
  } else {
    putOn(links.mirror, slotCopy);
  }
  links.settle();
  // Its whole state.
  putBack(links.mirror, slotCopy);
  links.settle();
  EXPECT_EQ(test.slot(test.slots, 1)->present(), gpo);
  auto const id = Zor::EntityId::of(idOn(links.owner, gpo));
  EXPECT_EQ(links.mirror.demuxer().referent(id), slotCopy->present().get());
  EXPECT_EQ(slotCopy->present(), gpoCopy);
  for (auto const* link : {&links.owner, &links.mirror}) EXPECT_EQ(link->demuxer().audit(true), "");
}

TEST_F(HostCallsWithMirrorWrites,
       AReferentTakenOffWhileItsHoldersAdapterIsSwitchedOffKeepsOneCopy) {
  takeAReferentOffWhileItsHolderIsOff(*this, true);
}

TEST_F(HostCallsWithMirrorWrites, AReferentTakenOffWhileItsHoldersAdapterIsOffKeepsOneCopy) {
  takeAReferentOffWhileItsHolderIsOff(*this, false);
}

// The mirror's host makes a slot with a device in aux, which reaches the owner; the owner's host
// points a fru in psu at that device and unmounts aux and mounts it again, with the reference on
// its way or still waiting in the fru's turn behind a long text, and maybe with all that the owner
// writes arriving before anything that the mirror writes in answer. The mirror's slot keeps its
// own device, which the fru's copy leads to and the owner's id for the device names.
TEST_F(HostCallsWithMirrorWrites, AMirrorsDeviceThatTheOwnerRefersToAcrossARemountKeepsItsCopy) {
  mountAux();
  for (auto const& [waits, ownerFirst] : {std::pair{false, false}, {true, false}, {true, true}}) {
    SCOPED_TRACE(testing::Message()
                 << (waits ? "the reference waits" : "the reference is on its way")
                 << (ownerFirst ? ", the owner's stream first" : ""));
    auto const key = SlotId(ownerFirst ? 10 : waits ? 9 : 8);
    auto const made = auxCopy->powerSupplySlotIs(key)->deviceBaseIs(
        "made", Hardware::SmbusDeviceId(0x28 + key.value() - 8));
    converge();
    auto const device = aux->powerSupplySlot(key)->deviceBase();
    ASSERT_NE(device, nullptr);
    if (waits) fru(slots, 2)->descriptionIs(textOfSize(300'000));
    fru(slots, 1)->deviceBaseIs(device);
    links->owner.unmount(aux);
    links->owner.mount(aux);
    if (ownerFirst) {
      Bytes up;
      for (auto down = drain(links->owner); !down.empty(); down = drain(links->owner)) {
        links->mirror.receive(down);
        auto const answer = drain(links->mirror);
        up.insert(up.end(), answer.begin(), answer.end());
      }
      links->owner.receive(up);
    }
    converge();
    EXPECT_EQ(auxCopy->powerSupplySlot(key)->deviceBase(), made);
    EXPECT_EQ(fru(slotsCopy, 1)->deviceBase(), made);
    auto const id = Zor::EntityId::of(idOn(links->owner, device));
    EXPECT_EQ(links->mirror.demuxer().referent(id), made.get());
    for (auto const* link : {&links->owner, &links->mirror})
      EXPECT_EQ(link->demuxer().audit(true), "");
  }
}

// The mirror's host has a slot's or a fru's adapter off, and maybe its first child's too, while the
// owner announces a child under it anew: the owner's host takes the slot's device off and puts it
// back, or switches the fru off and on, the owner gives the slot a new device and points the fru
// at it, or it replaces a fan, or adds one. The announcement is lost, but the mirror keeps the
// child's id: the link stays open, the ends agree on every id, a child of the copy in that place
// takes the id with its old values, one that is off stays off, and a reference to a child that the
// copy lacks is lost. Once the adapters are back and the owner has done it again, the trees are
// equal.
void expectAChildAnnouncedUnderAnAdapterThatIsOffToKeepItsId(Mirrored& test) {
  using Dir = Ptr<ps::SlotDir> const&;
  struct Case {
    char const* what;
    bool fruOff;
    std::function<void(Link&, Dir)> announce;
  };
  Case const cases[] = {
      {"the device put back", false,
       [](Link& owner, Dir dir) { putBack(owner, Mirrored::slot(dir, 1)->deviceBase()); }},
      {"the fru switched off and on", false,
       [](Link& owner, Dir dir) {
         switchOff(owner, Mirrored::fru(dir, 1))->hasNotificationActiveIs(true);
       }},
      {"the fru that is off switched off and on", true,
       [](Link& owner, Dir dir) {
         switchOff(owner, Mirrored::fru(dir, 1))->hasNotificationActiveIs(true);
       }},
      {"a new device referred to", false,
       [](Link&, Dir dir) {
         auto const slot = Mirrored::slot(dir, 1);
         auto const id = slot->deviceBase()->deviceId().value();
         slot->deviceBaseIs("pmbus", Hardware::SmbusDeviceId(id + 1));
         slot->fru()->deviceBaseIs(slot->deviceBase());
       }},
      {"the fan replaced", true,
       [](Link&, Dir dir) {
         Mirrored::fru(dir, 1)->fanDel(ps::FanId(1));
         Mirrored::fru(dir, 1)->fanIs(ps::FanId(1));
       }},
      {"a new fan", true,
       [](Link&, Dir dir) {
         Mirrored::fru(dir, 1)->fanDel(ps::FanId(9));
         Mirrored::fru(dir, 1)->fanIs(ps::FanId(9));
       }},
  };
  for (auto const& [what, fruOff, announce] : cases) {
    for (bool const childToo : {false, true}) {
      // A reference that the owner changes while the holder is off is lost, as the README says.
      if (childToo && std::string(what) == "a new device referred to") continue;
      SCOPED_TRACE(testing::Message() << what << (childToo ? ", its child off too" : ""));
      test.reconnect();
      test.converge();
      auto& links = *test.links;
      auto const fru = Mirrored::fru(test.slotsCopy, 1);
      auto const copy =
          fruOff ? Ptr<Zor::Entity>(fru) : Ptr<Zor::Entity>(Mirrored::slot(test.slotsCopy, 1));
      auto const child = fruOff ? Ptr<Zor::Entity>(fru->fan(ps::FanId(1))) : Ptr<Zor::Entity>(fru);
      auto const kept = takeOff(links.mirror, copy);
      auto const childKept = childToo ? takeOff(links.mirror, child) : nullptr;
      announce(links.owner, test.slots);
      EXPECT_NO_THROW(links.settle());
      EXPECT_EQ(links.mirror.demuxer().reactorOf(*copy), nullptr);
      putOn(links.mirror, copy);
      if (childToo) putOn(links.mirror, child);
      EXPECT_NO_THROW(links.settle());
      announce(links.owner, test.slots);
      auto const slot = Mirrored::slot(test.slots, 1);
      slot->minPowerIs(Units::Watts(slot->minPower().value() + 1));
      test.converge();
      expectSameIds(links.owner, links.mirror);
      auto const device = Zor::EntityId::of(idOn(links.owner, slot->deviceBase()));
      EXPECT_EQ(links.mirror.demuxer().referent(device),
                Mirrored::slot(test.slotsCopy, 1)->deviceBase().get());
    }
  }
}

TEST_F(HostCalls, AChildAnnouncedUnderAnAdapterThatIsOffKeepsItsId) {
  expectAChildAnnouncedUnderAnAdapterThatIsOffToKeepItsId(*this);
}

TEST_F(HostCallsWithMirrorWrites, AChildAnnouncedUnderAnAdapterThatIsOffKeepsItsId) {
  expectAChildAnnouncedUnderAnAdapterThatIsOffToKeepItsId(*this);
}

// The owner's host takes a slot's or a fru's adapter off while a writing mirror adds a fan under
// its copy, or replaces the slot's device: the owner drops what the mirror announced under the id
// that it released, and the mirror keeps its entity on the link under its parent's old id. Once
// the owner's adapter is back, the mirror announces it again under the parent's new id: the trees
// are equal and the ends agree on every id, and what the mirror's host does again reaches the
// owner.
TEST_F(HostCallsWithMirrorWrites,
       AChildThatTheMirrorAnnouncesUnderAnAdapterThatTheOwnerTookOffComesAgain) {
  using Dir = Ptr<ps::SlotDir> const&;
  struct Case {
    char const* what;
    bool fruOff;
    std::function<void(Dir)> announce;
  };
  Case const cases[] = {
      {"a new fan", true,
       [](Dir dir) {
         fru(dir, 1)->fanDel(ps::FanId(9));
         fru(dir, 1)->fanIs(ps::FanId(9));
       }},
      {"a new fan in the slot", false,
       [](Dir dir) {
         fru(dir, 1)->fanDel(ps::FanId(9));
         fru(dir, 1)->fanIs(ps::FanId(9));
       }},
      {"a new device", false,
       [](Dir dir) {
         auto const id = slot(dir, 1)->deviceBase()->deviceId().value();
         slot(dir, 1)->deviceBaseIs("pmbus", Hardware::SmbusDeviceId(id + 1));
       }},
  };
  for (auto const& [what, fruOff, announce] : cases) {
    SCOPED_TRACE(what);
    reconnect();
    converge();
    auto const original =
        fruOff ? Ptr<Zor::Entity>(fru(slots, 1)) : Ptr<Zor::Entity>(slot(slots, 1));
    auto const kept = takeOff(links->owner, original);
    announce(slotsCopy);
    EXPECT_NO_THROW(links->settle());
    putOn(links->owner, original);
    converge();
    expectSameIds(links->owner, links->mirror);
    announce(slotsCopy);
    converge();
    expectSameIds(links->owner, links->mirror);
  }
}

// The mirror's host moves a slot to a side link and back: its descendants, which left the link with
// it and stayed lent meanwhile, come back with it, though a read-only mirror writes no walk that
// would bring them. The owner's changes to them arrive, whether they were made while the slot was
// away (and lost then) or after.
void expectTheDescendantsOfACopyMovedAwayAndBackToComeBack(Mirrored& test) {
  for (bool const changedMeanwhile : {false, true}) {
    SCOPED_TRACE(changedMeanwhile ? "changed meanwhile" : "changed after");
    test.reconnect();
    test.converge();
    auto& links = *test.links;
    Connection beside(links.mirror.demuxer().bothEndsWrite());
    auto const copy = Mirrored::slot(test.slotsCopy, 1);
    auto const fan = Mirrored::fan(test.slots, 1);
    move(copy, links.mirror, beside.mirror);
    if (changedMeanwhile) fan->managedIs(!fan->managed());
    EXPECT_NO_THROW(settle({&links, &beside}));
    move(copy, beside.mirror, links.mirror);
    EXPECT_NO_THROW(settle({&links, &beside}));
    links.mirror.demuxer().ledger().forEachLent([&](Zor::EntityId const& id, auto const&) {
      ADD_FAILURE() << "id " << id.value() << " is still lent";
    });
    fan->managedIs(!fan->managed());
    if (changedMeanwhile) fan->managedIs(!fan->managed());
    Mirrored::fru(test.slots, 1)->deviceBaseIs(nullptr);
    test.converge();
    expectSameIds(links.owner, links.mirror);
  }
}

TEST_F(HostCalls, TheDescendantsOfACopyMovedAwayAndBackComeBack) {
  expectTheDescendantsOfACopyMovedAwayAndBackToComeBack(*this);
}

TEST_F(HostCallsWithMirrorWrites, TheDescendantsOfACopyMovedAwayAndBackComeBack) {
  expectTheDescendantsOfACopyMovedAwayAndBackToComeBack(*this);
}

} // namespace
} // namespace test

namespace test {
namespace {

/// Both ends' hosts take the same entity off before either hears of the other, the owner's by
/// taking its adapter off or moving it to a side link, and both put it back: the owner announces it
/// anew, and the mirror's host's copy, in its place, takes the new id.
void expectAnEntityTakenOffAtBothEndsToKeepItsCopy(Mirrored& test) {
  using Get = Ptr<Zor::Entity> (*)(Ptr<ps::SlotDir> const&);
  std::pair<char const*, Get> const targets[] = {
      {"fan", [](auto const& dir) -> Ptr<Zor::Entity> { return Mirrored::fan(dir, 1); }},
      {"fru", [](auto const& dir) -> Ptr<Zor::Entity> { return Mirrored::fru(dir, 1); }},
      {"slot", [](auto const& dir) -> Ptr<Zor::Entity> { return Mirrored::slot(dir, 1); }},
  };
  for (auto const& [name, get] : targets) {
    for (auto const& [moved, settled] :
         {std::pair(false, false), {false, true}, {true, false}, {true, true}}) {
      SCOPED_TRACE(testing::Message() << name << (moved ? ", moved away at the owner" : "")
                                      << (settled ? ", settled while both are off" : ""));
      test.reconnect();
      test.converge();
      auto& links = *test.links;
      Connection beside(links.mirror.demuxer().bothEndsWrite());
      auto const original = get(test.slots);
      auto const copy = get(test.slotsCopy);
      if (moved) move(original, links.owner, beside.owner);
      if (!moved) takeOff(links.owner, original);
      takeOff(links.mirror, copy);
      if (settled) {
        EXPECT_NO_THROW(settle({&links, &beside}));
      }
      if (moved) {
        move(original, beside.owner, links.owner);
      } else {
        putOn(links.owner, original);
      }
      putOn(links.mirror, copy);
      // What each end sends then crosses what the other sends.
      beside.settle();
      auto const down = drain(links.owner);
      auto const up = drain(links.mirror);
      EXPECT_NO_THROW(links.mirror.receive(down));
      EXPECT_NO_THROW(links.owner.receive(up));
      EXPECT_NO_THROW(settle({&links, &beside}));
      EXPECT_EQ(get(test.slots), original);
      EXPECT_EQ(get(test.slotsCopy), copy);
      auto const id = Zor::EntityId::of(idOn(links.owner, original));
      EXPECT_EQ(links.mirror.demuxer().referent(id), copy.get());
      Mirrored::fan(test.slots, 1)->managedIs(!Mirrored::fan(test.slots, 1)->managed());
      test.converge();
      expectSameIds(links.owner, links.mirror);
    }
  }
}

TEST_F(HostCalls, AnEntityTakenOffAtBothEndsKeepsItsCopy) {
  expectAnEntityTakenOffAtBothEndsToKeepItsCopy(*this);
}

TEST_F(HostCallsWithMirrorWrites, AnEntityTakenOffAtBothEndsKeepsItsCopy) {
  expectAnEntityTakenOffAtBothEndsToKeepItsCopy(*this);
}

// The owner's host takes a slot, a fru or a fan off the link, and its release reaches a writing
// mirror, whose host then switches the root's adapter off and on: the whole state of the root names
// the copy, which the owner no longer has on the link. The owner's host switches its root off and
// on too, or puts the adapter back, and what each end sends crosses what the other sends; or it
// keeps the adapter off, and the mirror's whole state brings the entity back onto the link. Each
// end keeps its own object, the owner's id names the copy in its place, and the owner's next change
// reaches it.
TEST_F(HostCallsWithMirrorWrites, AWalkOfACopyWhoseIdTheOwnerWithdrewKeepsOneCopy) {
  struct Case {
    char const* name;
    std::function<Ptr<Zor::Entity>(Ptr<ps::SlotDir> const&)> get;
  };
  std::vector<Case> const cases = {
      {"fan", [](auto const& dir) { return Ptr<Zor::Entity>(fan(dir, 1)); }},
      {"fru", [](auto const& dir) { return Ptr<Zor::Entity>(fru(dir, 1)); }},
      {"slot", [](auto const& dir) { return Ptr<Zor::Entity>(slot(dir, 1)); }},
  };
  enum class Then : std::uint8_t { switched, putBack, leftOff };
  for (auto const& [name, get] : cases) {
    for (auto const then : {Then::switched, Then::putBack, Then::leftOff}) {
      SCOPED_TRACE(std::string(name) + (then == Then::switched ? ", the owner's root switched"
                                        : then == Then::putBack
                                            ? ", the owner's adapter put back"
                                            : ", the owner's adapter left off"));
      auto const original = get(slots);
      auto const copy = get(slotsCopy);
      takeOff(links->owner, original);
      converge();
      switchOff(links->mirror, slotsCopy)->hasNotificationActiveIs(true);
      if (then == Then::switched) switchOff(links->owner, slots)->hasNotificationActiveIs(true);
      if (then != Then::leftOff) putOn(links->owner, original);
      auto const down = drain(links->owner);
      auto const up = drain(links->mirror);
      links->mirror.receive(down);
      links->owner.receive(up);
      converge();
      EXPECT_EQ(get(slots), original) << "the owner's " << name << " was replaced";
      EXPECT_EQ(get(slotsCopy), copy) << "the copy of " << name << " was replaced";
      auto const id = Zor::EntityId::of(idOn(links->owner, original));
      EXPECT_EQ(links->mirror.demuxer().referent(id), copy.get())
          << "the mirror's id of " << name << " names another copy than the one in its place";
      auto const changed = fan(slots, 1);
      changed->managedIs(!changed->managed());
      converge();
      EXPECT_EQ(fan(slotsCopy, 1)->managed(), changed->managed());
      expectSameIds(links->owner, links->mirror);
      if (then == Then::leftOff) putOn(links->owner, original);
      converge();
    }
  }
}

} // namespace
} // namespace test

namespace test {
namespace {

/// The mirror's host moves an entity to a side link, then an ancestor of it, and brings them back
/// in either order, the ancestor first or the entity: once the ancestor is back, every id that left
/// the link with either is on it again, and the owner's changes reach both.
void expectNestedMovesToComeBack(Mirrored& test) {
  using Get = Ptr<Zor::Entity> (*)(Ptr<ps::SlotDir> const&);
  Get const fan = [](auto const& dir) -> Ptr<Zor::Entity> { return Mirrored::fan(dir, 1); };
  Get const fru = [](auto const& dir) -> Ptr<Zor::Entity> { return Mirrored::fru(dir, 1); };
  Get const slot = [](auto const& dir) -> Ptr<Zor::Entity> { return Mirrored::slot(dir, 1); };
  Get const device = [](auto const& dir) -> Ptr<Zor::Entity> {
    return Mirrored::slot(dir, 1)->deviceBase();
  };
  struct Case {
    char const* what;
    Get entity;
    Get ancestor;
  };
  Case const cases[] = {{"a fan, then its fru", fan, fru},
                        {"a fru, then its slot", fru, slot},
                        {"a device, then its slot", device, slot}};
  for (auto const& [what, entity, ancestor] : cases) {
    for (bool const ancestorFirst : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << what
                   << (ancestorFirst ? ", the ancestor back first" : ", the entity back first"));
      test.reconnect();
      test.converge();
      auto& links = *test.links;
      Connection beside(links.mirror.demuxer().bothEndsWrite());
      auto const copy = entity(test.slotsCopy);
      auto const above = ancestor(test.slotsCopy);
      move(copy, links.mirror, beside.mirror);
      move(above, links.mirror, beside.mirror);
      EXPECT_NO_THROW(settle({&links, &beside}));
      auto const back = [&](Ptr<Zor::Entity> const& moved) {
        if (moved->zorNboAttrLogSa(beside.mirror.demuxer().out()))
          move(moved, beside.mirror, links.mirror);
        EXPECT_NO_THROW(settle({&links, &beside}));
      };
      back(ancestorFirst ? above : copy);
      back(ancestorFirst ? copy : above);
      links.mirror.demuxer().ledger().forEachLent([&](Zor::EntityId const& id, auto const& kept) {
        ADD_FAILURE() << "id " << id.value() << " is still lent for "
                      << kept.entity->fullName().view();
      });
      Mirrored::fan(test.slots, 1)->managedIs(!Mirrored::fan(test.slots, 1)->managed());
      Mirrored::fru(test.slots, 1)->deviceBaseIs(nullptr);
      Mirrored::slot(test.slots, 1)
          ->invertFanDirectionIs(!Mirrored::slot(test.slots, 1)->invertFanDirection());
      test.converge();
      expectSameIds(links.owner, links.mirror);
      EXPECT_EQ(entity(test.slotsCopy), copy);
    }
  }
}

TEST_F(HostCalls, NestedMovesToASideLinkComeBack) { expectNestedMovesToComeBack(*this); }

} // namespace
} // namespace test

namespace test {
namespace {

// The mirror's host has a fru's adapter off while the owner's host switches an ancestor's off, and
// the owner adds a fan to the fru: the whole state that the owner's ancestor owes when it is
// switched on again names the fan, which the mirror did not take while the fru was off.
TEST_F(HostCalls, AChildAddedWhileTheMirrorHasItsParentOffIsTakenWhenTheParentIsBack) {
  for (bool const root : {true, false}) {
    SCOPED_TRACE(root ? "the root switched off" : "the slot switched off");
    reconnect();
    converge();
    auto const kept = takeOff(links->mirror, fru(slotsCopy, 1));
    auto const off = root ? Ptr<Zor::Entity>(slots) : Ptr<Zor::Entity>(slot(slots, 1));
    auto const adapter = switchOff(links->owner, off);
    fru(slots, 1)->fanIs(ps::FanId(9));
    EXPECT_NO_THROW(links->settle());
    adapter->hasNotificationActiveIs(true);
    putOn(links->mirror, fru(slotsCopy, 1));
    EXPECT_NO_THROW(links->settle());
    fru(slots, 1)->fanDel(ps::FanId(9));
    fru(slots, 1)->fanIs(ps::FanId(9));
    converge();
    expectSameIds(links->owner, links->mirror);
  }
}

} // namespace
} // namespace test

namespace test {
namespace {

/// The mirror's host moves a fru and the device that it refers to to a side link, in either order,
/// and brings the device back first: the link stays open, and once the fru is back too the ids and
/// the trees agree.
void expectAReferentBackBeforeItsHolderToKeepTheLinkOpen(Mirrored& test) {
  for (bool const holderFirst : {true, false}) {
    SCOPED_TRACE(holderFirst ? "the fru moved first" : "the device moved first");
    Mirrored::fru(test.slots, 1)->deviceBaseIs(Mirrored::slot(test.slots, 1)->deviceBase());
    test.reconnect();
    test.converge();
    auto& links = *test.links;
    Connection beside(links.mirror.demuxer().bothEndsWrite());
    auto const holder = Mirrored::fru(test.slotsCopy, 1);
    auto const referent = Mirrored::slot(test.slotsCopy, 1)->deviceBase();
    ASSERT_EQ(holder->deviceBase(), referent);
    move(holderFirst ? Ptr<Zor::Entity>(holder) : referent, links.mirror, beside.mirror);
    move(holderFirst ? referent : Ptr<Zor::Entity>(holder), links.mirror, beside.mirror);
    EXPECT_NO_THROW(settle({&links, &beside}));
    move(referent, beside.mirror, links.mirror);
    EXPECT_NO_THROW(settle({&links, &beside}));
    move(holder, beside.mirror, links.mirror);
    EXPECT_NO_THROW(settle({&links, &beside}));
    Mirrored::fan(test.slots, 1)->managedIs(!Mirrored::fan(test.slots, 1)->managed());
    Mirrored::fru(test.slots, 1)->deviceBaseIs(nullptr);
    test.converge();
    expectSameIds(links.owner, links.mirror);
  }
}

TEST_F(HostCalls, AReferentBackBeforeItsHolderKeepsTheLinkOpen) {
  expectAReferentBackBeforeItsHolderToKeepTheLinkOpen(*this);
}

} // namespace
} // namespace test

namespace test {
namespace {

// The owner's host takes a root's adapter off and puts it back, which announces the root's tree
// anew under new ids, and changes a slot; before that arrives, the read-only mirror's host moves
// the slot's copy to a side link. The copy stays off the link until the host brings it back, the
// link stays open, and the owner's later changes reach it.
TEST_F(HostCalls, ACopyMovedAwayWhileTheOwnerAnnouncesItAnewStaysOffTheLink) {
  Connection beside(false);
  auto const original = slot(slots, 1);
  auto const copy = slot(slotsCopy, 1);
  putBack(links->owner, slots);
  original->invertFanDirectionIs(!original->invertFanDirection());
  move(copy, links->mirror, beside.mirror);
  EXPECT_NO_THROW(settle({&*links, &beside}));
  move(copy, beside.mirror, links->mirror);
  EXPECT_NO_THROW(settle({&*links, &beside}));
  original->invertFanDirectionIs(!original->invertFanDirection());
  original->invertFanDirectionIs(!original->invertFanDirection());
  fan(slots, 1)->managedIs(!fan(slots, 1)->managed());
  converge();
  expectSameIds(links->owner, links->mirror);
  EXPECT_EQ(slot(slotsCopy, 1), copy);
}

} // namespace
} // namespace test
