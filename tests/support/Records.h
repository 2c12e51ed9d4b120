#pragma once

// The attribute log's bytes, written and read without the library's help.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

namespace test {

using Bytes = std::vector<std::byte>;

Bytes operator+(Bytes a, Bytes const& b);

Bytes u8(std::uint8_t value);
Bytes u16(std::uint16_t value);
Bytes u32(std::uint32_t value);
/// Also a reference.
Bytes u64(std::uint64_t value);
Bytes f64(double value);
Bytes raw(std::string_view text);
/// A length and the bytes: a whole string, or a text in one piece.
Bytes str(std::string_view text);
/// An entity id as a header or an announcement has it: the low word first.
Bytes eid(std::uint64_t id);

struct Record {
  std::uint64_t entity = 0;
  std::int32_t attr = 0;
  Bytes payload = {};
  std::uint8_t variableSize = 1;
  std::uint32_t fixedSize = 0;
  std::uint32_t kindCode = 0;
  std::uint8_t tailFlag = 0;

  Bytes bytes() const;
  bool operator==(Record const&) const = default;
};

/// The complete records that a stream starts with. `rest`, if given, receives what follows them.
std::vector<Record> decode(std::span<std::byte const> stream, Bytes* rest = nullptr);

std::ostream& operator<<(std::ostream& stream, Record const& record);

} // namespace test
