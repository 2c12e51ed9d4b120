#pragma once

// Entities that others refer to, and that have nothing but a name: Zor::make<Gpo>("psu1Present").

#include "Zor/entity/EntityOf.h"

namespace Inventory {

/// A general-purpose signal line.
struct ZOR_API Gpo : Zor::EntityOf<Gpo> {
  using Attr = Zor::NamedOnly;
  static constexpr std::string_view zorTypeName = "Inventory::Gpo";
  static Zor::ZorType* _fwkType();
  using EntityOf::EntityOf;
};

/// An interrupt source.
struct ZOR_API IntCtrl : Zor::EntityOf<IntCtrl> {
  using Attr = Zor::NamedOnly;
  static constexpr std::string_view zorTypeName = "Inventory::IntCtrl";
  static Zor::ZorType* _fwkType();
  using EntityOf::EntityOf;
};

} // namespace Inventory

namespace Environment::Power {

/// Where the readings of a voltage rail are kept.
struct ZOR_API VoltageRailStatus : Zor::EntityOf<VoltageRailStatus> {
  using Attr = Zor::NamedOnly;
  static constexpr std::string_view zorTypeName = "Environment::Power::VoltageRailStatus";
  static Zor::ZorType* _fwkType();
  using EntityOf::EntityOf;
};

/// Where the settings of a voltage rail are kept.
struct ZOR_API VoltageRailConfig : Zor::EntityOf<VoltageRailConfig> {
  using Attr = Zor::NamedOnly;
  static constexpr std::string_view zorTypeName = "Environment::Power::VoltageRailConfig";
  static Zor::ZorType* _fwkType();
  using EntityOf::EntityOf;
};

} // namespace Environment::Power
