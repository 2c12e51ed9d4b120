#pragma once

#include "Zor/core/Ptr.h"

#include <compare>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Zor {

/// An immutable string of any bytes, NUL included. Copies share one counted block, and the empty
/// string has none. Making one of 2 GiB or more raises RangeException.
class ZOR_API String8 {
public:
  class Data;
  class IteratorConst;
  class Iterator;

  static constexpr std::uint32_t maxSize = 0x7fffffff;

  constexpr String8() noexcept = default;
  /// Null gives the empty string.
  String8(char const* text) : String8(std::string_view(text ? text : "")) {}
  String8(std::string_view bytes);
  /// The rest of the iterator's string.
  explicit String8(IteratorConst const& rest);

  std::string_view view() const noexcept;
  /// The bytes with a NUL after them; valid while any copy of the string lives.
  char const* charPtr() const noexcept { return view().data(); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return !data_; }
  std::uint32_t hash() const noexcept;
  /// Both numbers are cut to what the string has.
  String8 substr(long long start, unsigned int length) const;

  friend bool operator==(String8 const& a, String8 const& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(String8 const& a, char const* b) noexcept {
    return a.view() == (b ? b : "");
  }
  friend std::strong_ordering operator<=>(String8 const& a, String8 const& b) noexcept {
    return a.view() <=> b.view();
  }

private:
  Ptr<Data const> data_;
};

/// The length and, directly behind it, the bytes and a NUL.
class ZOR_API String8::Data : public VFPtrInterface {
public:
  static Ptr<Data const> from(std::string_view bytes);

  std::string_view view() const noexcept {
    return {reinterpret_cast<char const*>(this + 1), size_};
  }
  void referencesDec() const noexcept {
    if (dropReference() == 0) free();
  }

private:
  explicit Data(std::uint32_t size) : size_(size) {}
  void free() const noexcept;

  std::uint32_t size_;
};

inline std::string_view String8::view() const noexcept {
  return data_ ? data_->view() : std::string_view("");
}

/// A position in a string, which it keeps alive.
class ZOR_API String8::IteratorConst {
public:
  IteratorConst() = default;
  explicit IteratorConst(String8 text, std::int32_t position = 0)
      : text_(std::move(text)), position_(position) {}

  String8 const& text() const { return text_; }
  std::int32_t position() const { return position_; }
  bool eot() const { return position_ >= static_cast<std::int64_t>(text_.size()); }
  explicit operator bool() const { return !eot(); }

  /// The bytes from here to the end of the text, or to another position in it.
  std::string_view rest() const;
  std::string_view upTo(IteratorConst const& end) const;
  void advance(std::size_t count) { position_ += static_cast<std::int32_t>(count); }

private:
  String8 text_;
  std::int32_t position_ = 0;
};

/// A string that is put together from pieces. Its text is empty until none remains to come.
class ZOR_API String8::Iterator : public IteratorConst {
public:
  std::uint32_t remaining() const { return remaining_; }
  /// `remaining` bytes are to come after this piece.
  void append(String8 const& piece, std::uint32_t remaining);

private:
  std::string pieces_;
  std::uint32_t remaining_ = 0;
};

/// The name of an entity.
class ZOR_API Name : public String8 {
public:
  using String8::String8;
  constexpr Name() noexcept = default;
  Name(String8 text) noexcept : String8(std::move(text)) {}

  static ZorType* _fwkType();
};

ZOR_API String8 operator+(String8 const& a, String8 const& b);
ZOR_API std::ostream& operator<<(std::ostream& stream, String8 const& text);

[[gnu::format(printf, 1, 2)]] ZOR_API String8 format(char const* pattern, ...);

} // namespace Zor
