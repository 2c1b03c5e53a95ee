/*
 * Tests the position conversions on a line that mixes characters of one to four bytes and on
 * malformed input, then the code page conversions on a short text with characters that some pages
 * lack.
 */
#include "tools/lsp/text_positions.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/lsp/code_page.h"

namespace zolc::lsp {
namespace {

// "a", "é" (2 bytes), "€" (3 bytes), "𝄞" (4 bytes, two UTF-16 units), "b".
const std::string Line =
    "a\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e"
    "b";

TEST(TextPositions, ConvertsBytesAndColumnsBothWays) {
  struct Case {
    std::size_t byte;
    std::size_t utf16;
  };
  // Each pair is a character boundary. The column goes from 3 to 5 across the four-byte character,
  // which is two UTF-16 units.
  const Case cases[] = {{0, 0}, {1, 1}, {3, 2}, {6, 3}, {10, 5}, {11, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(columnOfByte(Line, c.byte, PositionEncoding::Utf16), c.utf16) << c.byte;
    EXPECT_EQ(byteOfColumn(Line, c.utf16, PositionEncoding::Utf16), c.byte) << c.byte;
    EXPECT_EQ(columnOfByte(Line, c.byte, PositionEncoding::Utf8), c.byte);
    EXPECT_EQ(byteOfColumn(Line, c.byte, PositionEncoding::Utf8), c.byte);
  }
  // Inside a character: its start; past the end: the end.
  EXPECT_EQ(byteOfColumn(Line, 4, PositionEncoding::Utf16), 6u);
  // Byte 2 is the second byte of the two-byte character that starts at 1.
  EXPECT_EQ(byteOfColumn(Line, 2, PositionEncoding::Utf8), 1u);
  EXPECT_EQ(byteOfColumn(Line, 99, PositionEncoding::Utf16), Line.size());
  EXPECT_EQ(columnOfByte(Line, 99, PositionEncoding::Utf16), 6u);
  // Four characters precede byte 10, although its UTF-16 column is 5.
  EXPECT_EQ(characterIndexOfByte(Line, 10), 4u);
  EXPECT_EQ(byteOfCharacterIndex(Line, 4), 10u);
}

TEST(TextPositions, MalformedBytesCountAsOneCharacterEach) {
  // FF begins no sequence, C3 is followed by a parenthesis instead of a continuation byte, and E2
  // 82 lacks its third byte. With the parenthesis itself that makes five characters.
  const std::string broken = "\xff\xc3(\xe2\x82";
  EXPECT_EQ(columnOfByte(broken, broken.size(), PositionEncoding::Utf16), 5u);
  EXPECT_EQ(characterIndexOfByte(broken, broken.size()), 5u);
  EXPECT_EQ(decodeCharacter("\xed\xa0\x80").length, 1u);  // a surrogate is no character
  EXPECT_EQ(decodeCharacter("\xc0\x80").length, 1u);      // nor an overlong form
}

TEST(CodePage, EncodesOneBytePerCharacterAndBack) {
  const std::string text = "\xc3\xa9t\xc3\xa9 \xe2\x96\x91 \xe2\x82\xac";  // "été ░ €"
  // A character the page lacks becomes a question mark: the euro sign here, and the shade block as
  // well in Latin-1.
  EXPECT_EQ(compiledBytes(text, CodePage::Cp437), "\x82t\x82 \xb0 ?");
  EXPECT_EQ(compiledBytes(text, CodePage::Latin1), "\xe9t\xe9 ? ?");
  EXPECT_EQ(compiledBytes(text, CodePage::Utf8), text);
  EXPECT_EQ(utf8Text("\x82t\x82 \xb0", CodePage::Cp437), "\xc3\xa9t\xc3\xa9 \xe2\x96\x91");
  EXPECT_EQ(utf8Text("\xe9", CodePage::Latin1), "\xc3\xa9");
  EXPECT_EQ(codePageNamed("CP437"), CodePage::Cp437);
  EXPECT_EQ(codePageNamed("ISO-8859-1"), CodePage::Latin1);
  EXPECT_FALSE(codePageNamed("koi8-r").has_value());
}

}  // namespace
}  // namespace zolc::lsp
