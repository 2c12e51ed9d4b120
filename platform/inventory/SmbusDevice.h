#pragma once

#include "Zor/entity/EntityOf.h"
#include "platform/inventory/Values.h"

namespace Inventory::Smbus {

/// A device on an SMBus.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API Device : public Zor::EntityOf<Device> {
public:
  struct Attr;

  static constexpr std::string_view zorTypeName = "Inventory::Smbus::Device";
  static Zor::ZorType* _fwkType();

  Device(Zor::Name name, Hardware::SmbusDeviceId deviceId)
      : EntityOf(std::move(name)), deviceId_(deviceId) {}

  Hardware::SmbusDeviceId deviceId() const { return zorRead(deviceId_); }

private:
  Hardware::SmbusDeviceId const deviceId_;
};

struct Device::Attr {
  struct DeviceId : Zor::KeyAttr<0x102, "deviceId", &Device::deviceId_> {};
  using All = Zor::AttrList<DeviceId>;
  using Args = Zor::ArgList<Zor::NameArg, Zor::Arg<"deviceId", &Device::deviceId>>;
};

} // namespace Inventory::Smbus
