/*
 * Joins the pieces of one text at a time and hands it out when no bytes are left to come; a piece
 * for another target, or with a count that does not fit, is refused.
 */
#include "Zor/attrlog/FlowIn.h"

namespace Zor::NboAttrLog {

std::optional<String8> FlowIn::addPiece(Target const& target, std::uint32_t toCome, In& in,
                                        std::size_t size) {
  if (!partial_) {
    partial_ = {target, toCome, {}};
  } else if (partial_->target != target) {
    throw AttrLogRecordException("a text was begun while another is still in flight");
  } else if (partial_->toCome != toCome) {
    throw AttrLogRecordException(
        format("a piece says that %u bytes are to come, but the text in flight lacks %u", toCome,
               partial_->toCome));
  }

  auto& text = partial_->received;
  text.resize(text.size() + size);
  in.read(text.data() + text.size() - size, size);
  // The count includes the piece itself: after 60 bytes of 100, the next piece must say 40.
  partial_->toCome -= static_cast<std::uint32_t>(size);
  if (partial_->toCome > 0) return std::nullopt;
  return String8(std::exchange(partial_, std::nullopt)->received);
}

} // namespace Zor::NboAttrLog
