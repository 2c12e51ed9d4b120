#pragma once

#include "Zor/core/Scalar.h"

namespace Inventory::PowerSupply {

/// The number of a fan within its supply. As text, a number outside 0 to 255 is refused.
class ZOR_API FanId : public Zor::Scalar<FanId, unsigned char> {
public:
  class ZOR_LOCAL _Type;
  class ZOR_LOCAL GenericIf_;

  static constexpr std::string_view zorTypeName = "Inventory::PowerSupply::FanId";
  static Zor::ZorType* _fwkType();

  using Scalar::Scalar;
  /// Reads a number from the front of a range, and moves `begin` past it. Raises
  /// Zor::RangeException.
  FanId(Zor::String8::IteratorConst& begin, Zor::String8::IteratorConst const& end);
  FanId(Zor::NboAttrLog::In* in, Zor::StreamBogon);

  constexpr unsigned char hash() const { return value(); }
};

ZOR_API Zor::String8 valueToStrep(FanId const& id);
ZOR_API std::ostream& operator<<(std::ostream& stream, FanId const& id);
ZOR_API Zor::Ptr<Zor::NboAttrLog::Out> const& operator<<(Zor::Ptr<Zor::NboAttrLog::Out> const& out,
                                                         FanId id);

} // namespace Inventory::PowerSupply
