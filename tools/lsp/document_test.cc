#include "tools/lsp/document.h"

#include <gtest/gtest.h>

#include <string>

namespace zolc::lsp {
namespace {

// A line far longer than the span between the places a document keeps along
// it: every position agrees with a count from the line's start, for offsets
// asked in any order.
TEST(DocumentPositions, LongLinesCountFromCheckpointsAsFromTheStart) {
  std::string line;
  while (line.size() < 20000) line += "A = \"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\" + ";
  const std::string text = "INTEGER A\r\n" + line + "\r\nEND\r\n";
  for (const PositionEncoding encoding : {PositionEncoding::Utf8, PositionEncoding::Utf16}) {
    const Document document(text, 1, CodePage::Utf8, encoding);
    for (const std::size_t offset : {std::size_t{19999}, std::size_t{0}, std::size_t{4097}, std::size_t{8191},
                                     std::size_t{12290}, std::size_t{5}, std::size_t{30000}}) {
      const Position position = document.positionOf(2, offset);
      EXPECT_EQ(position.line, 1u);
      EXPECT_EQ(position.character, columnOfByte(line, offset, encoding)) << offset;
    }
  }
  // In a code page the compiler's offsets count characters.
  const Document latin(text, 1, CodePage::Latin1, PositionEncoding::Utf16);
  for (const std::size_t index : {std::size_t{15000}, std::size_t{3}, std::size_t{9000}}) {
    EXPECT_EQ(latin.positionOf(2, index).character,
              columnOfByte(line, byteOfCharacterIndex(line, index), PositionEncoding::Utf16))
        << index;
  }
}

}  // namespace
}  // namespace zolc::lsp
