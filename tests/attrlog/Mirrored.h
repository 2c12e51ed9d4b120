/*
 * Gives the link tests a chassis in two copies, one populated and one fresh, joined by a
 * connection. The constructor mounts both pairs of trees; converge() then moves the bytes and
 * checks that the two sides agree. A test changes either side and calls converge() again, or calls
 * reconnect() to start over with the same trees. rework() makes a broad set of changes and needs a
 * tree that already has slots 1 to 3.
 */
#pragma once

#include "tests/attrlog/Listener.h"
#include "tests/support/Dump.h"
#include "tests/support/Links.h"
#include "tests/support/Trees.h"

#include <gmock/gmock.h>

#include <optional>

namespace test {

/// A populated chassis and its copy, on a connection that has not moved a byte yet.
struct Mirrored : testing::Test {
  explicit Mirrored(bool mirrorWrites = false) : mirrorWrites_(mirrorWrites) { reconnect(); }

  void reconnect() {
    // Destroys the previous connection, if there is one. The trees outlive it, so a second call
    // mounts them with whatever they hold by then.
    links.emplace(mirrorWrites_);
    links->mount(slots, slotsCopy);
    links->mount(fixed, fixedCopy);
  }

  /// Settles the connection, after which the trees must be equal.
  Connection::Traffic converge() {
    auto const traffic = links->settle();
    EXPECT_EQ(difference(dump(slots, fixed), dump(slotsCopy, fixedCopy)), "");
    EXPECT_TRUE(links->owner.idle() && links->mirror.idle());
    return traffic;
  }

  static Ptr<ps::Slot> slot(Ptr<ps::SlotDir> const& dir, unsigned int id) {
    return dir->powerSupplySlot(SlotId(id));
  }
  static Ptr<ps::PowerSupplyFru> fru(Ptr<ps::SlotDir> const& dir, unsigned int id) {
    return slot(dir, id)->fru();
  }
  static Ptr<ps::Fan> fan(Ptr<ps::SlotDir> const& dir, unsigned int id) {
    return fru(dir, id)->fan(ps::FanId(1));
  }

  Ptr<ps::SlotDir> const slots = populatedSlotDir(3);
  Ptr<ps::FixedDir> const fixed = populatedFixedDir();
  Ptr<ps::SlotDir> const slotsCopy = ps::slotDirFactory("psu");
  Ptr<ps::FixedDir> const fixedCopy = ps::fixedDirFactory("fixed");
  Listener listener;
  // Declared after the trees and the listener, so that it is destroyed before them.
  std::optional<Connection> links;

private:
  bool const mirrorWrites_;
};

/// Changes of every kind, to slots 1 to 3.
inline void rework(Ptr<ps::SlotDir> const& dir) {
  auto const first = Mirrored::slot(dir, 1);
  populate(*first, Zor::make<Inventory::Gpo>("reworked"), 50);
  first->alternateDeviceBaseDel();
  first->presentInterruptIs(nullptr);
  first->fru()->fanDel(ps::FanId(2));
  first->fru()->deviationDel("D1");
  first->fru()->inputVoltageSensorIs("other", "replaced");
  first->fru()->descriptionIs(textOfSize(100'000));
  Mirrored::slot(dir, 2)->fruDel();
  populate(*Mirrored::slot(dir, 2)->fruIs(SlotId(2)), 51);
  dir->powerSupplySlotDel(SlotId(3));
  // Comes after slot 1 is repopulated, so the new slot shares the line that slot 1 holds by then.
  populate(*dir->powerSupplySlotIs(SlotId(4)), first->powerOk(), 52);
  dir->supportedPowerSuppliesDeq();
  dir->supportedPowerSuppliesEnq(textOfSize(200'000));
  dir->outOfDatePowerSuppliesIs(8, "between");
  dir->generationIdMarkerInc(Fru::GenerationId(1));
}

} // namespace test
