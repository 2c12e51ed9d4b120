#pragma once

#include "Zor/attrlog/EntityAdapter.h"

namespace Zor::NboAttrLog {

/// A peer's record on its way to the reader of its attribute.
class ZOR_API InboundRecord {
public:
  InboundRecord(Entity::ZorNboAttrLogSa& adapter, In& in, AttributeId id, std::size_t size,
                bool applies)
      : adapter(adapter), in(in), applies(applies), id_(id), start_(in.position()), size_(size) {}

  Entity::ZorNboAttrLogSa& adapter;
  In& in;
  /// If not, the record is dropped and the entity's own value is written instead.
  bool const applies;

  /// Negative for a removal.
  AttributeId id() const { return id_; }
  AttributeId attrId() const { return isRemoval() ? static_cast<AttributeId>(0u - id_) : id_; }
  bool isRemoval() const { return id_ < 0; }
  std::size_t bytesLeft() const { return size_ - std::min(size_, consumed()); }

  /// Takes a wrapper apart: the record becomes the one for the first candidate that instantiates.
  void unwrap(std::span<LoggedAttr const> attrs);
  /// The same for a record that no adapter reads, at the start of its payload: `instantiates(id)`
  /// tells whether a candidate can be made. Returns the candidate taken, or 0 for none, and leaves
  /// the input at the constructor arguments. `ctorArgsLength` is where they end, or 0.
  static AttributeId unwrap(In& in, std::size_t size, auto const& instantiates,
                            std::size_t& ctorArgsLength) {
    auto const start = in.position();
    auto const taken = unwrapFrom(in, start, size, instantiates, ctorArgsLength);
    if (taken > 0) in.nextU32();
    return taken;
  }
  /// Skips the constructor arguments that only a newer peer knows.
  void skipUnknownArgs();

private:
  std::size_t consumed() const { return in.position() - start_; }

  static AttributeId unwrapFrom(In& in, std::uint64_t start, std::size_t size,
                                auto const& instantiates, std::size_t& ctorArgsLength) {
    auto const consumed = [&] { return in.position() - start; };
    std::size_t const regionLength = in.nextU16();
    ctorArgsLength = in.nextU16();
    if (regionLength < consumed() || regionLength > size ||
        regionLength % sizeof(AttributeId) != 0) {
      throw AttrLogRecordException("the wrapper's regionLength does not end a list of candidates");
    }
    if (ctorArgsLength != 0 && (ctorArgsLength < regionLength || ctorArgsLength > size)) {
      throwMisplacedArgs();
    }
    AttributeId taken = 0;
    while (consumed() < regionLength) {
      auto const candidate = in.nextint();
      if (!instantiates(candidate)) continue;
      taken = candidate;
      in.nextBytes(regionLength - consumed());
    }
    return taken;
  }
  [[noreturn]] static void throwMisplacedArgs();

  AttributeId id_;
  std::uint64_t const start_;
  std::size_t const size_;
  std::size_t ctorArgsLength_ = 0;
};

} // namespace Zor::NboAttrLog
