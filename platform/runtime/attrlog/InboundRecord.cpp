#include "Zor/attrlog/InboundRecord.h"

namespace Zor::NboAttrLog {

void InboundRecord::unwrap(std::span<LoggedAttr const> attrs) {
  auto const instantiates = [&](auto const& matches) {
    return std::ranges::any_of(
        attrs, [&](auto const& attr) { return ownsEntities(attr.kind) && matches(attr.id); });
  };
  if (!instantiates([](AttributeId) { return true; })) return;

  std::size_t const regionLength = in.nextU16();
  ctorArgsLength_ = in.nextU16();
  if (regionLength < consumed() || regionLength > size_ ||
      regionLength % sizeof(AttributeId) != 0) {
    throw AttrLogRecordException("the wrapper's regionLength does not end a list of candidates");
  }
  while (consumed() < regionLength) {
    auto const candidate = in.nextint();
    if (!instantiates([&](AttributeId id) { return id == candidate || -id == candidate; }))
      continue;
    id_ = candidate;
    skipTo(regionLength, "regionLength");
  }
  if (!isRemoval()) in.nextU32();
}

void InboundRecord::skipUnknownArgs() {
  if (ctorArgsLength_ != 0) skipTo(ctorArgsLength_, "ctorArgsLength");
}

void InboundRecord::skipTo(std::size_t offset, char const* field) {
  if (offset < consumed() || offset > size_) {
    throw AttrLogRecordException(
        format("the wrapper's %s lies outside its part of the record", field));
  }
  in.nextBytes(offset - consumed());
}

} // namespace Zor::NboAttrLog
