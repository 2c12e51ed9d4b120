/*
 * Implements the mutators by passing the entity and an Attr entry to a Zor helper; no method here
 * writes a member itself. The entry tells the helper which member is meant.
 */
#include "platform/inventory/FruBase.h"

#include "Zor/attr/Values.h"

namespace Inventory {

// Runs in the destructor body, while component_ is still alive; the members are destroyed after
// the body ends.
FruBase::~FruBase() { Zor::abandonChildren(*this); }

void FruBase::kvnIs(Zor::String8 kvn) { Zor::assign<Attr::Kvn>(*this, kvn); }

// An entry that holds false and a key with no entry read alike; the map itself tells them apart.
bool FruBase::deviation(Zor::String8 key) const {
  return Zor::valueAt<Attr::Deviation>(*this, key);
}
bool FruBase::deviationDel(Zor::String8 key) {
  return Zor::removeEntry<Attr::Deviation>(*this, key);
}
// An iterator that tests false is not dereferenced, and the result is false. Otherwise the virtual
// overload that takes a key does the work, so an override of that one takes effect here too.
bool FruBase::deviationDel(DeviationMap::Iterator& at) { return at && deviationDel(at->key()); }
void FruBase::deviationNotify(Zor::String8 key) { Zor::notify<Attr::Deviation>(*this, key); }
void FruBase::deviationIs(Zor::String8 key, bool value) {
  Zor::assignEntry<Attr::Deviation>(*this, key, value);
}

Zor::Ptr<Inventory::Component> FruBase::componentIs(Zor::Name name, Zor::Dir* dir) {
  return Zor::childIs<Attr::Component>(*this, name, dir);
}
Zor::Ptr<Inventory::Component> FruBase::componentDel() {
  return Zor::removeChild<Attr::Component>(*this);
}

void FruBase::managingCellIdIs(Cell::CellId managingCellId) {
  Zor::assign<Attr::ManagingCellId>(*this, managingCellId);
}
void FruBase::sliceIdIs(Zor::String8 sliceId) { Zor::assign<Attr::SliceId>(*this, sliceId); }
void FruBase::validIs(bool valid) { Zor::assign<Attr::Valid>(*this, valid); }
void FruBase::generationIdIs(Fru::GenerationId generationId) {
  Zor::assign<Attr::GenerationId>(*this, generationId);
}

} // namespace Inventory
