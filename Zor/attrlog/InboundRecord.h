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
  /// Skips the constructor arguments that only a newer peer knows.
  void skipUnknownArgs();

private:
  std::size_t consumed() const { return in.position() - start_; }

  AttributeId id_;
  std::uint64_t const start_;
  std::size_t const size_;
  std::size_t ctorArgsLength_ = 0;
};

} // namespace Zor::NboAttrLog
