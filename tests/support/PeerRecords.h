/*
 * Builds single records from the byte helpers; header fields that a function does not set keep the
 * defaults of Record.
 */
#pragma once

// Each kind of record, as a peer that is written by hand would send it.

#include "tests/support/Records.h"

namespace test::peer {

using Id = std::uint64_t;
using Records = std::vector<Record>;

// The size counts the content alone: a text of 2 bytes is 6 with its own length, so a section of
// it takes 1 + 4 + 6 = 11 bytes.
inline Bytes section(std::uint8_t number, Bytes const& content) {
  return u8(number) + u32(content.size()) + content;
}
inline Record orphan(std::string_view type, Bytes const& args, Id id) {
  return {1, 0x88, section(1, str(type)) + section(3, args) + section(4, eid(id))};
}
inline Record child(Id parent, int attr, Bytes const& args, Id id) {
  return {.entity = parent, .attr = attr, .payload = args + eid(id), .kindCode = 0x97};
}
inline Record flag(Id entity, int attr, bool value) { return {entity, attr, u8(value), 0, 1}; }
// The negated attribute tells a removal from a change. With both sizes 0 there is no payload.
inline Record childRemoval(Id parent, int attr) { return {parent, -attr, {}, 0}; }
// The header's attribute is 0x8b here, so the attribute that is marked goes into the payload.
inline Record marker(Id entity, int attr, unsigned int type) {
  return {entity, 0x8b, u32(attr) + u32(type) + u32(0)};
}
inline Record beginMarker(Id entity, int attr) { return marker(entity, attr, 0); }
inline Record abortMarker(Id entity, int attr) { return marker(entity, attr, 1); }
inline Record endMarker(Id entity, int attr) { return marker(entity, attr, 2); }
inline Record release(Id entity, bool died) { return {entity, 0x8c, u8(died)}; }
inline Record syncMode(Id entity, unsigned int mode) { return {entity, 0x87, u32(mode)}; }

} // namespace test::peer
