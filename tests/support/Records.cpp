/*
 * Turns values and records into the log's bytes and back. The writers all build on one big-endian
 * routine, and Record::bytes joins their results into a header and a payload. The decoder reads
 * the same layout at fixed offsets, so a change to one side needs the same change to the other.
 */
#include "tests/support/Records.h"

#include <bit>
#include <iomanip>
#include <sstream>

namespace test {
namespace {

// The loop's condition lowers `size` before the shift uses it: for 0x1234 in 2 bytes the shifts
// are 8 and 0, which gives 12 34. Higher bytes of the value are dropped.
Bytes bigEndian(std::uint64_t value, int size) {
  Bytes bytes;
  while (size-- > 0) bytes.push_back(static_cast<std::byte>(value >> 8 * size));
  return bytes;
}

// Holds at most 4 bytes, and the caller must have checked that they lie within `bytes`.
std::uint32_t numberAt(std::span<std::byte const> bytes, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (auto byte : bytes.subspan(offset, size))
    value = value << 8 | std::to_integer<unsigned>(byte);
  return value;
}

} // namespace

Bytes operator+(Bytes a, Bytes const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes u8(std::uint8_t value) { return bigEndian(value, 1); }
Bytes u16(std::uint16_t value) { return bigEndian(value, 2); }
Bytes u32(std::uint32_t value) { return bigEndian(value, 4); }
Bytes u64(std::uint64_t value) { return bigEndian(value, 8); }
Bytes f64(double value) { return u64(std::bit_cast<std::uint64_t>(value)); }
Bytes str(std::string_view text) { return u32(text.size()) + raw(text); }
// The narrowing to 32 bits picks the low word, and each word is big-endian in itself: 0x100000002
// becomes 00 00 00 02 00 00 00 01.
Bytes eid(std::uint64_t id) { return u32(id) + u32(id >> 32); }

Bytes raw(std::string_view text) {
  auto const bytes = std::as_bytes(std::span(text));
  return {bytes.begin(), bytes.end()};
}

Bytes Record::bytes() const {
  // The header takes 8 + 4 + 1 + 4 + 4 + 1 = 22 bytes. Only a record of variable size has 4 more
  // for the payload's length.
  return eid(entity) + u32(attr) + u8(variableSize) + u32(fixedSize) + u32(kindCode) +
         u8(tailFlag) + (variableSize ? u32(payload.size()) : Bytes()) + payload;
}

std::vector<Record> decode(std::span<std::byte const> stream, Bytes* rest) {
  std::vector<Record> records;
  while (stream.size() >= 22) {
    Record record{.entity = numberAt(stream, 0, 4) | std::uint64_t{numberAt(stream, 4, 4)} << 32,
                  .attr = static_cast<std::int32_t>(numberAt(stream, 8, 4)),
                  .variableSize = static_cast<std::uint8_t>(numberAt(stream, 12, 1)),
                  .fixedSize = numberAt(stream, 13, 4),
                  .kindCode = numberAt(stream, 17, 4),
                  .tailFlag = static_cast<std::uint8_t>(numberAt(stream, 21, 1))};
    std::size_t const start = record.variableSize ? 26 : 22;
    if (stream.size() < start) break;
    std::size_t const size = record.variableSize ? numberAt(stream, 22, 4) : record.fixedSize;
    // The check above keeps this subtraction from wrapping. A break leaves `stream` at the start
    // of the unfinished record, so `rest` gets that record with its header.
    if (stream.size() - start < size) break;
    record.payload.assign(stream.begin() + start, stream.begin() + start + size);
    records.push_back(std::move(record));
    stream = stream.subspan(start + size);
  }
  if (rest) *rest = Bytes(stream.begin(), stream.end());
  return records;
}

std::ostream& operator<<(std::ostream& stream, Record const& record) {
  // A stream of its own keeps the hex base and the fill character from staying set on the caller's
  // stream.
  std::ostringstream text;
  text << "{entity " << record.entity << ", attribute " << (record.attr < 0 ? "-" : "") << "0x"
       << std::hex << std::abs(std::int64_t{record.attr}) << ", header " << +record.variableSize
       << '/' << record.fixedSize << '/' << record.kindCode << '/' << +record.tailFlag << ", "
       << std::dec << record.payload.size() << " bytes" << std::hex << std::setfill('0');
  // Only the first 32 bytes are shown; the count before them is that of the whole payload.
  for (std::size_t at = 0; at < std::min<std::size_t>(record.payload.size(), 32); ++at) {
    text << ' ' << std::setw(2) << std::to_integer<unsigned>(record.payload[at]);
  }
  return stream << text.str() << '}';
}

} // namespace test
