#pragma once

#include "Zor/attr/Kinds.h"
#include "Zor/attrlog/Wire.h"

#include <any>
#include <array>
#include <list>
#include <optional>
#include <span>
#include <vector>

namespace Zor {

class StreamAdapter;

namespace NboAttrLog {

/// A row of an attribute table, for the code that is not a template.
struct LoggedAttr {
  AttributeId id;
  AttrKind kind;
};

/// What one stream adapter still owes its peer. It keeps no values: whoever writes later reads the
/// entity as it is then.
///
/// Each attribute has a dirty bit. For a collection or a queue it means that a full walk is owed;
/// the derived classes add a map of the single members that are owed.
class ZOR_API FlowOut : public PtrInterface {
public:
  /// The start of a flow-out that owes nothing yet.
  static constexpr AttributeId startBeyondAll = 0x7fffffff;
  /// The deepest model chain, and the most attributes of one type, that the dirty bits can hold.
  static constexpr int maxDepth = 7;
  static constexpr int attrsPerDepth = 32;

  /// A queue's text that is partly written.
  struct ParkedText {
    unsigned int index;
    String8::IteratorConst rest;
  };

  /// Owes every one of the attributes from `start` on.
  FlowOut(std::span<LoggedAttr const> attrs, AttributeId start) { oweFrom(attrs, start); }

  virtual bool hasDirtyAttributes() const;

  bool isDirty(AttributeId id) const { return dirty_[depthOf(id)] & bitOf(id); }
  void dirtyIs(AttributeId id, bool dirty) {
    auto& word = dirty_[depthOf(id)];
    word = dirty ? word | bitOf(id) : word & ~bitOf(id);
  }
  void oweFrom(std::span<LoggedAttr const> attrs, AttributeId start);

  /// Where the next turn starts. The bookmark and the parked text belong to this attribute.
  AttributeId attrId() const { return attrId_; }
  void attrIdIs(AttributeId id) { attrId_ = id; }

  /// A writer had to stop because it could not name an entity. That ends the turn.
  bool isBlocked() const { return blocked_; }
  void blockedIs(bool blocked) { blocked_ = blocked; }

  /// The key at which an interrupted walk goes on.
  bool hasBookmark() const { return bookmark_.has_value(); }
  template <class K>
  void bookmarkEnq(K const& key) {
    ZOR_ASSERT(!hasBookmark(), "!rsc->bookmark()");
    bookmark_ = key;
  }
  template <class K>
  K bookmarkDeq() {
    return hasBookmark() ? std::any_cast<K>(std::exchange(bookmark_, {})) : K();
  }

  std::optional<ParkedText> const& parkedText() const { return parked_; }
  void parkedTextEnq(ParkedText text) {
    ZOR_ASSERT(!parked_, "!rsc->valueIter()");
    parked_ = std::move(text);
  }
  ParkedText parkedTextDeq() { return *std::exchange(parked_, std::nullopt); }
  /// Drops the parked text, and has the peer drop what it has of it.
  void abortParkedText();

  /// A queue's walk is through except for the parked text.
  bool owesEndMarker() const { return owesEndMarker_; }
  void owesEndMarkerIs(bool owed) { owesEndMarker_ = owed; }

  /// The attributes for which an abort marker is owed; taking them empties the list.
  std::vector<AttributeId> takePendingAborts() { return std::exchange(pendingAborts_, {}); }

  /// Forgets the walk that is under way.
  void freeResyncState();

private:
  friend class Demuxer;

  static std::uint32_t bitOf(AttributeId id) { return 1u << id % attrsPerDepth; }

  std::array<std::uint32_t, maxDepth + 1> dirty_{};
  AttributeId attrId_ = 0;
  bool blocked_ = false;
  bool owesEndMarker_ = false;
  std::any bookmark_;
  std::optional<ParkedText> parked_;
  std::vector<AttributeId> pendingAborts_;
  std::list<StreamAdapter*>::iterator place_; // in the demultiplexer's schedule
};

} // namespace NboAttrLog
} // namespace Zor
