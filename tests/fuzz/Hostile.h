#pragma once

// A link at the mercy of its peer. An input is a byte that chooses the victim, a byte that chooses
// how the stream is split, and the stream. Records of the kinds below are the victim's host's
// calls, which it makes where they stand in the stream instead of receiving them.

#include "tests/support/Records.h"

#include <string>

namespace test {

enum class Victim : std::uint8_t { mirror, writingMirror, writableOwner, readOnlyOwner };

inline constexpr std::size_t inputPrefixSize = 2;

Bytes hostileInput(Victim victim, Bytes const& stream);

/// On the entity that has the record's id on the victim's link: its host takes the adapter off the
/// link (and keeps it if the payload's first byte is odd), or puts back the adapter of one that it
/// took off under that id, or unmounts the root.
enum class HostCall : std::int32_t { takeOff = 0x7ffffff0, putBack, unmount };
Record hostCall(HostCall call, std::uint64_t entity, bool keep = false);

/// Stands in a stream for the id that an owner gives to its n-th entity, which no recorded stream
/// can know. The SlotDir is the first, and the FixedDir the second.
constexpr std::uint64_t ownersId(unsigned int n) { return 0xe1d00000 + n; }

/// Feeds an input to its victim, and returns the error that closed the link, if one did. Raises
/// std::logic_error if the victim has not come through it unharmed.
std::string survive(std::span<std::byte const> input);

/// Inputs from real links, for each victim.
std::vector<Bytes> recordedInputs();

struct Case {
  char const* name;
  Bytes input;
  /// Part of the error that closes the link; empty if the link stays open.
  std::string_view error;
};
/// What real links never send: the fuzzer's findings, and streams that it would be slow to find.
std::vector<Case> regressionCases();

} // namespace test
