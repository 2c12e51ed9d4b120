#include "Zor/attrlog/InboundRecord.h"

namespace Zor::NboAttrLog {
namespace {

[[noreturn]] void throwMisplacedArgs() {
  throw AttrLogRecordException("the wrapper's ctorArgsLength lies outside its part of the record");
}

} // namespace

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
  if (ctorArgsLength_ != 0 && (ctorArgsLength_ < regionLength || ctorArgsLength_ > size_)) {
    throwMisplacedArgs();
  }
  while (consumed() < regionLength) {
    auto const candidate = in.nextint();
    if (!instantiates([&](AttributeId id) { return id == candidate || -id == candidate; }))
      continue;
    id_ = candidate;
    in.nextBytes(regionLength - consumed());
  }
  if (!isRemoval()) in.nextU32();
}

void InboundRecord::skipUnknownArgs() {
  if (ctorArgsLength_ == 0) return;
  if (ctorArgsLength_ < consumed()) throwMisplacedArgs();
  in.nextBytes(ctorArgsLength_ - consumed());
}

} // namespace Zor::NboAttrLog
