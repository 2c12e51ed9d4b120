// The libFuzzer target. scripts/fuzz runs it.

#include "tests/fuzz/Hostile.h"
#include "tests/support/Random.h"

#include <algorithm>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace test {
namespace {

void mutatePayload(Record& record) {
  auto& payload = record.payload;
  auto const size = payload.size();
  payload.resize(size + 16);
  payload.resize(
      LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(payload.data()), size, payload.size()));
  record.variableSize = 1;
}

void mutateRecords(std::vector<Record>& records, Random& random) {
  // Control records, the wrapper, and the first attributes of each depth.
  static constexpr std::int32_t firstIds[] = {0x87, 0x102, 0x182, 0x202};
  auto const place = records.begin() + random.below(records.size());
  Record const other = random.among(records);
  switch (random.below(10)) {
  case 0: return void(records.erase(place));
  case 1: return void(records.insert(place, other));
  case 2: return std::swap(*place, random.among(records));
  case 3: return void(place->entity = random.oneIn(2) ? other.entity : ownersId(random.below(32)));
  case 4: return void(place->attr = random.among(firstIds) + random.below(17));
  case 5: return void(place->attr = static_cast<std::int32_t>(0u - place->attr));
  case 6:
    // Announcements and references end in an id.
    if (place->payload.size() < 8) return;
    return void(std::ranges::copy(random.oneIn(2) ? eid(other.entity) : u64(other.entity),
                                  place->payload.end() - 8));
  case 7: {
    // The host takes an adapter off, puts one back or unmounts a root, among the records.
    static constexpr HostCall calls[] = {HostCall::takeOff, HostCall::takeOff, HostCall::putBack,
                                         HostCall::unmount};
    return void(
        records.insert(place, hostCall(random.among(calls), other.entity, random.oneIn(2))));
  }
  default: return mutatePayload(*place);
  }
}

} // namespace
} // namespace test

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  test::survive(std::as_bytes(std::span(data, size)));
  return 0;
}

// Most changes to raw bytes break the framing, after which nothing else is tried. So most mutations
// work on whole records.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  using namespace test;
  Random random(seed);
  auto const input = std::as_bytes(std::span(data, size));
  auto const prefix = input.first(std::min(size, inputPrefixSize));
  auto records = decode(input.subspan(prefix.size()));
  if (records.empty() || random.oneIn(5)) return LLVMFuzzerMutate(data, size, maxSize);

  mutateRecords(records, random);
  Bytes mutated(prefix.begin(), prefix.end());
  if (random.oneIn(20)) random.among(mutated) = static_cast<std::byte>(random.bits());
  for (auto const& record : records) mutated = std::move(mutated) + record.bytes();
  mutated.resize(std::min(mutated.size(), maxSize));
  std::ranges::copy(mutated, reinterpret_cast<std::byte*>(data));
  return mutated.size();
}
