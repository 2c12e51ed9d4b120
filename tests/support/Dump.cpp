/*
 * Walks the two directories depth first and appends one "path = value" line for each attribute
 * shown, then compares two such texts line by line. A single walker serves both directories, slots
 * first, so its numbering runs on from one to the other. Owned entities are descended into, while
 * a reference is shown only as a value, so references that form a cycle cannot make the walk
 * endless.
 */
#include "tests/support/Dump.h"

#include <sstream>
#include <unordered_map>

namespace test {
namespace {

using Zor::AttrKind;

class Dumper {
public:
  std::string text;

  template <class T>
  void entity(std::string const& path, Zor::Ptr<T> const& entity) {
    if (!entity) return line(path, "null");
    line(path, show(entity));
    Zor::AllAttrs<T>::forEach([&]<class A>(A) { this->attribute<A>(path, *entity); });
  }

private:
  template <class A>
  void attribute(std::string const& owner, typename A::Owner const& of) {
    auto const path = owner + "/" + A::name;
    if constexpr (A::kind == AttrKind::child) {
      entity(path, A::get(of));
    } else if constexpr (Zor::isKeyed(A::kind)) {
      for (auto const& member : A::get(of)) {
        if constexpr (A::kind == AttrKind::collection) {
          entity(path + "/" + show(member->zorKey()), member);
        } else if constexpr (A::kind == AttrKind::queue) {
          line(path + "/" + show(member->zor_index()), show(member->value()));
        } else {
          line(path + "/" + show(member->key()), show(member->value()));
        }
      }
    } else if constexpr (A::kind == AttrKind::queueMetadata) {
      line(path, show(A::get(of).firstIndex()) + ".." + show(A::get(of).nextIndex()));
    } else if constexpr (A::logged || A::kind == AttrKind::key) {
      line(path, show(A::get(of)));
    }
  }

  template <class V>
  std::string show(V const& value) {
    if constexpr (Zor::isPtr<V>) {
      if (!value) return "null";
      // The size is read before the insertion, so a new address gets the next number, from #0, and
      // a known one keeps its own.
      auto shown = "#" + show(numbers_.emplace(value.get(), numbers_.size()).first->second);
      V::element_type::Attr::Args::forEach(
          [&]<class A>(A) { shown += " " + this->show(A::get(*value)); });
      return shown;
    } else if constexpr (std::is_base_of_v<Zor::String8, V>) {
      // Text of 41 bytes or more shows its size and a hash; std::hash need only agree within one
      // run, so such dumps should not be compared across runs.
      if (value.size() <= 40) return '"' + std::string(Zor::pathStep(value).view()) + '"';
      return show(value.size()) + " bytes, hash " +
             show(std::hash<std::string_view>()(value.view()));
    } else {
      return std::string(Zor::valueToStrep(value).view());
    }
  }

  void line(std::string const& path, std::string const& value) {
    text.append(path).append(" = ").append(value).append("\n");
  }

  std::unordered_map<void const*, std::size_t> numbers_;
};

} // namespace

std::string dump(Zor::Ptr<Inventory::PowerSupply::SlotDir> const& slots,
                 Zor::Ptr<Inventory::PowerSupply::FixedDir> const& fixed) {
  Dumper dumper;
  dumper.entity("slots", slots);
  dumper.entity("fixed", fixed);
  return std::move(dumper.text);
}

std::string difference(std::string const& expected, std::string const& actual) {
  // Equal texts must return here, as the loop below ends only at a difference.
  if (expected == actual) return {};
  std::istringstream left(expected), right(actual);
  std::string a, b;
  while (a == b) {
    // A text that runs out first still differs: "x" against "x", "y" reports "(the end)" and "y".
    if (!std::getline(left, a)) a = "(the end)";
    if (!std::getline(right, b)) b = "(the end)";
  }
  return "expected " + a + "\n   found " + b;
}

} // namespace test
