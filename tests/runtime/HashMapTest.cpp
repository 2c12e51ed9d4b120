#include "Zor/collections/HashMap.h"

#include "Zor/core/Exception.h"

#include <gmock/gmock.h>

#include <random>
#include <set>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

/// The key from 1000 up has the hash of its last three digits.
struct Key {
  unsigned int number;
  std::uint32_t hash() const { return number % 1000; }
  auto operator<=>(Key const&) const = default;
};
using Entry = Zor::HashEntry<Key, bool>;
using Map = Zor::HashMap<Entry, Key, bool>;

/// The order that a map promises, worked out without its help.
struct WalkOrder {
  bool operator()(unsigned int a, unsigned int b) const {
    for (unsigned int bit = 1; bit < 1024; bit *= 2) {
      if ((a % 1000 ^ b % 1000) & bit) return b % 1000 & bit;
    }
    return a < b;
  }
};

void insert(Map& map, unsigned int key) { map.newMember(Zor::make<Entry>(Key{key}, true).get()); }

std::vector<unsigned int> keys(Map const& map) {
  std::vector<unsigned int> keys;
  for (auto const& entry : map) keys.push_back(entry->key().number);
  return keys;
}

TEST(HashMap, AnEmptyMapHasNothingToFind) {
  Map const map;
  EXPECT_EQ(map[Key{0}], nullptr);
  EXPECT_EQ(map.begin(), map.end());
  EXPECT_FALSE(Map::IteratorConst(&map, Key{3}));
  EXPECT_FALSE(Map::IteratorConst(nullptr));
}

TEST(HashMap, OrderDependsNeitherOnInsertionNorOnTheBuckets) {
  for (unsigned int exponent : {0, 1, 4, 10}) {
    Map map(exponent);
    for (unsigned int key : {3, 1, 8, 5, 2, 7, 4, 6}) insert(map, key);
    EXPECT_THAT(keys(map), ElementsAre(8, 4, 2, 6, 1, 5, 3, 7)) << exponent;
  }
}

TEST(HashMap, TheKeyOrderTakesTheSecondMemberThenTheKey) {
  Zor::HashMapVTable<Entry, Key> const operations;
  Zor::HashMapVTableGeneric const& table = operations;
  auto const five = Zor::make<Entry>(Key{5}, true);
  auto const four = Zor::make<Entry>(Key{4}, true);
  auto const six = Zor::make<Entry>(Key{6}, true);
  Key const three{3};
  Key const seven{7};
  struct Case {
    Key const* key;
    Entry const* other;
    bool before;
  };
  for (auto const& [key, other, before] : {
           Case{nullptr, nullptr, true}, // an absent reference orders before every member
           Case{&three, nullptr, true},
           Case{&seven, nullptr, false},
           Case{&seven, four.get(), true},
           Case{&three, six.get(), false},
           Case{nullptr, five.get(), false},
       }) {
    EXPECT_EQ(table.keyLessThan(key, five.get(), other), before)
        << (key ? int(key->number) : -1) << " " << (other ? int(other->key().number) : -1);
  }
}

TEST(HashMap, HoldsOneReferenceToEachMember) {
  auto const entry = Zor::make<Entry>(Key{1}, true);
  {
    Map map;
    map.newMember(entry.get());
    EXPECT_EQ(entry->references(), 2u);
    EXPECT_TRUE(map.deleteMember(entry.get()));
    EXPECT_EQ(entry->references(), 1u);
    map.newMember(entry.get());
  }
  EXPECT_EQ(entry->references(), 1u);
}

TEST(HashMap, ATakenKeyAndAStrangerChangeNothing) {
  Map map;
  for (unsigned int key : {1, 1001, 2001}) insert(map, key);
  auto const version = map.version();
  for (unsigned int key : {1, 1001, 2001}) EXPECT_THROW(insert(map, key), Zor::NameInUseException);
  EXPECT_FALSE(map.deleteMember(Zor::make<Entry>(Key{1}, true).get()));
  EXPECT_EQ(map.version(), version);
  EXPECT_THAT(keys(map), ElementsAre(1, 1001, 2001));
}

// The map grows from one bucket to hundreds, with colliding hashes, while a walk is under way.
// Where many keys share a hash, as in the second half of the runs, their chains grow long and the
// map finds them through its tree, which it drops as the map empties and makes again.
TEST(HashMap, AWalkGoesOnInOrderWhateverChanges) {
  for (unsigned int run = 0; run < 40; ++run) {
    unsigned int const seed = run % 20;
    bool const crowded = run >= 20;
    SCOPED_TRACE(testing::Message() << seed << (crowded ? ", many keys sharing a hash" : ""));
    std::mt19937 random(seed);
    auto const anyKey = [&]() -> unsigned int {
      return crowded ? random() % 3 + random() % 40 * 1000 : random() % 150 + random() % 4 * 1000;
    };
    Map map(0);
    std::set<unsigned int, WalkOrder> model;
    auto const toggle = [&](unsigned int key) {
      auto const version = map.version();
      if (auto* entry = map[Key{key}]) {
        map.deleteMember(entry);
        EXPECT_EQ(model.erase(key), 1u);
      } else {
        insert(map, key);
        EXPECT_TRUE(model.insert(key).second);
      }
      EXPECT_NE(map.version(), version);
    };
    auto const standsOn = [&](Map::IteratorConst const& at, auto expected) {
      return expected == model.end() ? !at : at && at->key().number == *expected;
    };

    Map::IteratorConst at;
    for (int step = 0; step < 1000; ++step) {
      for (auto changes = random() % 3; changes > 0; --changes) toggle(anyKey());
      auto const key = anyKey();
      ASSERT_TRUE(standsOn(Map::IteratorConst(&map, Key{key}), model.lower_bound(key))) << key;
      if (!at) {
        at = map.begin();
        ASSERT_TRUE(standsOn(at, model.begin()));
        continue;
      }
      // Its own member stays, goes, or gives way to another with the same key.
      auto const current = at->key().number;
      for (auto changes = random() % 3; changes > 0; --changes) toggle(current);
      ASSERT_TRUE(standsOn(++at, model.upper_bound(current))) << current;
    }
    EXPECT_EQ(map.size(), model.size());
    EXPECT_THAT(keys(map), ElementsAreArray(model));
  }
}

} // namespace
