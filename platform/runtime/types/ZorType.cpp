/*
 * Holds the table of types by full name, the state that registration fills in for a type, and
 * fallbacks for the operations that a type may lack. The static genericIf dispatches on the
 * object's own type. The fallbacks throw, so a type that supports an operation has to bring its
 * own version.
 */
#include "Zor/types/ZorType.h"

#include "Zor/attrlog/EntityAdapter.h"
#include "Zor/generic/GenericIf.h"

#include <map>

namespace Zor {
namespace {

// Never destroyed, like the types in it.
std::map<Name, ZorType const*>& typeTree() {
  static auto* const tree = new std::map<Name, ZorType const*>;
  return *tree;
}

} // namespace

ZorType const* ZorType::typeNode(Name const& fullName) {
  auto const found = typeTree().find(fullName);
  return found == typeTree().end() ? nullptr : found->second;
}

void ZorType::typeNodeIs(ZorType const* type, Name const& fullName) {
  // emplace keeps an existing entry and returns it: registering the same type twice changes
  // nothing, while a second type under the name throws and the first one stays.
  if (typeTree().emplace(fullName, type).first->second != type) {
    throw NameInUseException("another type is called " + fullName);
  }
}

Ptr<GenericIf> ZorType::genericIf(PtrInterface* object, bool isConst) {
  return object ? object->fwkType()->genericIf_(object, isConst) : nullptr;
}

ZorType::ZorType(std::string_view fullName, ZorType* base)
    : Entity(fullName.substr(fullName.rfind(':') + 1)), fullName_(fullName), base_(base),
      attrNode_(make<ZorAttr>(Entity::name(), this, 0, 0)) {}

// Does not return, so the fallbacks that call it need no return statement.
void ZorType::cannot(char const* what) const {
  throw GenericIfException(fullName_ + " cannot " + what);
}

Ptr<Entity> ZorType::newEntity(Name const&, Dir*) const { cannot("be made from a name"); }

Ptr<Entity> ZorType::newEntity(Ptr<NboAttrLog::In> const&, ReactorFlags, unsigned int,
                               PtrInterface*) const {
  cannot("be made from an attribute log");
}

void ZorType::childAttrLogIs(Ptr<ZorAttr const> const& attr, Ptr<PtrInterface> const&,
                             Ptr<NboAttrLog::Out> const&) const {
  throwInternalException("no attribute \"" + (attr ? attr->name() : Name()) + "\" holds children");
}

Ptr<GenericIf> ZorType::genericIf(void const*, bool) const { cannot("be wrapped as a value"); }

Ptr<GenericIf> ZorType::genericIf(GenericIf const*, bool) const {
  cannot("be made from a list of arguments");
}

Ptr<GenericIf> ZorType::genericIf(String8 const&, bool) const { cannot("be read from a text"); }

Ptr<GenericIf> ZorType::genericIf(char const* text, bool isConst) const {
  return genericIf(String8(text), isConst);
}

Ptr<GenericIf> ZorType::genericIf_(PtrInterface*, bool) const { cannot("be wrapped as an entity"); }

Ptr<Entity::ZorNboAttrLogSa> ZorType::zorNewAdapter(ReactorFlags, Entity&, unsigned int,
                                                    Ptr<NboAttrLog::Out> const&,
                                                    PtrInterface*) const {
  cannot("go to an attribute log");
}

void ZorType::typeFlagsIs(ZorTypeFlags flags) {
  // The new flags are stored before the comparison, so the hook runs only on a change and finds
  // them in place.
  if (std::exchange(flags_, flags) != flags) typeFlagsDoEmbeddedWriteConstraints();
}

// An attribute whose name is queued already moves to the end: a, b and then a again gives b, a,
// the same order that handleAttr keeps.
void ZorType::attributeQEnq(Ptr<ZorAttr> const& attr) {
  for (auto const& entry : attributeQ_) {
    if (entry->value()->name() == attr->name()) attributeQ_.remove(entry.get());
  }
  attributeQ_.append(make<ZorAttributeQ>(attributeQ_.endIndex(), attr));
}

} // namespace Zor
