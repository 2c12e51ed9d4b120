#pragma once

#include "Zor/core/Assert.h"

namespace Zor {

/// A fixed number of flags in one word, addressed by position.
template <int bits, class Word>
class ZOR_API BitSet {
public:
  constexpr BitSet(Word word = 0) : word_(word) {}

  void set(int pos) { word_ |= bit(pos); }
  void reset(int pos) { word_ &= ~bit(pos); }
  bool test(int pos) const { return word_ & bit(pos); }
  constexpr Word value() const { return word_; }
  constexpr bool operator==(BitSet const&) const = default;

protected:
  Word word_;

private:
  static Word bit(int pos) {
    ZOR_ASSERT(pos >= 0 && pos < bits, "pos>=0 && pos<bits");
    return Word{1} << pos;
  }
};

} // namespace Zor
