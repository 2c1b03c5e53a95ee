// The code stream: the compiled code of one pass and the only thing that
// moves its position.
//
// The code is one flat sequence of signed 16-bit words, stored low byte
// first. Compile routines append words; the expression converter takes back
// the end word of a function argument; a block condition rewrites its end
// word in place; the pass loop closes the code with the END word.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace zolc {

// The compiled code of a program holds at most this many bytes, END word included.
inline constexpr int CodeBufferSize = 32766;

class CodeStream {
 public:
  // Takes the CodeBufferSize bytes of the buffer; when they cannot be had the
  // stream exists without them (allocated() is false) and takes no word.
  CodeStream() : CodeStream(static_cast<std::size_t>(CodeBufferSize)) {}
  // A buffer of another size: 0 stands for an allocation that failed.
  explicit CodeStream(std::size_t bufferBytes);

  bool allocated() const { return capacity_ != 0; }

  // Starts a pass at position 0. Pass 1 starts from a zero-filled buffer;
  // pass 2 writes the same places again.
  void restart(bool zeroFill);

  // Appends one word. false when fewer than 2 bytes remain: nothing is
  // written and the stream is full.
  [[nodiscard]] bool append(std::int16_t word) {
    // Most words of a compile come through here: the check and the store stay inline.
    if (size_ > lastWordPosition_) return refuse();
    storeWord(buffer_.get() + size_, word);
    size_ += 2;
    return true;
  }
  // Takes back the last word appended.
  void dropLast();
  // Moves the position forward to position over the words an earlier pass
  // left there, which this pass keeps as they are. false (and no move) for a
  // position behind the current one or beyond the buffer.
  [[nodiscard]] bool keepWrittenUpTo(int position);
  // Rewrites the word at a position already written.
  void patch(int position, std::int16_t word) {
    // The usual case, a word this pass wrote, stays inline (labels-l 143 K
    // instructions, 0.9 %; blocks-l 0.5 %).
    const auto at = static_cast<std::size_t>(position);
    const auto held = static_cast<std::size_t>(known());
    if (at < held && held - at >= 2) {
      storeWord(buffer_.get() + at, word);
      return;
    }
    patchBeyondKnown(at, word);
  }
  std::int16_t wordAt(int position) const;

  // The byte position of the next word: the bytes written in this pass.
  int position() const { return size_; }
  // No room for one more word (exactly full, or an append failed).
  bool full() const { return size_ >= CodeBufferSize; }
  // True the first time it is asked while the stream is full, false after:
  // the caller that gets true reports the overflow, once per pass.
  [[nodiscard]] bool firstOverflowNotice();

  // Closes the code with the END word. false when it does not fit.
  [[nodiscard]] bool appendEnd();

  // The words written in this pass, as bytes.
  std::span<const std::uint8_t> bytes() const {
    return {buffer_.get(), static_cast<std::size_t>(std::min(size_, capacity_))};
  }

 private:
  static void storeWord(std::uint8_t* at, std::int16_t word) {
    const auto bits = static_cast<std::uint16_t>(word);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, &bits, sizeof bits);
    } else {
      at[0] = static_cast<std::uint8_t>(bits & 0xFFu);
      at[1] = static_cast<std::uint8_t>(bits >> 8);
    }
  }

  // patch of a word not in the bytes known to hold their values.
  void patchBeyondKnown(std::size_t at, std::int16_t word);
  // An append without room: the stream is full from now on.
  bool refuse();
  // The bytes from the start that hold their values; the bytes after them
  // count as zero and are zero-filled only when the position or a rewrite
  // reaches them, so a pass never clears the whole buffer. Clearing it
  // costs every compile 65 K instructions (the empty source 21 %, full-l
  // 0.9 %) and the empty source 128 KiB of peak memory.
  int known() const { return std::min(std::max(known_, size_), capacity_); }
  // Zero-fills the bytes from known() up to end.
  void zeroFillUpTo(int end);
  std::uint8_t byteAt(std::size_t at) const;
  void setByte(std::size_t at, std::uint8_t value);

  std::unique_ptr<std::uint8_t[]> buffer_;
  int capacity_ = 0;
  int lastWordPosition_ = -2;  // the last position with room for a word
  int size_ = 0;
  // Bytes below max(known_, size_) hold their values: appends fill the
  // buffer in order, so only the other moves have to raise known_.
  int known_ = 0;
  bool overflowNoticed_ = false;
};

}  // namespace zolc
