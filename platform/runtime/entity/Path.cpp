#include "Zor/entity/Path.h"

#include "Zor/entity/Dir.h"
#include "Zor/types/ZorType.h"

#include <charconv>
#include <string>

namespace Zor {
namespace {

bool isPrintable(char c) { return c > ' ' && c <= '~'; }

} // namespace

String8 pathStep(String8 const& text) {
  if (text.empty()) return "%";
  std::string step;
  for (char c : text.view()) {
    if (isPrintable(c) && c != '/' && c != '%') {
      step += c;
    } else {
      auto const byte = static_cast<unsigned char>(c);
      step += {'%', "0123456789ABCDEF"[byte / 16], "0123456789ABCDEF"[byte % 16]};
    }
  }
  return String8(step);
}

String8 takePathStep(std::string_view& path) {
  auto step = path.substr(0, path.find('/'));
  path.remove_prefix(std::min(step.size() + 1, path.size()));
  if (step == "%") return {};

  std::string text;
  while (!step.empty()) {
    unsigned char byte = 0;
    bool const escape = step[0] == '%' && step.size() >= 3 &&
                        std::from_chars(&step[1], &step[2] + 1, byte, 16).ptr == &step[2] + 1;
    text += escape ? static_cast<char>(byte) : step[0];
    step.remove_prefix(escape ? 3 : 1);
  }
  return String8(text);
}

String8 Entity::fullName() const {
  auto const root = Dir::root();
  if (this == root.get()) return "/";
  auto const steps = parent_ ? parent_->zorPathTo(*this) : String8();
  if (steps.empty()) return name().empty() ? String8(fwkType()->name()) : pathStep(name());
  return (parent_ == root.get() ? String8() : parent_->fullName()) + "/" + steps;
}

String8 valueToStrepOfRawPtr(Entity const* entity, std::type_info const&) {
  return entity ? entity->fullName() : String8();
}

Ptr<PtrInterface> sequenceToValueOfPtr(String8::IteratorConst& begin,
                                       String8::IteratorConst const& end, Entity* from) {
  auto const text = begin.upTo(end);
  std::string_view path(text.begin(), std::ranges::find_if_not(text, isPrintable));
  auto const length = path.size();

  Ptr<Entity> at = path.empty() ? nullptr : from;
  if (path.starts_with('/')) {
    at = Dir::root();
    path.remove_prefix(1);
  }
  while (at && !path.empty()) at = at->zorChildAt(path);
  begin.advance(length);
  return at;
}

} // namespace Zor
