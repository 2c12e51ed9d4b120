/*
 * Drives the reference counting of Zor objects through a small Object that reports its own
 * destruction. The CountedObject cases run twice, with plain and with atomic counts, and watch the
 * counts while pointers are copied, moved, assigned and cleared. The remaining cases cover
 * tracking, exception ids, reactor flags and bit sets. The atomic mode and the tracking switch are
 * global, so both are put back to false after use.
 */
#include "Zor/core/Exception.h"
#include "Zor/core/Notifiee.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>

namespace {

using testing::StrEq;
using testing::ThrowsMessage;
using Zor::make;
using Zor::Ptr;
using Zor::ReactorFlags;

struct Object : Zor::PtrInterface {
  explicit Object(int& destroyed) : destroyed(destroyed) {}
  ~Object() override { ++destroyed; }
  void zeroReferencesIs(bool) override { onZero(); }
  unsigned int zorAuditErrors(unsigned int scope) const override { return scope + 1; }

  int& destroyed;
  std::function<void()> onZero = [] {};
  Ptr<Object> next;
};

/// The parameter makes the counts atomic.
struct CountedObject : testing::TestWithParam<bool> {
  // The member initializers run before this body, so object is made before the flag is set and
  // counted under the parameter afterwards.
  CountedObject() { Zor::VFPtrInterface::enableThreadSafePointers = GetParam(); }
  ~CountedObject() override { Zor::VFPtrInterface::enableThreadSafePointers = false; }

  // Declared before object, because members are destroyed in reverse order and the last release
  // still increments this.
  int destroyed = 0;
  Ptr<Object> object = make<Object>(destroyed);
};
INSTANTIATE_TEST_SUITE_P(PlainAndAtomic, CountedObject, testing::Bool());

TEST_P(CountedObject, CopiesCountAndMovesDoNot) {
  EXPECT_EQ(object->references(), 1u);
  Ptr<Zor::PtrInterface const> copy = object;
  EXPECT_EQ(copy, object);
  EXPECT_EQ(object->references(), 2u);

  Ptr<Zor::PtrInterface> const moved = std::move(object);
  EXPECT_FALSE(object);
  EXPECT_EQ(std::to_address(object), nullptr);
  EXPECT_EQ(moved->references(), 2u);

  // The mode flips here, so references taken in one mode are dropped in the other.
  Zor::VFPtrInterface::enableThreadSafePointers = !GetParam();
  copy = nullptr;
  EXPECT_EQ(moved->references(), 1u);
  EXPECT_EQ(destroyed, 0);
}

TEST_P(CountedObject, AssignmentTakesTheNewReferenceFirst) {
  // With a count of 1, dropping the old reference first would destroy the object that is about to
  // be assigned.
  object = object.get();
  object.ptrAssign(object.get());
  EXPECT_EQ(object->references(), 1u);

  object->next = make<Object>(destroyed);
  object->next->next = make<Object>(destroyed);
  // The source pointer lives inside the object being released. The first two objects go, one per
  // assignment, and the third stays with one reference.
  object = object->next;
  object.ptrAssign(object->next.get());
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(object->references(), 1u);
}

TEST_P(CountedObject, FlagsInTheCountWordAreNoReferences) {
  object->hasNotificationActiveIs(true);
  object->zorMarkedForDeletionIs(true);
  // Bits 31 and 29 are the two flags, and the low end holds the count of 1.
  EXPECT_EQ(object->countWord(), 0xa0000001);
  object->referencesInc();
  EXPECT_EQ(object->referencesDec(), 1u);
  object = nullptr;
  EXPECT_EQ(destroyed, 1);
}

TEST_P(CountedObject, ReferencesTakenAndDroppedDuringDisposalDoNotRepeatIt) {
  int heard = 0;
  // self is a raw pointer, as a Ptr kept in the object's own callback would stop the count from
  // reaching zero. passing takes the count up to 1 and, as the exception unwinds, back to 0, which
  // must not start a second disposal.
  object->onZero = [&, self = object.get()] {
    ++heard;
    Ptr<Object> const passing = self;
    throw std::runtime_error("nobody can catch this");
  };
  object = nullptr;
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(destroyed, 1);
}

TEST_P(CountedObject, ValidPtrRefusesNull) {
  Zor::ValidPtr const valid(object);
  EXPECT_EQ(object->references(), 2u);
  EXPECT_THAT([] { Zor::ValidPtr<Object>{Ptr<Object>()}; },
              ThrowsMessage<Zor::RangeException>(StrEq("null ValidPtr")));
}

TEST_P(CountedObject, AuditSkipsAScopeWithItsTopBitSet) {
  EXPECT_EQ(object->auditErrors(4), 5u);
  EXPECT_EQ(object->auditErrors(0x80000004), 0u);
}

TEST(PtrTrack, CountsWhatIsAliveExceptTheImmortal) {
  int destroyed = 0;
  auto const before = Zor::PtrTrack::count();
  Zor::ptrifTrackOn_ = true;
  auto mortal = make<Object>(destroyed);
  auto const immortal = make<Object>(destroyed);
  EXPECT_EQ(Zor::PtrTrack::count(), before + 2);
  // The leak takes the object out of the tally and adds a reference, which the last line gives
  // back: 2 down to 1.
  immortal->referencesLeak();
  mortal = nullptr;
  EXPECT_EQ(Zor::PtrTrack::count(), before);
  Zor::ptrifTrackOn_ = false;
  EXPECT_EQ(immortal->referencesDec(), 1u);
}

TEST(Exception, AddsItsOwnIdToThoseGiven) {
  Zor::AttrLogEntityException const error("text", Zor::RangeException("").ids());
  EXPECT_STREQ(static_cast<std::exception const&>(error).what(), "text");
  for (Zor::Exception::Id id = 0; id < 64; ++id) {
    EXPECT_EQ(error.ids().contains(id), id == 12 || id == 42) << id;
  }
}

TEST(ReactorFlagWord, ACallerCannotChangeTheReactorsOwnState) {
  ReactorFlags flags = 0xffffffff;
  flags.notificationFlagsIs(0);
  // Clearing everything leaves bits 20, 21, 22, 24 and 26. Below, bit 20 is set beforehand and
  // survives while the other four stay clear: 0xfa8fffff + 0x00100000 = 0xfa9fffff.
  EXPECT_EQ(flags.value(), 0x05700000u);
  flags = 0x00100000;
  flags.notificationFlagsIs(0xffffffff);
  EXPECT_EQ(flags.value(), 0xfa9fffff);
}

TEST(BitSetDeathTest, APositionOutsideTheSetIsAnAssertionFailure) {
  Zor::BitSet<29, unsigned int> bits;
  bits.set(0);
  bits.set(28);
  bits.reset(0);
  EXPECT_EQ(bits.value(), 1u << 28);
  EXPECT_DEATH(bits.set(29), "pos>=0 && pos<bits");
  EXPECT_DEATH(bits.reset(-1), "pos>=0 && pos<bits");
}

} // namespace
