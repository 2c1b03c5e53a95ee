// Decoding UTF-8 one character at a time, for the tools that count columns in
// code points or UTF-16 units.
#pragma once

#include <cstddef>
#include <string_view>

namespace zolc::tools {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// The character that begins text: its length in bytes and its code point.
// A byte that begins no well-formed sequence (a stray continuation byte, an
// overlong form, a surrogate, a value above U+10FFFF, a cut-off sequence)
// is a character of its own: length 1, U+FFFD, wellFormed false.
struct DecodedCharacter {
  std::size_t length;
  char32_t codePoint;
  bool wellFormed = true;
};
DecodedCharacter decodeUtf8(std::string_view text);

}  // namespace zolc::tools
