/*
 * Converts a fan's number from and to text and the attribute log's byte form.
 */
#include "model/FanId.h"

#include "Zor/attrlog/Out.h"
#include "Zor/core/Text.h"

#include <ostream>

namespace Inventory::PowerSupply {

// The null pointer is never a fan; its type tells the parser what to read.
FanId::FanId(Zor::String8::IteratorConst& begin, Zor::String8::IteratorConst const& end)
    : FanId(Zor::sequenceToValue(begin, end, static_cast<FanId*>(nullptr))) {}

FanId::FanId(Zor::NboAttrLog::In* in, Zor::StreamBogon) : Scalar(in->nextU8()) {}

Zor::String8 valueToStrep(FanId const& id) { return Zor::valueToStrep(id.value()); }

std::ostream& operator<<(std::ostream& stream, FanId const& id) {
  // Goes through text because the value is an unsigned char, which a stream would print as a
  // character: 65 would come out as "A".
  auto const text = valueToStrep(id);
  return stream.write(text.charPtr(), static_cast<std::streamsize>(text.size()));
}

Zor::Ptr<Zor::NboAttrLog::Out> const& operator<<(Zor::Ptr<Zor::NboAttrLog::Out> const& out,
                                                 FanId id) {
  return out << id.value();
}

} // namespace Inventory::PowerSupply
