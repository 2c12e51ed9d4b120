#pragma once

#include "Zor/attrlog/In.h"

#include <any>
#include <optional>

namespace Zor::NboAttrLog {

/// What is on its way in for one entity: an open transaction, a partly received text, or both. It
/// exists only while there is one of them.
class ZOR_API FlowIn : public PtrInterface {
public:
  bool isEmpty() const { return !transaction_ && !iter_.has_value(); }
  bool concerns(AttributeId id) const { return transaction_ == id || aid_ == id; }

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

  /// The attribute of the text that is parked; 0 if none is.
  AttributeId aid() const { return aid_; }
  void aidIs(AttributeId id) { aid_ = id; }
  /// The two slots, which NboAttrLogFlow.h fills and empties: the text, and a queue's index for it.
  std::any& iter() { return iter_; }
  void iterIs(std::any text) { iter_ = std::move(text); }
  std::any const& idx() const { return idx_; }
  void idxIs(std::any index) { idx_ = std::move(index); }

private:
  std::optional<AttributeId> transaction_;
  std::optional<unsigned int> lastIndex_;
  AttributeId aid_ = 0;
  std::any iter_;
  std::any idx_;
};

} // namespace Zor::NboAttrLog
