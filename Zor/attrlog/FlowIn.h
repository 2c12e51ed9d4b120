#pragma once

#include "Zor/attrlog/In.h"

#include <optional>
#include <string>

namespace Zor::NboAttrLog {

/// What is on its way in for one entity: an open transaction, a partly received text, or both. It
/// exists only while there is one of them.
class ZOR_API FlowIn : public PtrInterface {
public:
  /// What a text is for. Only a queue's has an index.
  struct Target {
    AttributeId id;
    std::optional<unsigned int> index;

    bool operator==(Target const&) const = default;
  };

  bool isEmpty() const { return !transaction_ && !partial_; }
  bool concerns(AttributeId id) const {
    return transaction_ == id || (partial_ && partial_->target.id == id);
  }

  /// The attribute between whose markers we are.
  std::optional<AttributeId> transaction() const { return transaction_; }
  void transactionIs(std::optional<AttributeId> id) {
    transaction_ = id;
    lastIndex_.reset();
  }
  /// Notes the index that has come in this transaction, and returns the one before it.
  std::optional<unsigned int> lastIndexIs(unsigned int index) {
    return std::exchange(lastIndex_, index);
  }

  bool awaits(Target const& target) const { return partial_ && partial_->target == target; }
  /// Takes a piece of `size` bytes, of which and of those after it there are `toCome`. Returns the
  /// text once it is complete. Raises AttrLogRecordException for a piece that does not fit.
  std::optional<String8> addPiece(Target const& target, std::uint32_t toCome, In& in,
                                  std::size_t size);
  void dropPartialText() { partial_.reset(); }

private:
  struct PartialText {
    Target target;
    std::uint32_t toCome;
    std::string received;
  };

  std::optional<AttributeId> transaction_;
  std::optional<unsigned int> lastIndex_;
  std::optional<PartialText> partial_;
};

} // namespace Zor::NboAttrLog
