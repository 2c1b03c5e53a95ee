/*
 * Decodes the one character at the start of a text and reports how many bytes it took, so that a
 * caller can walk a text by dropping that many each time. Only empty text gives length 0.
 */
#include "tools/common/utf8.h"

namespace zolc::tools {

DecodedCharacter decodeUtf8(std::string_view text) {
  if (text.empty()) return {0, 0};
  // A malformed sequence takes one byte, whatever its lead promised, so decoding resumes at the
  // very next byte and no valid character after it is lost.
  const DecodedCharacter malformed{1, ReplacementCharacter, false};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    // The lead's low bits begin the code point; smallest is the first value that needs this
    // length.
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return malformed;
  }
  // A sequence cut off by the end of the text is malformed; this check also keeps the loop inside
  // the text.
  if (text.size() < length) return malformed;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return malformed;
    // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 shifted by six plus 0x29
    // gives 0xE9.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Rejects overlong forms (C0 80 would give 0, below 0x80), values past the end of Unicode and
  // the surrogates, which are not characters in UTF-8.
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return malformed;
  return {length, codePoint};
}

}  // namespace zolc::tools
