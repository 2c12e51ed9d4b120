#include "Zor/core/String8.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <string>

namespace Zor {

Ptr<String8::Data const> String8::Data::from(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  if (bytes.size() > maxSize) {
    throwRangeException(
        format("a string of %zu bytes is longer than the limit of %u", bytes.size(), maxSize)
            .charPtr());
  }
  void* const storage = ::operator new(sizeof(Data) + bytes.size() + 1);
  *std::copy(bytes.begin(), bytes.end(), static_cast<char*>(storage) + sizeof(Data)) = '\0';
  return Ptr<Data const>::adopt(::new (storage) Data(static_cast<std::uint32_t>(bytes.size())));
}

void String8::Data::free() const noexcept { ::operator delete(const_cast<Data*>(this)); }

String8::String8(std::string_view bytes) : data_(Data::from(bytes)) {}

String8::String8(IteratorConst const& rest) : String8(rest.text().substr(rest.position(), ~0u)) {}

// FNV-1a. It decides the order of name-keyed collections, so it is the same in every process.
std::uint32_t String8::hash() const noexcept {
  std::uint32_t hash = 2166136261u;
  for (unsigned char byte : view()) hash = (hash ^ byte) * 16777619u;
  return hash;
}

String8 String8::substr(long long start, unsigned int length) const {
  auto const from = static_cast<std::size_t>(std::clamp<long long>(start, 0, size()));
  auto const part = view().substr(from, length);
  return part.size() == size() ? *this : String8(part);
}

std::string_view String8::IteratorConst::rest() const {
  return text_.view().substr(std::clamp<std::int64_t>(position_, 0, text_.size()));
}

std::string_view String8::IteratorConst::upTo(IteratorConst const& end) const {
  return rest().substr(0, std::max(end.position_ - position_, 0));
}

void String8::Iterator::append(String8 const& piece, std::uint32_t remaining) {
  remaining_ = remaining;
  if (remaining > 0 || !pieces_.empty()) pieces_ += piece.view();
  if (remaining > 0) return;
  IteratorConst::operator=(
      IteratorConst(pieces_.empty() ? piece : String8(std::exchange(pieces_, {}))));
}

String8 operator+(String8 const& a, String8 const& b) {
  if (a.empty() || b.empty()) return a.empty() ? b : a;
  return String8(std::string(a.view()).append(b.view()));
}

std::ostream& operator<<(std::ostream& stream, String8 const& text) {
  return stream << text.view();
}

String8 format(char const* pattern, ...) {
  std::va_list arguments;
  va_start(arguments, pattern);
  int const size = std::vsnprintf(nullptr, 0, pattern, arguments);
  va_end(arguments);

  std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
  va_start(arguments, pattern);
  std::vsnprintf(text.data(), text.size() + 1, pattern, arguments);
  va_end(arguments);
  return String8(text);
}

} // namespace Zor
