#pragma once

#include "Zor/core/String8.h"

#include <exception>

namespace Zor {

/// The base of everything that the framework raises: a text and the ids of its kinds.
class ZOR_API Exception : public std::exception {
public:
  using Id = unsigned int;
  static constexpr Id noId = 0;
  static constexpr Id internalId = 1;
  static constexpr Id genericIfId = 2;
  static constexpr Id readOnlyId = 3;
  static constexpr Id rangeId = 12;
  static constexpr Id nameInUseId = 16;
  static constexpr Id attrLogEntityId = 42;
  static constexpr Id entityIdUnavailableId = 47;
  static constexpr Id attrLogRecordId = 48;

  /// A set of ids below 64.
  class IdBitArray {
  public:
    [[nodiscard]] constexpr IdBitArray add(Id id) const {
      IdBitArray result = *this;
      result.bits_ |= std::uint64_t{1} << id;
      return result;
    }
    constexpr bool contains(Id id) const { return bits_ >> id & 1; }

  private:
    std::uint64_t bits_ = 0;
  };

  Exception(String8 text, IdBitArray ids) noexcept : text_(std::move(text)), ids_(ids) {}
  ~Exception() override;

  char const* what() const noexcept override { return text_.charPtr(); }
  String8 const& text() const noexcept { return text_; }
  IdBitArray ids() const noexcept { return ids_; }
  /// Says where it happened, in front of the text, and keeps the exception's type.
  void addContext(String8 const& where) { text_ = where + ": " + text_; }

private:
  String8 text_;
  IdBitArray ids_;
};

template <Exception::Id id>
class ZOR_API ExceptionOfKind : public Exception {
public:
  explicit ExceptionOfKind(String8 text, IdBitArray ids = IdBitArray()) noexcept
      : Exception(std::move(text), ids.add(id)) {}
};

/// A value or a text is outside what its type can hold.
struct ZOR_API RangeException : ExceptionOfKind<Exception::rangeId> {
  using ExceptionOfKind::ExceptionOfKind;
};
/// An operation was used against its rules.
struct ZOR_API InternalException : ExceptionOfKind<Exception::internalId> {
  using ExceptionOfKind::ExceptionOfKind;
};
/// A reflective request was refused; nothing has changed.
struct ZOR_API GenericIfException : ExceptionOfKind<Exception::genericIfId> {
  using ExceptionOfKind::ExceptionOfKind;
};
/// A mirror that may not write has been changed.
struct ZOR_API ReadOnlyException : ExceptionOfKind<Exception::readOnlyId> {
  using ExceptionOfKind::ExceptionOfKind;
};
struct ZOR_API NameInUseException : ExceptionOfKind<Exception::nameInUseId> {
  using ExceptionOfKind::ExceptionOfKind;
};
/// A peer named an entity that does not fit.
struct ZOR_API AttrLogEntityException : ExceptionOfKind<Exception::attrLogEntityId> {
  using ExceptionOfKind::ExceptionOfKind;
};
/// An entity cannot be announced at the moment.
struct ZOR_API EntityIdUnavailableException : ExceptionOfKind<Exception::entityIdUnavailableId> {
  using ExceptionOfKind::ExceptionOfKind;
};
/// A record is malformed or too long.
struct ZOR_API AttrLogRecordException : ExceptionOfKind<Exception::attrLogRecordId> {
  using ExceptionOfKind::ExceptionOfKind;
};

[[noreturn]] ZOR_API void throwInternalException(String8 const& text);
/// Raises the error again, naming the attribute whose text could not be read.
[[noreturn]] ZOR_API void rethrowFromDeserializeAttr(RangeException const& error,
                                                     String8 const& attribute);

/// Marks a scope in which exceptions of one kind are part of normal operation. Raising has no side
/// effect here that such a scope would have to suppress, so it costs nothing.
class [[maybe_unused]] Expect {
public:
  explicit constexpr Expect(Exception::Id id) noexcept : id_(id) {}
  Expect(Expect const&) = delete;
  Expect& operator=(Expect const&) = delete;

  constexpr Exception::Id id() const noexcept { return id_; }

private:
  Exception::Id id_;
};

} // namespace Zor
