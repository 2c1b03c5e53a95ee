/*
 * Converts between byte offsets, character indexes and client columns within one UTF-8 line. Apart
 * from the direct answer for UTF-8 columns in columnOfByte, the functions walk the line with
 * decodeCharacter, stepping by each decoded length and adding up units, so they agree on where
 * characters begin. They keep no state: a caller going along a line passes the last LinePlace back
 * in and saves a recount from the start.
 */
#include "tools/lsp/text_positions.h"

#include <algorithm>

namespace zolc::lsp {

namespace {

std::size_t unitsOf(const DecodedCharacter& character, PositionEncoding encoding) {
  // UTF-16 writes a code point above 0xFFFF as a surrogate pair, hence two units.
  if (encoding == PositionEncoding::Utf8) return character.length;
  return character.codePoint > 0xFFFF ? 2 : 1;
}

}  // namespace


std::size_t columnOfByte(std::string_view utf8Line, std::size_t byteOffset, PositionEncoding encoding) {
  byteOffset = std::min(byteOffset, utf8Line.size());
  // Inside a character this is still the byte itself, while the UTF-16 walk below counts that
  // character whole.
  if (encoding == PositionEncoding::Utf8) return byteOffset;
  std::size_t column = 0;
  std::size_t i = 0;
  while (i < byteOffset) {
    const DecodedCharacter character = decodeCharacter(utf8Line.substr(i));
    column += unitsOf(character, encoding);
    i += character.length;
  }
  return column;
}

LinePlace placeOfByte(std::string_view utf8Line, LinePlace from, std::size_t byteOffset, PositionEncoding encoding) {
  byteOffset = std::min(byteOffset, utf8Line.size());
  while (from.byte < byteOffset) {
    const DecodedCharacter character = decodeCharacter(utf8Line.substr(from.byte));
    from.column += unitsOf(character, encoding);
    from.byte += character.length;
    ++from.character;
  }
  return from;
}

LinePlace placeOfCharacter(std::string_view utf8Line, LinePlace from, std::size_t index, PositionEncoding encoding) {
  while (from.character < index && from.byte < utf8Line.size()) {
    const DecodedCharacter character = decodeCharacter(utf8Line.substr(from.byte));
    from.column += unitsOf(character, encoding);
    from.byte += character.length;
    ++from.character;
  }
  return from;
}

std::size_t byteOfColumn(std::string_view utf8Line, std::size_t column, PositionEncoding encoding) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8Line.size()) {
    const DecodedCharacter character = decodeCharacter(utf8Line.substr(i));
    const std::size_t width = unitsOf(character, encoding);
    // With a one-byte letter before a four-byte character, UTF-16 columns 1 and 2 both give byte
    // 1, and column 3 gives byte 5.
    if (units + width > column) return i;
    units += width;
    i += character.length;
  }
  return utf8Line.size();
}

std::size_t characterIndexOfByte(std::string_view utf8Line, std::size_t byteOffset) {
  byteOffset = std::min(byteOffset, utf8Line.size());
  std::size_t index = 0;
  for (std::size_t i = 0; i < byteOffset; ++index) i += decodeCharacter(utf8Line.substr(i)).length;
  return index;
}

std::size_t byteOfCharacterIndex(std::string_view utf8Line, std::size_t index) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < index && i < utf8Line.size(); ++n)
    i += decodeCharacter(utf8Line.substr(i)).length;
  return i;
}

}  // namespace zolc::lsp
