#pragma once

#include "Zor/attrlog/Wire.h"

namespace Zor {

/// Lets a host follow what the attribute log does to the entities of a message channel.
class ZOR_API MsgChannel {
public:
  using Mode = unsigned int;
  /// A text, a reference or a child has arrived.
  static constexpr Mode modeReceiving = 1;
  /// A sync-mode record has arrived.
  static constexpr Mode modeSynchronised = 3;

  /// Knows, while a peer's child is being made, its id and its parent.
  class Constrainer : public PtrInterface {
  public:
    /// Given to an adapter, which hands it on to the adapters of its children.
    class ZorEntry : public PtrInterface {
    public:
      Mode mode() const { return mode_; }
      virtual void modeIs(Mode mode) { mode_ = mode; }

    private:
      Mode mode_ = 0;
    };

    EntityId deserializingEid() const { return eid_; }
    void deserializingEidIs(EntityId const& eid) { eid_ = eid; }
    Entity* deserializingInParent() const { return parent_; }
    void deserializingInParentIs(Entity* parent) { parent_ = parent; }

  private:
    EntityId eid_;
    Entity* parent_ = nullptr;
  };

  /// Tells the constrainer, if there is one, of the child that is made in its scope.
  class DeserializingEidAnchor {
  public:
    DeserializingEidAnchor(EntityId const& eid, Entity* parent) : eid_(eid), parent_(parent) {
      exchange();
    }
    DeserializingEidAnchor(DeserializingEidAnchor const&) = delete;
    ~DeserializingEidAnchor() { exchange(); }

  private:
    void exchange();

    Ptr<Constrainer> const constrainer_ = constrainer();
    EntityId eid_;
    Entity* parent_;
  };

  /// The process's constrainer; null unless the host has set one.
  static Ptr<Constrainer> constrainer();
  static void constrainerIs(Ptr<Constrainer> constrainer);
};

} // namespace Zor
