// The names the compiler makes for itself: labels of structured statements
// ("~LABEL~12~") and hidden constants ("~I~-5~", "~S~40~"). They are formed in
// a small buffer of their own, without touching the heap, and hashed once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context/name_hash.h"

namespace zolc {

// A prefix such as "~LABEL~"; its length is checked when the program is built.
class GeneratedNamePrefix {
 public:
  static constexpr std::size_t MaxLength = 12;
  template <std::size_t N>
  consteval GeneratedNamePrefix(const char (&text)[N]) : text_(text, N - 1) {  // NOLINT: implicit by design
    if (N - 1 > MaxLength) throw "a generated name's prefix is too long";
  }
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// prefix, then the number in decimal, then "~".
class GeneratedName {
 public:
  GeneratedName(GeneratedNamePrefix prefix, std::int64_t number) {
    for (const char c : prefix.text()) buffer_[length_++] = c;
    std::array<char, 20> digits{};
    std::size_t count = 0;
    // The magnitude as unsigned: the most negative number has no positive twin.
    std::uint64_t magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) buffer_[length_++] = '-';
    while (count > 0) buffer_[length_++] = digits[--count];
    buffer_[length_++] = '~';
    hash_ = hashText(view());
  }

  std::string_view view() const { return {buffer_.data(), length_}; }
  HashedName hashed() const { return {view(), hash_}; }

 private:
  // The prefix, a sign, 19 digits (the most a 64-bit number has) and "~".
  std::array<char, GeneratedNamePrefix::MaxLength + 21> buffer_{};
  std::size_t length_ = 0;
  std::uint64_t hash_ = 0;
};

}  // namespace zolc
