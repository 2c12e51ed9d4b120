#pragma once

#include "Zor/entity/Dir.h"

namespace Inventory {

/// Names the directory that describes the insides of a unit. It holds that directory, which
/// therefore must not hold the unit.
///
/// Its mutators raise nothing of their own. On a read-only mirror a change is made here all the
/// same, and the link's next receive() or output() raises Zor::ReadOnlyException.
class ZOR_API Component : public Zor::EntityOf<Component> {
public:
  class NotifieeConst;
  class Notifiee;
  struct Attr;
  template <class Base>
  class ZorHandlers;

  static constexpr std::string_view zorTypeName = "Inventory::Component";
  static Zor::ZorType* _fwkType();

  Component(Zor::Name name, Zor::Ptr<Zor::Dir> dir)
      : EntityOf(std::move(name)), dir_(std::move(dir)) {}

  Zor::Ptr<Zor::Dir> dir() const { return zorRead(dir_); }
  virtual void dirIs(Zor::Ptr<Zor::Dir> const& dir);

private:
  Zor::Ptr<Zor::Dir> dir_;
};

class ZOR_API Component::NotifieeConst : public Zor::ReactorOf<Component> {
public:
  virtual void onDir() {}
};

class ZOR_API Component::Notifiee : public Zor::NotifieeOf<Component> {};

struct Component::Attr {
  struct Dir : Zor::ReferenceAttr<0x102, "dir", &Component::dir_, &Component::dirIs> {
    static void on(auto& watcher) { watcher.onDir(); }
  };
  using All = Zor::AttrList<Dir>;
  using Args = Zor::ArgList<Zor::NameArg, Zor::Arg<"dir", &Component::dir, &Component::dirIs>>;
};

template <class Base>
class ZOR_API Component::ZorHandlers : public Base {
public:
  using Base::Base;
  void onDir() { this->template zorChanged<Attr::Dir>(); }
};

} // namespace Inventory
