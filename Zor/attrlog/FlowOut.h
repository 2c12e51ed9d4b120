#pragma once

#include "Zor/attr/Kinds.h"
#include "Zor/attrlog/Wire.h"

#include <any>
#include <array>
#include <list>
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

  enum DataBit : unsigned char {
    dirtyOnlyBit = 0x04, ///< a queue's walk is through except for the parked text
    blockedBit = 0x10,   ///< a writer could not name an entity, which ends the turn
  };

  /// Owes every one of the adapter's attributes from `start` on.
  FlowOut(Ptr<Out> const&, Ptr<Entity::ZorNboAttrLogSa> const& adapter, ConnectDesc const&, bool,
          AttributeId start);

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

  unsigned char zorDataBits() const { return dataBits_; }
  void zorDataBitsIs(unsigned char bits) { dataBits_ = bits; }
  bool isBlocked() const { return dataBits_ & blockedBit; }
  void blockedIs(bool blocked) { dataBitIs(blockedBit, blocked); }
  bool owesEndMarker() const { return dataBits_ & dirtyOnlyBit; }
  void owesEndMarkerIs(bool owed) { dataBitIs(dirtyOnlyBit, owed); }

  /// The three slots, which NboAttrLogFlow.h fills and empties.
  std::any const& bookmark() const { return bookmark_; }
  void bookmarkIs(std::any key) { bookmark_ = std::move(key); }
  std::any const& valueIter() const { return valueIter_; }
  void valueIterIs(std::any rest) { valueIter_ = std::move(rest); }
  std::any const& valueIterKey() const { return valueIterKey_; }
  void valueIterKeyIs(std::any key) { valueIterKey_ = std::move(key); }

  bool hasBookmark() const { return bookmark_.has_value(); }
  bool hasParkedText() const { return valueIter_.has_value(); }
  /// Whether a walk or a text is under way.
  bool hasResyncState() const { return hasBookmark() || hasParkedText() || owesEndMarker(); }
  /// Drops the parked text, and has the peer drop what it has of it.
  void abortParkedText();

  /// The attributes for which an abort marker is owed.
  std::vector<AttributeId> const& pendingAbort() const { return pendingAborts_; }
  void pendingAbortIs(AttributeId id, bool);
  void pendingAbortDel(AttributeId id) { std::erase(pendingAborts_, id); }

  /// Forgets the walk that is under way.
  void freeResyncState();

private:
  friend class Demuxer;

  static std::uint32_t bitOf(AttributeId id) { return 1u << id % attrsPerDepth; }
  void dataBitIs(DataBit bit, bool on) { zorDataBitsIs(on ? dataBits_ | bit : dataBits_ & ~bit); }

  std::array<std::uint32_t, maxDepth + 1> dirty_{};
  AttributeId attrId_ = 0;
  unsigned char dataBits_ = 0;
  std::any bookmark_;
  std::any valueIter_;
  std::any valueIterKey_;
  std::vector<AttributeId> pendingAborts_;
  std::list<StreamAdapter*>::iterator place_; // in the demultiplexer's schedule
};

} // namespace NboAttrLog
} // namespace Zor
