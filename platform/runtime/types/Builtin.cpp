// The runtime's own types. They are described whether or not introspection is active.

#include "Zor/attrlog/Reader.h"
#include "Zor/entity/Dir.h"
#include "Zor/types/EntityType.h"
#include "Zor/types/Registration.h"
#include "Zor/types/ValueType.h"

namespace Zor {
namespace {

using Types =
    TypeList<bool, unsigned char, unsigned short, unsigned int, double, String8, Name, Entity, Dir>;

void zorInitRuntime() { Types::describe(); }

template <class V>
constexpr std::string_view builtinName{};
template <>
constexpr std::string_view builtinName<bool> = "bool";
template <>
constexpr std::string_view builtinName<unsigned char> = "U8";
template <>
constexpr std::string_view builtinName<unsigned short> = "U16";
template <>
constexpr std::string_view builtinName<unsigned int> = "U32";
template <>
constexpr std::string_view builtinName<double> = "double";
template <>
constexpr std::string_view builtinName<String8> = "Zor::String";

struct CountedType : ZorType {
  CountedType() : ZorType("Zor::PtrInterface", nullptr) {}
};

struct PlainEntityType : ReflectedType<Entity> {
  PlainEntityType() : ReflectedType(PtrInterface::_fwkType()) {}
};

struct ListType : ZorType {
  ListType() : ZorType("Zor::GenericIf::List", nullptr) {}

  using ZorType::genericIf;
  Ptr<GenericIf> genericIf(void const* value, bool isConst) const override {
    auto const* list = static_cast<GenericIf::List const*>(value);
    return make<GenericIf::List_>(list ? *list : GenericIf::List(), isConst);
  }
};

} // namespace

template <class V>
constinit ZorType* Builtin<V>::instance_ = nullptr;

template <class V>
ZorType* Builtin<V>::find() {
  return instance_ = typeObject<ValueType<V>>(zorInitRuntime, builtinName<V>);
}
template class Builtin<bool>;
template class Builtin<unsigned char>;
template class Builtin<unsigned short>;
template class Builtin<unsigned int>;
template class Builtin<double>;
template class Builtin<String8>;

ZorType* Name::_fwkType() { return typeObject<ValueType<Name>>(zorInitRuntime, "Zor::Name"); }
ZorType* PtrInterface::_fwkType() { return typeObject<CountedType>(zorInitRuntime); }
ZorType* Entity::_fwkType() { return typeObject<PlainEntityType>(zorInitRuntime); }
ZorType* Dir::_fwkType() { return typeObject<_Type>(zorInitRuntime); }
ZorType* GenericIf::List::_fwkType() { return typeObject<ListType>(zorInitRuntime); }

[[maybe_unused]] static bool const entered =
    (Types::enter(), TypeList<PtrInterface, GenericIf::List>::enter(), true);

} // namespace Zor
