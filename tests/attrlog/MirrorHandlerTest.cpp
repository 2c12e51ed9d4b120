// What a mirror's handlers may do while a record is being applied.

#include "tests/attrlog/Mirrored.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Each test starts from a converged copy whose entities are all watched, so a handler armed with
// once() runs while the mirror applies a record. The constructor converges first because
// watchTree() reaches only entities that exist at the call.
struct MirrorHandler : Mirrored {
  MirrorHandler() {
    converge();
    listener.watchTree(slotsCopy);
  }
};

TEST_F(MirrorHandler, ThatWritesToAReadOnlyMirrorClosesTheLink) {
  // The listener does not rethrow here, so the exception expected from settle() does not depend on
  // one escaping from the handler.
  listener.once("managed", [&] { fan(slotsCopy, 1)->offOnPowerLossIs(false); });
  fan(slots, 1)->managedIs(false);
  fan(slots, 2)->managedIs(false);
  EXPECT_THAT([&] { links->settle(); },
              ThrowsMessage<Zor::ReadOnlyException>(HasSubstr("offOnPowerLoss")));
  // Fan 2 was changed after fan 1, and the link closed before applying that change, so the copy
  // keeps the old value.
  EXPECT_TRUE(fan(slotsCopy, 2)->managed());
}

TEST_F(MirrorHandler, ThatThrowsClosesTheLinkOnlyIfItsReactorLetsThatOut) {
  listener.once("managed", [] { throw std::runtime_error("swallowed"); });
  fan(slots, 1)->managedIs(false);
  converge();

  // The first handler is spent, so another is armed. This time the reactor lets the exception out,
  // and the link puts the entity and attribute before its text.
  listener.rethrows = true;
  listener.once("managed", [] { throw std::runtime_error("let out"); });
  fan(slots, 1)->managedIs(true);
  EXPECT_THAT([&] { links->settle(); },
              ThrowsMessage<Zor::InternalException>(HasSubstr("fan/1, managed: let out")));
}

TEST_F(MirrorHandler, MayNotEnterItsOwnLink) {
  bool ran = false;
  listener.once("managed", [&] {
    // Both refusals are caught inside the handler, so neither reaches the reactor, and the link
    // must still converge afterwards.
    EXPECT_THROW(links->mirror.receive(raw("not a record, and never taken for one")),
                 Zor::InternalException);
    EXPECT_THROW(links->mirror.output(), Zor::InternalException);
    ran = true;
  });
  fan(slots, 1)->managedIs(false);
  fan(slots, 2)->managedIs(false);
  converge();
  EXPECT_TRUE(ran);
}

TEST_F(MirrorHandler, ThatLetsARefusedCallGoClosesTheLinkOnlyIfItsReactorLetsThatOut) {
  listener.once("managed", [&] { links->mirror.output(); });
  fan(slots, 1)->managedIs(false);
  converge();
  // The reactor swallowed the refusal, and the record that set off the handler still took effect.
  EXPECT_FALSE(fan(slotsCopy, 1)->managed());

  listener.rethrows = true;
  listener.once("managed", [&] { links->mirror.output(); });
  fan(slots, 1)->managedIs(true);
  auto const refusal = HasSubstr("fan/1, managed: receive() or output() was called from a handler "
                                 "that the link runs");
  EXPECT_THAT([&] { links->settle(); }, ThrowsMessage<Zor::InternalException>(refusal));
  EXPECT_THAT([&] { links->mirror.output(); }, ThrowsMessage<Zor::InternalException>(refusal));
}

// Each change is heard live and in a resynchronisation: in a reader, or in the middle of a sweep.
TEST(MirrorHandlerThatLeaves, ByDestroyingTheLinkOrUnmountingHarmsNothing) {
  for (auto const* change :
       {"minPower", "description", "present", "fru", "inputVoltageSensor", "fan 2", "deviation D1",
        "powerSupplySlot 3", "powerSupplySlot 4", "supportedPowerSupplies 1"}) {
    // Bit 0 selects live and bit 1 destroys: variant 1 unmounts during live changes, variant 2
    // destroys the link during a resynchronisation.
    for (int const variant : {0, 1, 2, 3}) {
      bool const live = variant & 1, destroys = variant & 2;
      SCOPED_TRACE(testing::Message() << change << ", variant " << variant);
      auto const dir = populatedSlotDir(3);
      auto const copy = ps::slotDirFactory("psu");
      std::optional<Link> owner, mirror;
      auto const connect = [&] {
        mirror.emplace(options(Link::Role::mirror)).mount(copy);
        owner.emplace(options(Link::Role::owner)).mount(dir);
      };
      connect();
      mirror->receive(drain(*owner));
      Listener listener;
      listener.watchTree(copy);
      // Holding the fan keeps its address from being reused, so the equality at the end shows that
      // the copy was updated in place.
      auto const kept = Mirrored::fan(copy, 1);

      rework(dir);
      Mirrored::slot(dir, 2)->fruDel();
      if (!live) connect();
      std::string whenLeft;
      listener.once(change, [&] {
        destroys ? mirror.reset() : mirror->unmount(copy);
        // Dumped once the link has let go, so anything that the interrupted receive() still wrote
        // to the copy would show as a difference.
        whenLeft = dump(copy);
      });
      mirror->receive(drain(*owner));
      EXPECT_EQ(difference(whenLeft, dump(copy)), "");

      connect();
      mirror->receive(drain(*owner));
      EXPECT_EQ(difference(dump(dir), dump(copy)), "");
      EXPECT_EQ(Mirrored::fan(copy, 1), kept);
    }
  }
}

} // namespace
} // namespace test
