#pragma once

#include "tests/support/Random.h"
#include "tests/support/Trees.h"

#include <functional>

namespace test {

/// The two directories of one process, and whatever else that process holds on to.
struct Chassis {
  /// A removed child or a referent, which may be changed and referred to again.
  struct Kept {
    Ptr<Zor::Entity> entity;
    /// Makes one change of the entity, which `entity` or a copy holds meanwhile. A handler may let
    /// go of that last reference: once it has, the change touches the entity no further.
    std::function<void(Chassis&, Random&)> change;
  };

  /// Makes one change of any kind that tells the reactors.
  void changeAtRandom(Random& random);
  /// Makes one such change of the entity or of what it leads to, if it is of a type of the model.
  void changeAtRandom(Zor::Entity& entity, Random& random);
  /// Every entity that the directories, and if asked the kept entities, lead to.
  std::vector<Zor::Entity*> reachable(bool fromKeptToo) const;

  Ptr<ps::SlotDir> slots = ps::slotDirFactory("psu");
  Ptr<ps::FixedDir> fixed = ps::fixedDirFactory("fixed");
  std::vector<Kept> kept = {};
  /// The generic interface through which a change is being made, if it is: its only holder.
  Ptr<Zor::GenericIf> reflecting = nullptr;
  /// Whether changes are made through the generic interface too, which watches each referent
  /// that it is handed: not where another thread shares them.
  bool reflects = true;
};

} // namespace test
