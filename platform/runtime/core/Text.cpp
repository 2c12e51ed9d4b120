#include "Zor/core/Text.h"

#include <cxxabi.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>

namespace Zor {
namespace {

template <class Number>
String8 print(Number number) {
  std::array<char, 32> text;
  auto const written = std::to_chars(text.data(), text.data() + text.size(), number);
  return std::string_view(text.data(), written.ptr);
}

template <class Number>
Number parse(String8::IteratorConst& begin, String8::IteratorConst const& end) {
  auto const text = begin.upTo(end);
  Number number{};
  auto const [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{}) {
    auto const* what = error == std::errc::result_out_of_range ? "out of range" : "not a number";
    throw RangeException("\"" + String8(text) + "\" is " + what);
  }
  begin.advance(stop - text.data());
  return number;
}

} // namespace

String8 valueToStrep(unsigned long long value) { return print(value); }
String8 valueToStrep(double value) { return print(value); }

long long sequenceToValue(String8::IteratorConst& begin, String8::IteratorConst const& end,
                          long long*) {
  return parse<long long>(begin, end);
}

double sequenceToValue(String8::IteratorConst& begin, String8::IteratorConst const& end, double*) {
  return parse<double>(begin, end);
}

unsigned int sequenceToName(String8::IteratorConst& begin, String8::IteratorConst const& end,
                            std::span<std::string_view const> names, unsigned int max) {
  auto const text = begin.upTo(end);
  auto const word = text.substr(0, text.find(' '));
  for (unsigned int position = 0; position < names.size(); ++position) {
    if (names[position] != word) continue;
    begin.advance(word.size());
    return position;
  }
  long long number;
  try {
    number = parse<long long>(begin, end);
  } catch (RangeException const& error) {
    if (names.empty()) throw;
    // A word that is none of the names is most likely one of them misspelt: list them.
    std::string text(error.text().view());
    for (auto const& name : names)
      text.append(&name == names.data() ? ", nor one of " : ", ").append(name);
    throw RangeException(String8(text), error.ids());
  }
  if (number < 0 || number > max) throw RangeException(format("%lld is not in 0..%u", number, max));
  return static_cast<unsigned int>(number);
}

void cannotConvert(String8::IteratorConst const& begin, String8::IteratorConst const&,
                   std::type_info const& type) {
  std::unique_ptr<char, void (*)(void*)> const readable(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr), std::free);
  throw RangeException("cannot convert " + begin.text() + " to " +
                       (readable ? readable.get() : type.name()));
}

} // namespace Zor
