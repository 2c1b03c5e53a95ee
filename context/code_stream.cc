#include "context/code_stream.h"

#include <algorithm>
#include <new>

namespace zolc {

namespace {

// The END word closes the code of every program.
constexpr std::int16_t EndWord = 1;

}  // namespace

CodeStream::CodeStream(std::size_t bufferBytes) {
  try {
    buffer_.assign(bufferBytes, 0);
  } catch (const std::bad_alloc&) {
    buffer_.clear();
  }
}

void CodeStream::restart(bool zeroFill) {
  if (zeroFill) std::fill(buffer_.begin(), buffer_.end(), std::uint8_t{0});
  size_ = 0;
  overflowNoticed_ = false;
}

bool CodeStream::refuse() {
  size_ = std::max(size_, CodeBufferSize);
  return false;
}

void CodeStream::dropLast() {
  if (size_ >= 2) size_ -= 2;
}

bool CodeStream::keepWrittenUpTo(int position) {
  if (position < size_ || position > static_cast<int>(buffer_.size())) return false;
  size_ = position;
  return true;
}

void CodeStream::patch(int position, std::int16_t word) {
  const auto bits = static_cast<std::uint16_t>(word);
  const auto at = static_cast<std::size_t>(position);
  buffer_.at(at) = static_cast<std::uint8_t>(bits & 0xFFu);
  buffer_.at(at + 1) = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t CodeStream::wordAt(int position) const {
  const auto at = static_cast<std::size_t>(position);
  const auto low = static_cast<std::uint16_t>(buffer_.at(at));
  const auto high = static_cast<std::uint16_t>(buffer_.at(at + 1));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

bool CodeStream::firstOverflowNotice() {
  if (!full() || overflowNoticed_) return false;
  overflowNoticed_ = true;
  return true;
}

bool CodeStream::appendEnd() { return append(EndWord); }

}  // namespace zolc
