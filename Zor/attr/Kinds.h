#pragma once

// The kinds of attribute. An entity type T describes itself once, in a struct T::Attr with
//
//   - a row for each attribute: a struct derived from its kind. Except for a key, it has
//     `static void on(auto& watcher, key...)`, which calls the attribute's handler by name;
//   - `All`, the AttrList of the rows, and `Args`, the ArgList of its constructor;
//   - `FwkKey`, the key type, if it registers the "fwkKey" marker.
//
// Mutators, registration, the generic interface and the attribute log all follow from that table.

#include "Zor/attr/AttrList.h"

namespace Zor {

enum class AttrKind : std::uint8_t {
  key,
  value,
  text, ///< a string value, which travels in pieces
  reference,
  child,
  collection, ///< of children
  valueCollection,
  queue,
  queueMetadata,
};

constexpr bool ownsEntities(AttrKind kind) {
  return kind == AttrKind::child || kind == AttrKind::collection;
}
constexpr bool isMap(AttrKind kind) {
  return kind == AttrKind::collection || kind == AttrKind::valueCollection;
}
/// Whether a change is told with a key.
constexpr bool isKeyed(AttrKind kind) { return isMap(kind) || kind == AttrKind::queue; }

template <AttrKind attrKind, AttributeId attrId, Literal attrName, auto member>
struct AttrRow {
  using Owner = typename MemberTraits<decltype(member)>::Class;
  using Field = typename MemberTraits<decltype(member)>::Type;
  static_assert(depthOf(attrId) == Owner::zorDepth, "the id belongs to another depth");

  static constexpr AttrKind kind = attrKind;
  static constexpr AttributeId id = attrId;
  static constexpr char const* name = attrName.text;
  /// Whether changes go to the attribute log.
  static constexpr bool logged = kind != AttrKind::key;

  /// The storage itself, without counting a read.
  static auto& field(auto& owner) { return owner.*member; }
  static Field const& get(Owner const& owner) {
    owner.zorCountRead();
    return owner.*member;
  }
};

template <AttributeId id, Literal name, auto member>
struct KeyAttr : AttrRow<AttrKind::key, id, name, member> {
  using Value = typename KeyAttr::Field;
};

template <AttrKind kind, AttributeId id, Literal name, auto member, auto setter>
struct SettableAttr : AttrRow<kind, id, name, member> {
  using Value = typename SettableAttr::Field;
  static void set(typename SettableAttr::Owner& owner, Value const& value) {
    (owner.*setter)(value);
  }
};

template <AttributeId id, Literal name, auto member, auto setter>
using ValueAttr = SettableAttr<AttrKind::value, id, name, member, setter>;
template <AttributeId id, Literal name, auto member, auto setter>
using TextAttr = SettableAttr<AttrKind::text, id, name, member, setter>;
template <AttributeId id, Literal name, auto member, auto setter>
using ReferenceAttr = SettableAttr<AttrKind::reference, id, name, member, setter>;

template <AttributeId id, Literal name, auto member, auto maker, auto remover>
struct ChildAttr : AttrRow<AttrKind::child, id, name, member> {
  using Child = typename ChildAttr::Field::element_type;
  static Ptr<Child> is(auto& owner, auto const&... args) { return (owner.*maker)(args...); }
  static Ptr<Child> del(auto& owner) { return (owner.*remover)(); }
};

template <AttrKind kind, AttributeId id, Literal name, auto member>
struct KeyedAttr : AttrRow<kind, id, name, member> {
  using Member = typename KeyedAttr::Field::Member;
  using Key = typename KeyedAttr::Field::Key;
  using Value = typename KeyedAttr::Field::Value;

  /// The member with that key, or null; found or not, it counts a read.
  static Member* find(typename KeyedAttr::Owner const& owner, Key const& key) {
    return KeyedAttr::get(owner)[key];
  }
};

template <AttributeId id, Literal name, auto member, auto maker>
struct CollectionAttr : KeyedAttr<AttrKind::collection, id, name, member> {
  using Child = typename CollectionAttr::Member;
  static constexpr char const* keyName = Child::Attr::Args::Key::name;
  static Ptr<Child> is(auto& owner, auto const&... args) { return (owner.*maker)(args...); }
};

/// Its row also has `del(owner, key)`, which calls the owner's removal.
template <AttributeId id, Literal name, auto member, auto setter>
struct ValueCollectionAttr : KeyedAttr<AttrKind::valueCollection, id, name, member> {
  static constexpr char const* keyName = "key";
  static void set(auto& owner, auto const& key, auto const& value) { (owner.*setter)(key, value); }
};

template <AttributeId id, Literal name, auto member, auto setter>
struct QueueAttr : KeyedAttr<AttrKind::queue, id, name, member> {
  static constexpr char const* keyName = "zor_index";
  /// A queue's metadata is the attribute before it.
  static constexpr AttributeId metadataId = id - 1;
  static void set(auto& owner, auto const& key, auto const& value) { (owner.*setter)(key, value); }
};

/// The first and the next index of the queue in `member`. It is notified and logged, but has no
/// descriptor and no name in the generic interface.
template <AttributeId id, Literal name, auto member, class Metadata, auto setter>
struct QueueMetadataAttr : AttrRow<AttrKind::queueMetadata, id, name, member> {
  using Value = Metadata;
  static Value get(typename QueueMetadataAttr::Owner const& owner) {
    owner.zorCountRead();
    return Value((owner.*member).firstIndex(), (owner.*member).endIndex());
  }
  static void set(auto& owner, Value const& value) { (owner.*setter)(value); }
};

struct Entity::Attr {
  struct EntityName : KeyAttr<0x82, "name", &Entity::name_> {
    static Name get(Entity const& entity) { return entity.name(); }
  };
  using All = AttrList<EntityName>;
  using Args = ArgList<NameArg>;
};

/// The table of a type that has a name and nothing else.
struct NamedOnly {
  using All = AttrList<>;
  using Args = ArgList<NameArg>;
};

template <auto wanted, template <class> class Slot, class... A>
auto slotsFor(AttrList<A...>) -> decltype(std::tuple_cat(
    std::declval<std::conditional_t<wanted(A::kind), std::tuple<Slot<A>*>, std::tuple<>>>()...));
template <class... Slot>
std::tuple<Slot...> pointees(std::tuple<Slot*...>);

/// A tuple of one `Slot<A>` for each row A of an AttrList whose kind is wanted.
template <auto wanted, template <class> class Slot, class List>
using SlotsFor = decltype(pointees(slotsFor<wanted, Slot>(List{})));

} // namespace Zor
