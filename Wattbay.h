#pragma once

// The power supplies of a chassis: Inventory::PowerSupply::slotDirFactory and fixedDirFactory make
// the two roots. Every entity type names its operations in the same way:
//
//   x()         reads attribute x. For a collection or a queue it is a const range with size(),
//               valid while the entity lives; x(key) is one member, or null.
//   xIs(...)    writes it, and tells the reactors if that changed anything. For a child or a member
//               it finds or creates, and returns the result, which is never null.
//   xDel(...)   removes a child or a member and returns it, or null. It has no parent afterwards.
//   xDelAll()   removes the members one by one.
//   xNotify(k)  tells the reactors of a key without changing anything.
//   newX(...)   the creating step of xIs alone, which neither counts nor notifies.
//
// A parent owns its children, and a Zor::Ptr keeps any entity alive. To follow an entity, derive
// from its Notifiee, override the handlers `onX`, and call notifierIs(entity) and
// isRegisteredNotifieeIs(true). What a handler throws goes to that reactor's
// onNotificationException, not to the caller of the mutator.

#include "model/FixedDir.h"
#include "model/SlotDir.h"

// Reflection
#include "Zor/entity/Dir.h"
#include "Zor/generic/GenericIfEntity.h"
#include "Zor/generic/List.h"
#include "Zor/types/IntrospectionReactor.h"

// Replication
#include "Zor/attrlog/Demuxer.h"
#include "Zor/attrlog/Link.h"
#include "attrlog/out/FixedDirAdapter.h"
#include "attrlog/out/SlotDirAdapter.h"

namespace Inventory::PowerSupply {

// A tool that finds every type by name calls nothing in the library. Without this reference the
// linker would leave the library out, and the types would never register.
[[gnu::used, gnu::retain]] inline auto* const zorKeepLibraryLinked = &slotDirFactory;

} // namespace Inventory::PowerSupply
