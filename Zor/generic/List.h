#pragma once

#include "Zor/collections/LinkedQueue.h"
#include "Zor/generic/GenericIf.h"

#include <initializer_list>

namespace Zor {

struct ZOR_API GenericListEntry : LinkedEntry<GenericListEntry, Ptr<GenericIf>> {
  using LinkedEntry::LinkedEntry;
};

/// Constructor arguments, in order and without names.
class ZOR_API GenericIf::List : public LinkedQueue<GenericListEntry, GenericIf, Ptr<GenericIf>> {
public:
  using ZorGenericIf = GenericListEntry;

  static ZorType* _fwkType();

  List() = default;
  List(std::initializer_list<Ptr<GenericIf>> values) {
    for (auto const& value : values) enq(value);
  }
};

/// The generic interface of a List, of which it keeps a copy.
class ZOR_API GenericIf::List_ : public GenericIf {
public:
  explicit List_(List const& list = {}, bool isConst = false) : GenericIf(isConst), list_(list) {}

  ZorType* type() const override { return List::_fwkType(); }
  void* voidPtrIs(Ptr<ZorType const> const& type) const override;
  String8 strRep() const override;
  Ptr<GenericIf> clone() override { return make<List_>(list_, isConst()); }
  using GenericIf::clone;

private:
  mutable List list_;
};

/// A List_ of these values, for opSet of a child or a member.
inline Ptr<GenericIf> arguments(auto const&... values) {
  return make<GenericIf::List_>(GenericIf::List{wrap(values)...});
}

/// Takes constructor arguments off a List_, refusing what does not fit.
class ZOR_API ArgumentReader {
public:
  explicit ArgumentReader(GenericIf const* args);

  bool atEnd() const { return !at_; }

  template <class V>
  V next(char const* name) {
    if (atEnd()) GenericIf::throwTypeException(name);
    return unwrap<V>(at_++->value().get(), name);
  }

  /// `owner` is what an argument too many is refused under.
  void finish(char const* owner) const {
    if (!atEnd()) GenericIf::throwUnknownArgException(owner);
  }

  template <class Args>
  typename Args::Values all(char const* owner) {
    auto values = Args::gather([&]<class A>(A) { return next<typename A::Value>(A::name); });
    finish(owner);
    return values;
  }

private:
  GenericIf::List::Iterator at_;
};

} // namespace Zor
