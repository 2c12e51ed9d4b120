/*
 * Builds a table of record streams by hand, each with a name and a part of the error it must end
 * in. A case lists only the records that matter to it; toMirror and toWritingMirror put
 * announcements in front, so that the ids the case uses already exist on the link. The cases for
 * owners need none, because the owner has its own tree mounted. All of them pass through input,
 * which joins the records in order and puts the victim and the way of splitting in front.
 */
#include "tests/fuzz/Hostile.h"
#include "tests/support/PeerRecords.h"

namespace test {
namespace {

using namespace peer;

// These ids are 1 modulo 4 (13 & 3 is 1), the role that survive tells mayCallTheHost to expect
// from a mirror's peer. An announcement of an id with other low bits would turn off all host calls
// in its stream. No preamble announces `other`, so cases use it for an id that is still free.
constexpr Id dir = 5, slot = 9, fru = 13, other = 17;
constexpr Id ownersDir = ownersId(0), ownersSlot = ownersId(2), mirrorsOwn = 7;

// Order matters here: the records reach the victim as listed, and a host call takes effect between
// its neighbours. hostileInput sets the split byte to 0, so the bytes up to the next host call
// arrive in one piece.
Bytes input(Victim victim, Records const& records) {
  Bytes stream;
  for (auto const& record : records) stream = std::move(stream) + record.bytes();
  return hostileInput(victim, stream);
}

/// The records come after the mirror's root, its slot and its supply have been announced.
Bytes toMirror(Records records) {
  // Parents come before children, because a child record names its holder by id. The parameter is
  // a copy, so the insertion leaves the caller's records alone.
  records.insert(records.begin(), {orphan("Inventory::PowerSupply::SlotDir", str("psu"), dir),
                                   {dir, 0x8d, u8(1)},
                                   child(dir, 0x102, u32(1), slot),
                                   child(slot, 0x109, u32(1), fru)});
  return input(Victim::mirror, records);
}

/// The same for a mirror that writes too.
Bytes toWritingMirror(Records records) {
  // Unlike toMirror, this stops at the slot. A case that goes through here cannot count on `fru`
  // being announced.
  records.insert(records.begin(), {orphan("Inventory::PowerSupply::SlotDir", str("psu"), dir),
                                   {dir, 0x8d, u8(1)},
                                   child(dir, 0x102, u32(1), slot)});
  return input(Victim::writingMirror, records);
}

// No announcements are needed: survive mounts a populated chassis on the owner and drains the link
// before the first record, so ownersDir and ownersSlot stand for entities that are already there.
Bytes toWritable(Records const& records) { return input(Victim::writableOwner, records); }
// For this victim survive also compares the tree with an untouched one, so a case fails if a write
// gets through, even if the expected error follows it.
Bytes toReadOnly(Records const& records) { return input(Victim::readOnlyOwner, records); }

// The record stands on the holder, and its payload names first the attribute and then the
// referent's id. The id that is reported as unknown is therefore in the payload, not in the
// record's own entity field.
Record unknownReferent(Id holder, int attr, Id referent) {
  return {holder, 0x8e, u32(attr) + eid(referent)};
}

} // namespace

// The test looks for the third member as a substring and also demands that it be empty exactly
// when the error is. An empty string thus asserts that the link stays open; it does not mean that
// any outcome will do.
std::vector<Case> regressionCases() {
  auto const* const readOnly = "write-update from readonly proxy";
  // Any error that closes the link names the peer.
  auto const* const closes = "link to \"";
  // The mirrors come first, then the writable owner, then the read-only one. Streams with even ids
  // contain no host calls, since mayCallTheHost would refuse them all for such a stream. To add a
  // case with host calls, keep to odd ids of the peer's role throughout, including in records that
  // stand after the call.
  return {
      {"a payload of 4 GiB", toMirror({{dir, 0x107, {}, 0, ~0u}}), "over the limit"},
      {"a name of 4 GiB", toMirror({child(fru, 0x207, u32(~0u), other)}), "too short"},
      {"a text of 2 GiB that never comes", toMirror({{fru, 0x107, u32(0x7fffffff) + raw("a")}}),
       ""},
      {"a piece for another queue",
       toMirror(
           {{dir, 0x104, u32(1) + u32(9) + raw("a")}, {dir, 0x106, u32(1) + u32(8) + raw("b")}}),
       "still in flight"},
      {"an aborted piece",
       toMirror({{dir, 0x104, u32(1) + u32(9) + raw("a")}, abortMarker(dir, 0x104)}), ""},
      {"the lowest attribute id", toMirror({{dir, INT32_MIN}, beginMarker(dir, INT32_MIN)}), ""},
      {"walks that never end",
       toMirror({beginMarker(dir, 0x102), beginMarker(dir, 0x104), beginMarker(fru, 0x183)}), ""},
      {"a walk that leaves a queue out of order",
       toMirror({beginMarker(dir, 0x104),
                 {dir, 0x104, u32(2) + str("b")},
                 {dir, 0x104, u32(~0u) + str("c")},
                 {dir, 0x104, u32(1) + str("a")},
                 endMarker(dir, 0x104),
                 {dir, 0x103, u32(2) + u32(2)}}),
       ""},
      {"an unknown referent of the owner's own reference and referent",
       toWritingMirror({orphan("Inventory::Gpo", str("g"), other),
                        {slot, 0x105, u64(other)},
                        unknownReferent(slot, 0x105, other)}),
       "cannot have lost"},
      {"an unknown referent of the owner's that it never announced",
       toWritingMirror({unknownReferent(slot, 0x105, 1001)}), "cannot have lost"},
      {"a child with its parent's id", toMirror({child(fru, 0x209, u8(1), fru)}), "not free"},
      {"a parent with an even id",
       toMirror({child(dir, 0x102, u32(2), 2), child(2, 0x109, u32(2), 4), flag(2, 0x10a, true)}),
       ""},
      {"a root that dies", toMirror({release(dir, true), release(fru, true), {slot, -0x109}}), ""},
      {"a value type as an entity", toMirror({orphan("bool", u8(1), other)}), "cannot be made"},
      {"a reference to its own holder", toMirror({{fru, 0x20a, u64(fru)}}), "wrong type"},
      {"a wrapped member",
       toMirror({{fru, 0x90, u16(8) + u16(0) + u32(0x209) + u32(0) + u8(3) + eid(other)}}), ""},
      {"a wrapper longer than its record", toMirror({{fru, 0x90, u16(0xfffc) + u16(0)}}),
       "regionLength"},
      {"the root again under another id",
       toMirror(
           {orphan("Inventory::PowerSupply::SlotDir", str("psu"), other), {other, 0x8d, u8(1)}}),
       closes},
      {"a root under an even id, and again under an odd one",
       input(Victim::mirror, {orphan("Inventory::PowerSupply::SlotDir", str("psu"), 4),
                              {4, 0x8d, u8(1)},
                              child(4, 0x102, u32(1), 8),
                              {8, 0x108, f64(100)},
                              orphan("Inventory::PowerSupply::SlotDir", str("psu"), dir),
                              {dir, 0x8d, u8(1)},
                              child(dir, 0x102, u32(7), slot),
                              {slot, 0x108, f64(667)}}),
       closes},
      {"a mount record for a child", toMirror({{fru, 0x8d, u8(1)}}), closes},
      // The host takes adapters off, puts them back and unmounts roots among the records.
      {"a slot under the id of a supply that the host took off",
       toMirror({hostCall(HostCall::takeOff, fru), child(dir, 0x102, u32(2), fru)}),
       "not free to be announced"},
      {"a slot beside a supply that the host took off and put back",
       toMirror({hostCall(HostCall::takeOff, fru, true),
                 child(dir, 0x102, u32(2), other),
                 {fru, 0x203, f64(5)},
                 hostCall(HostCall::putBack, fru)}),
       ""},
      {"an orphan under the id of a slot that the mirror no longer follows",
       toMirror({hostCall(HostCall::unmount, dir), orphan("Inventory::Gpo", str("g"), slot)}),
       "not free to be announced"},
      {"a report about a slot that the host took off, of no reference",
       toWritingMirror({hostCall(HostCall::takeOff, slot), unknownReferent(slot, 0x108, 1001)}),
       "cannot have written"},
      {"a report about a slot that the host took off, of an id that the owner never announced",
       toWritingMirror({hostCall(HostCall::takeOff, slot), unknownReferent(slot, 0x105, 1001)}),
       "cannot have lost"},
      {"every sync mode",
       toMirror({syncMode(dir, 0), syncMode(slot, 1), syncMode(fru, 2), syncMode(fru, 3)}),
       "sync mode"},

      {"a release of the owner's root", toWritable({release(ownersDir, true)}), "did not announce"},
      {"a mount by the mirror", toWritable({{ownersDir, 0x8d, u8(1)}}), "only the owner"},
      {"the root as an unknown referent",
       toWritable({unknownReferent(ownersSlot, 0x105, ownersDir)}), ""},
      {"a holder as its own unknown referent",
       toWritable({unknownReferent(ownersSlot, 0x105, ownersSlot)}), ""},
      {"an unknown referent that the peer announced",
       toWritable({orphan("Inventory::Gpo", str("g"), mirrorsOwn),
                   unknownReferent(ownersSlot, 0x105, mirrorsOwn)}),
       "cannot have lost"},
      // Serial 1 is that of the first link in the process to give out an id, not this one's.
      {"an unknown referent that another link gave out",
       toWritable({unknownReferent(ownersSlot, 0x105, 5)}), "cannot have lost"},
      {"an orphan under the id of a slot of the mirror's that the host took off",
       toWritable({child(ownersDir, 0x102, u32(2), mirrorsOwn),
                   hostCall(HostCall::takeOff, mirrorsOwn),
                   orphan("Inventory::Gpo", str("g"), mirrorsOwn)}),
       "not free to be announced"},
      {"a report about a slot of the mirror's that the host took off, of no reference",
       toWritable({child(ownersDir, 0x102, u32(2), mirrorsOwn),
                   hostCall(HostCall::takeOff, mirrorsOwn, true),
                   unknownReferent(mirrorsOwn, 0x108, 5)}),
       "cannot have written"},
      {"a member that is released where it stands",
       toWritable({child(ownersDir, 0x102, u32(1), mirrorsOwn), release(mirrorsOwn, true)}), ""},

      {"a sweep", toReadOnly({beginMarker(ownersDir, 0x102), endMarker(ownersDir, 0x102)}),
       readOnly},
      {"a wrapped removal", toReadOnly({{ownersSlot, -0x90, u16(8) + u16(0) + u32(-0x109)}}),
       readOnly},
      {"a sync mode", toReadOnly({syncMode(ownersDir, 1)}), readOnly},
  };
}

} // namespace test
