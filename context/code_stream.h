// The code stream: the compiled code of one pass and the only thing that
// moves its position.
//
// The code is one flat sequence of signed 16-bit words, stored low byte
// first. Compile routines append words; the expression converter takes back
// the end word of a function argument; a block condition rewrites its end
// word in place; the pass loop closes the code with the END word.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

  bool allocated() const { return !buffer_.empty(); }

  // Starts a pass at position 0. Pass 1 zero-fills the buffer; pass 2 writes
  // the same places again.
  void restart(bool zeroFill);

  // Appends one word. false when fewer than 2 bytes remain: nothing is
  // written and the stream is full.
  [[nodiscard]] bool append(std::int16_t word) {
    // Most words of a compile come through here: the check and the store stay inline.
    if (static_cast<int>(buffer_.size()) - size_ < 2) return refuse();
    const auto bits = static_cast<std::uint16_t>(word);
    buffer_[static_cast<std::size_t>(size_)] = static_cast<std::uint8_t>(bits & 0xFFu);
    buffer_[static_cast<std::size_t>(size_) + 1] = static_cast<std::uint8_t>(bits >> 8);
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
  void patch(int position, std::int16_t word);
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
    return std::span<const std::uint8_t>(buffer_).first(static_cast<std::size_t>(size_));
  }

 private:
  // An append without room: the stream is full from now on.
  bool refuse();

  std::vector<std::uint8_t> buffer_;
  int size_ = 0;
  bool overflowNoticed_ = false;
};

}  // namespace zolc
