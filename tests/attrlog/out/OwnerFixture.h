#pragma once

// The owner's end of a link, with a peer that reads only when a test says so.

#include "tests/support/Dump.h"
#include "tests/support/Links.h"
#include "tests/support/Trees.h"

#include <gmock/gmock.h>

namespace test::out {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;
using Flag = Zor::ReactorFlags::Flag;
using Records = std::vector<Record>;
using EntityPtr = Ptr<Zor::Entity>;

/// Below this much free space, changes are deferred.
inline constexpr std::size_t sufficientRoom = 32768;

enum Marker { begin, abort, end };
enum Release { withdrawn, died };

class OwnerFixture : public testing::Test {
protected:
  OwnerFixture() {
    mirror_.mount(copy_);
    link.mount(filler_);
    link.mount(dir);
    sent();
  }

  std::uint64_t id(EntityPtr const& entity) const { return idOn(link, entity); }
  auto const& output() const { return link.demuxer().out(); }
  std::size_t flowOuts() const { return link.demuxer().flowOutCount(); }

  template <class T>
  auto adapter(Ptr<T> const& entity) const {
    return Zor::dynamicCast<typename T::ZorNboAttrLogSa>(entity->zorNboAttrLogSa(output()));
  }
  void flagIs(EntityPtr const& entity, unsigned int flags, bool on) const {
    auto word = adapter(entity)->zor_bitSet();
    word.flagIs(flags, on);
    adapter(entity)->zor_bitSetIs(word);
  }

  /// Fills the output until just this much of it is free.
  void stall(std::size_t room = 0) {
    constexpr std::size_t overhead = 26 + 4 + 1;
    Zor::String8 const key(std::string(output()->freeSpace() - room - overhead, '.'));
    filler_->deviationIs(key, !filler_->deviation(key));
    ASSERT_EQ(output()->freeSpace(), room);
  }

  /// Reads what is in the output, without asking for more.
  Records written() {
    return take(Bytes(output()->buffered().begin(), output()->buffered().end()));
  }
  /// Reads what deferred output can write into about this many bytes. The output must be empty.
  Records trickle(std::size_t bytes) {
    stall(sufficientRoom + bytes);
    link.output();
    return written();
  }
  /// Reads until the link has nothing more to send.
  Records sent() {
    Records all;
    while (!link.output().empty()) std::ranges::move(written(), std::back_inserter(all));
    return all;
  }

  /// How a mirror that has been given all that was read differs from the directory.
  std::string mirrorsDifference() {
    mirror_.receive(std::exchange(stream_, {}));
    return difference(dump(dir), dump(copy_));
  }

  Record boolUpdate(EntityPtr const& entity, int attr, bool value) const {
    return {id(entity), attr, u8(value), 0, 1};
  }
  Record update(EntityPtr const& entity, int attr, Bytes payload) const {
    return {id(entity), attr, std::move(payload)};
  }
  Record announcement(EntityPtr const& parent, int attr, Bytes args, EntityPtr const& child) const {
    return {id(parent), attr, args + eid(id(child)), 1, 0, 0x97};
  }
  Record orphan(std::vector<std::string_view> const& types, Bytes key,
                EntityPtr const& entity) const {
    Bytes names;
    for (auto type : types) names = names + str(type);
    auto const section = [](int code, Bytes bytes) { return u8(code) + u32(bytes.size()) + bytes; };
    return {1, 0x88, section(1, names) + section(3, key) + section(4, eid(id(entity)))};
  }
  Record marker(EntityPtr const& entity, int attr, Marker kind) const {
    return {id(entity), 0x8b, u32(attr) + u32(kind) + u32(0)};
  }
  static Record release(std::uint64_t entity, Release why) { return {entity, 0x8c, u8(why)}; }

  /// Those of the records that are for this entity.
  Records about(EntityPtr const& entity, Records records) const {
    std::erase_if(records, [&](Record const& record) { return record.entity != id(entity); });
    return records;
  }

  Ptr<ps::SlotDir> const dir = ps::slotDirFactory("psu");
  Ptr<ps::Slot> const slot = dir->powerSupplySlotIs(SlotId(1));
  Ptr<ps::PowerSupplyFru> const fru = slot->fruIs(SlotId(1));
  Ptr<ps::Fan> const fan = fru->fanIs(ps::FanId(1));
  Link link{options(Link::Role::owner)};

private:
  Records take(Bytes const& bytes) {
    link.outputSent(bytes.size());
    stream_.insert(stream_.end(), bytes.begin(), bytes.end());
    Bytes rest;
    auto records = decode(bytes, &rest);
    EXPECT_THAT(rest, IsEmpty()) << "a record is incomplete";
    std::erase_if(records, [&](Record const& record) { return record.entity == id(filler_); });
    return records;
  }

  Ptr<ps::PowerSupplyFixed> const filler_ = Zor::make<ps::PowerSupplyFixed>(SlotId(SlotId::max));
  Ptr<ps::SlotDir> const copy_ = ps::slotDirFactory("psu");
  Link mirror_{options(Link::Role::mirror)};
  Bytes stream_; // read, but not given to the mirror yet
};

} // namespace test::out
