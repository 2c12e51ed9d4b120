#pragma once

#include <cstdint>
#include <random>

namespace test {

/// Gives the same numbers for a seed with every standard library, which distributions do not.
class Random {
public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  std::uint64_t bits() { return engine_(); }
  std::size_t below(std::size_t bound) { return bits() % bound; }
  bool oneIn(std::size_t cases) { return below(cases) == 0; }
  auto& among(auto& choices) { return choices[below(std::size(choices))]; }

private:
  std::mt19937_64 engine_;
};

} // namespace test
