// Columns of a line as the client counts them.
//
// A client names a place in a line by a column in code units of the position
// encoding agreed at initialisation: UTF-8 bytes, or UTF-16 units (the
// protocol's default). The server keeps lines as UTF-8 and converts.
#pragma once

#include <cstddef>
#include <string_view>

#include "tools/common/utf8.h"

namespace zolc::lsp {

enum class PositionEncoding { Utf8, Utf16 };

// The column (in units of encoding) at which byte byteOffset of the UTF-8 line
// stands; offsets past the end give the column of the end.
std::size_t columnOfByte(std::string_view utf8Line, std::size_t byteOffset, PositionEncoding encoding);
// The byte offset of column (in units of encoding) in the UTF-8 line: a column
// inside a character gives that character's start, one past the end the end.
std::size_t byteOfColumn(std::string_view utf8Line, std::size_t column, PositionEncoding encoding);

// The number of characters (code points) before byte byteOffset, and the byte
// offset of the character with that index. A byte that begins no well-formed
// sequence counts as one character.
std::size_t characterIndexOfByte(std::string_view utf8Line, std::size_t byteOffset);
std::size_t byteOfCharacterIndex(std::string_view utf8Line, std::size_t index);

// A place in a UTF-8 line: a byte offset at a character's start, with the
// character index and the column (in units of an encoding) there.
struct LinePlace {
  std::size_t byte = 0;
  std::size_t character = 0;
  std::size_t column = 0;
};
// The place of byte byteOffset (offsets past the end: the end; an offset
// inside a character: past it), counted on from from, which stands at or before it.
LinePlace placeOfByte(std::string_view utf8Line, LinePlace from, std::size_t byteOffset, PositionEncoding encoding);
// The place of the character with that index (or the end), counted on from from.
LinePlace placeOfCharacter(std::string_view utf8Line, LinePlace from, std::size_t index, PositionEncoding encoding);

using tools::DecodedCharacter;
// The character that begins text (U+FFFD, one byte long, for a malformed one).
inline DecodedCharacter decodeCharacter(std::string_view text) { return tools::decodeUtf8(text); }

}  // namespace zolc::lsp
