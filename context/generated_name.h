// The names the compiler makes for itself: labels of structured statements
// ("~LABEL~12~") and hidden constants ("~I~-5~", "~S~40~"). They are formed in
// a small buffer of their own, without touching the heap, and hashed once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "context/name_hash.h"

namespace zolc {

// A prefix such as "~LABEL~"; its length is checked when the program is built.
// Its bytes are held in a zero-padded block of fixed size, which a name
// copies whole.
class GeneratedNamePrefix {
 public:
  static constexpr std::size_t MaxLength = 12;
  static constexpr std::size_t BlockSize = 16;
  template <std::size_t N>
  consteval GeneratedNamePrefix(const char (&text)[N]) : length_(N - 1) {  // NOLINT: implicit by design
    if (N - 1 > MaxLength) throw "a generated name's prefix is too long";
    for (std::size_t i = 0; i < N - 1; ++i) block_[i] = text[i];
  }
  constexpr std::string_view text() const { return {block_.data(), length_}; }
  constexpr const std::array<char, BlockSize>& block() const { return block_; }

 private:
  std::array<char, BlockSize> block_{};
  std::size_t length_;
};

// prefix, then the number in decimal, then "~".
class GeneratedName {
 public:
  GeneratedName(GeneratedNamePrefix prefix, std::int64_t number) {
    // Fixed-size copies: the prefix block, then a block of digits of which
    // only the first count are kept (the buffer has room for both blocks).
    std::memcpy(buffer_.data(), prefix.block().data(), GeneratedNamePrefix::BlockSize);
    length_ = prefix.text().size();
    if (number < 0) buffer_[length_++] = '-';
    // The magnitude as unsigned: the most negative number has no positive twin.
    std::uint64_t magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    // Digits from the end of the first half backwards; the copy reads on
    // into the second half.
    std::array<char, 2 * MaxDigits> digits{};
    std::size_t first = MaxDigits;
    do {
      digits[--first] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    std::memcpy(buffer_.data() + length_, digits.data() + first, MaxDigits);
    length_ += MaxDigits - first;
    buffer_[length_++] = '~';
    hash_ = hashText(view());
  }

  std::string_view view() const { return {buffer_.data(), length_}; }
  HashedName hashed() const { return {view(), hash_}; }

 private:
  static constexpr std::size_t MaxDigits = 20;  // of a 64-bit magnitude
  // The prefix block, a sign, the digit block (20 digits at most) and "~";
  // only the first length_ bytes are ever read.
  std::array<char, GeneratedNamePrefix::BlockSize + 1 + MaxDigits + 1> buffer_{};
  std::size_t length_ = 0;
  std::uint64_t hash_ = 0;
};

}  // namespace zolc
