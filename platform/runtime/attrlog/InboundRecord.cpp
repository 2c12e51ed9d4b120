/*
 * Finds the attribute that a wrapper's record stands for, and skips what its reader left of the
 * arguments.
 */
#include "Zor/attrlog/InboundRecord.h"

namespace Zor::NboAttrLog {

void InboundRecord::throwMisplacedArgs() {
  throw AttrLogRecordException("the wrapper's ctorArgsLength lies outside its part of the record");
}

void InboundRecord::unwrap(std::span<LoggedAttr const> attrs) {
  auto const instantiates = [&](auto const& matches) {
    return std::ranges::any_of(
        attrs, [&](auto const& attr) { return ownsEntities(attr.kind) && matches(attr.id); });
  };
  if (!instantiates([](AttributeId) { return true; })) return;
  auto const taken = unwrapFrom(
      in, start_, size_,
      [&](AttributeId candidate) {
        // The negative id counts too, since a removal is written under it.
        return instantiates([&](AttributeId id) { return id == candidate || -id == candidate; });
      },
      ctorArgsLength_);
  if (taken != 0) id_ = taken;
  if (!isRemoval()) in.nextU32();
}

void InboundRecord::skipUnknownArgs() {
  if (ctorArgsLength_ == 0) return;
  // With a length of 20 and 12 bytes consumed, 8 are skipped; a length below consumed() would make
  // the subtraction wrap.
  if (ctorArgsLength_ < consumed()) throwMisplacedArgs();
  in.nextBytes(ctorArgsLength_ - consumed());
}

} // namespace Zor::NboAttrLog
