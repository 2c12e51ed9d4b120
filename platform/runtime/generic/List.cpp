#include "Zor/generic/List.h"

namespace Zor {

void* GenericIf::List_::voidPtrIs(Ptr<ZorType const> const& wanted) const {
  if (wanted != type()) throwTypeException("List");
  return &list_;
}

String8 GenericIf::List_::strRep() const {
  String8 text;
  char const* separator = "";
  for (auto const& entry : list_) {
    text = text + std::exchange(separator, ", ") + (entry->value() ? entry->value()->strRep() : "");
  }
  return "(" + text + ")";
}

ArgumentReader::ArgumentReader(GenericIf const* args) {
  if (!dynamic_cast<GenericIf::List_ const*>(args)) {
    GenericIf::throwTypeException("Zor::GenericIf::List_");
  }
  at_ = static_cast<GenericIf::List const*>(args->voidPtrIs(GenericIf::List::_fwkType()))->begin();
}

} // namespace Zor
