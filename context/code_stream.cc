/*
 * Stores the compiled words of a pass in one byte buffer and tracks how much of it holds real
 * values. Appends move the position, while patches and kept stretches reach bytes at or past it.
 * Every such path goes through known(): bytes below it are read from the buffer, bytes from it up
 * to the capacity read as zero. Whatever lowers the position or writes beyond known() therefore
 * has to update known_ as well.
 */
#include "context/code_stream.h"

#include <new>
#include <stdexcept>

#include "base/unfilled_array.h"
#include "context/statement_opcodes.h"
namespace zolc {

CodeStream::CodeStream(std::size_t bufferBytes) {
  if (bufferBytes == 0) return;
  try {
    // Not zero-filled: the bytes past known() count as zero.
    buffer_ = makeUnfilledArray<std::uint8_t>(bufferBytes);
    capacity_ = static_cast<int>(bufferBytes);
    // With 32766 bytes this is 32764: a word appended there fills the buffer exactly. If the
    // allocation throws, it stays at -2 and every append is refused.
    lastWordPosition_ = capacity_ - 2;
  } catch (const std::bad_alloc&) {
    buffer_.reset();
  }
}

void CodeStream::restart(bool zeroFill) {
  // Must come before size_ is cleared, because known() takes the words just appended from size_.
  known_ = zeroFill ? 0 : known();
  size_ = 0;
  overflowNoticed_ = false;
}

bool CodeStream::refuse() {
  // full() compares with CodeBufferSize, so a smaller or absent buffer also counts as full after
  // one refusal; bytes() cuts the size back to the capacity.
  size_ = std::max(size_, CodeBufferSize);
  return false;
}

void CodeStream::dropLast() {
  if (size_ >= 2) {
    known_ = known();  // the word taken back stays in the buffer
    size_ -= 2;
  }
}

void CodeStream::zeroFillUpTo(int end) {
  const int from = known();
  if (end <= from) return;
  std::fill(buffer_.get() + from, buffer_.get() + end, std::uint8_t{0});
  known_ = end;
}

bool CodeStream::keepWrittenUpTo(int position) {
  if (position < size_ || position > capacity_) return false;
  zeroFillUpTo(position);
  size_ = position;
  return true;
}

std::uint8_t CodeStream::byteAt(std::size_t at) const {
  if (at >= static_cast<std::size_t>(capacity_)) throw std::out_of_range("code position");
  return at < static_cast<std::size_t>(known()) ? buffer_[at] : std::uint8_t{0};
}

void CodeStream::setByte(std::size_t at, std::uint8_t value) {
  if (at >= static_cast<std::size_t>(capacity_)) throw std::out_of_range("code position");
  // The gap is cleared before known_ rises over it. With 4 bytes known, setting byte 7 zeroes
  // bytes 4 to 6 and leaves 8 known.
  zeroFillUpTo(static_cast<int>(at));
  buffer_[at] = value;
  known_ = std::max(known(), static_cast<int>(at) + 1);
}

void CodeStream::patchBeyondKnown(std::size_t at, std::int16_t word) {
  const auto bits = static_cast<std::uint16_t>(word);
  setByte(at, static_cast<std::uint8_t>(bits & 0xFFu));
  setByte(at + 1, static_cast<std::uint8_t>(bits >> 8));
}

std::int16_t CodeStream::wordAt(int position) const {
  const auto at = static_cast<std::size_t>(position);
  const auto low = static_cast<std::uint16_t>(byteAt(at));
  const auto high = static_cast<std::uint16_t>(byteAt(at + 1));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

bool CodeStream::firstOverflowNotice() {
  if (!full() || overflowNoticed_) return false;
  overflowNoticed_ = true;
  return true;
}

bool CodeStream::appendEnd() { return append(EndOpcode); }

}  // namespace zolc
