#include "platform/inventory/Component.h"

#include "Zor/attr/Values.h"

namespace Inventory {

void Component::dirIs(Zor::Ptr<Zor::Dir> const& dir) { Zor::assign<Attr::Dir>(*this, dir); }

} // namespace Inventory
