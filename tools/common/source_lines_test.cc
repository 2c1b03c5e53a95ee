/*
 * Checks the mapping from compiler lines to physical lines, and the columns found for diagnostics.
 * The first test runs random sources through both SourceLineMap and the compiler's own reader,
 * BufferedFile, so the two have to agree on where pieces begin and how many there are. The other
 * tests are tables of raw lines with the 0-based offsets expected from the locators, where
 * std::nullopt means that no column may be reported.
 */
#include "tools/common/source_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/buffered_file.h"
#include "source/source_passes.h"

namespace zolc::tools {
namespace {

// Every piece the compiler's reader returns lies on the line the map names:
// each physical line is written in a letter of its own.
TEST(SourceLineMap, NumbersPiecesAsTheReaderDoes) {
  // A fixed seed repeats the same 300 sources in every run, so the round and line printed by a
  // failure lead back to the same case.
  std::mt19937 random(7);
  const std::vector<std::string> ends = {"\r\n", "\r", "\n"};
  // Lengths on and around one and two full pieces, where a wrong rounding or a missed empty piece
  // would shift the numbering.
  const std::size_t lengths[] = {0, 1, 2047, 2048, 2049, 4095, 4096, 4097, 5000};
  for (int round = 0; round < 300; ++round) {
    std::string source;
    const int lines = static_cast<int>(random() % 6);
    for (int i = 0; i < lines; ++i) {
      const std::size_t length = lengths[random() % 9];
      source.append(length, static_cast<char>('A' + i));
      // (An empty line ended by LF right after a CR would be that CR's LF.)
      const bool afterCarriageReturn = !source.empty() && source.back() == '\r';
      if (i + 1 < lines || random() % 2 == 0) {
        // After a CR an empty line gets CR LF. A lone LF would merge with that CR, and the letters
        // would no longer match the line numbers.
        source.append(length == 0 && afterCarriageReturn ? ends[0] : ends[random() % 3]);
      }
    }
    // One round in eight goes on after a Ctrl-Z. The line count below then fails if either side
    // reads past it.
    if (random() % 8 == 0) source.append("\x1a" "Z\r\n");

    const SourceLineMap map(source);
    BufferedFile reader;
    reader.openSource(std::make_unique<MemoryByteSource>(source));
    std::string piece;
    int line = 0;
    while (reader.readLine(piece, LineBufferSize + 1) != LineResult::EndOfFile) {
      ++line;
      const int physical = map.physicalLine(line);
      const std::string_view text = map.lineText(physical);
      ASSERT_EQ(std::string(text.substr(map.pieceOffset(line), piece.size())), piece) << round << " " << line;
      if (!piece.empty()) {
        ASSERT_EQ(piece[0], 'A' + physical - 1) << round << " " << line;
      }
    }
    // The loop only visits lines that the reader returned; this comparison catches pieces that the
    // map has in excess.
    EXPECT_EQ(map.compilerLineCount(), line) << round;
  }
}

TEST(SourceLineMap, LongLineShiftsTheLinesAfterIt) {
  const std::string source = "BEEP\r\n" + std::string(5000, 'X') + "\r\nPRINT A\r\n";
  const SourceLineMap map(source);
  EXPECT_EQ(map.lineCount(), 3);
  EXPECT_EQ(map.physicalLine(1), 1);
  EXPECT_EQ(map.physicalLine(2), 2);
  EXPECT_EQ(map.physicalLine(4), 2);
  EXPECT_EQ(map.pieceOffset(4), 4096u);
  EXPECT_EQ(map.physicalLine(5), 3);
  EXPECT_EQ(map.lineText(3), "PRINT A");
  EXPECT_EQ(map.pieceText(4), std::string(5000 - 4096, 'X'));
  EXPECT_EQ(map.pieceStart(5), source.find("PRINT"));
  EXPECT_EQ(map.pieceStart(6), source.size());
}

TEST(LocateQuotedText, FindsTheExcerptInTheRawLine) {
  struct Case {
    std::string raw;
    std::string quoted;
    std::optional<std::size_t> offset;
  };
  // The cases cover letter case, blanks on either side of a parenthesis, a leading tab (one byte
  // in the offset), brackets for parentheses, an empty excerpt and a cut one. In the cut one only
  // 37 of the 60 letters have to match.
  const std::vector<Case> cases = {
      {"  print choice", "CHOICE", 8},
      {"x = len( a", "LEN(A", 4},
      {"\tif (a  > 1) then", "(A>1)", 4},
      {"goto [nowhere]", "(NOWHERE)", 5},
      {"a = 1", "B", std::nullopt},
      {"a = 1", "", std::nullopt},
      {"print " + std::string(60, 'q'), std::string(37, 'Q') + "...", 6},
      // Statement text is preferred to a string literal that spells the same.
      {"print \"a+\", a+", "A+", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(locateQuotedText(c.raw, c.quoted), c.offset) << c.raw;
}

TEST(LocateName, FindsTheWholeWordOutsideStringsAndComments) {
  struct Case {
    std::string raw;
    std::string name;
    std::optional<std::size_t> offset;
  };
  // A longer name (choices, a_1), a string literal and a comment must each be passed over. PRNTA
  // shows that blanks in the raw line do not prevent a match, even where they separate two words.
  const std::vector<Case> cases = {
      {"print choices, choice", "CHOICE", 15},
      {"print \"choice\", choice", "CHOICE", 16},
      {"beep ; choice", "CHOICE", std::nullopt},
      {"x = a_1 + a", "A", 10},
      {"  go   sub there", "GO SUB", 2},
      {"prnt  a", "PRNTA", 0},
      {"", "A", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(locateName(c.raw, c.name), c.offset) << c.raw;
}

// The text each kind of message is about, on the line it names.
TEST(LocateDiagnostic, FindsTheOffendingTextOfEachKindOfMessage) {
  // The codes are plain numbers and not the named constants, so a constant that changed its value
  // would show up here as a wrong column.
  struct Case {
    std::string raw;
    int code;
    std::string substitution;
    std::optional<std::size_t> offset;
  };
  // Several substitutions are not found by position alone: the second A of a declaration list, the
  // N inside the bounds and not in the keyword, and the end statement after the dash. An empty
  // substitution goes with messages about the whole statement.
  const std::vector<Case> cases = {
      {"  print \"abc", 3, "PRINT \"abc", 2},
      {"x = (1 + 2", 4, "X = (1 + 2", 0},
      {"x = len(a) + (b", 4, "(B", 13},
      {"x = 1 + 2)", 5, "X = 1 + 2)", 0},
      {":1start", 6, "1START", 1},
      {"goto 9", 6, "9", 5},
      {"  :Start", 7, "START", 3},
      {"inc true", 11, "TRUE", 4},
      {"integer a, b, a", 12, "A", 14},
      {"print \"total\", totl", 16, "TOTL", 15},
      {"prnt a", 16, "PRNTA", 0},
      {"goto nowhere", 20, "NOWHERE", 5},
      {"integer x, true", 33, "TRUE", 11},
      {"  broadcast 1", 15, "BROADCAST:3:1", 2},
      {"x = left(a)", 15, "LEFT:2:1", 4},
      {"beep 1", 26, "BEEP:0:1", 0},
      {"x = grid(1)", 15, "ARRAY:2:1", std::nullopt},
      {"integer a(-5)", 27, "-5", 10},
      {"x = a +", 29, "A+", 4},
      {"string s(n)", 30, "N", 9},
      {"  if a then", 18, "", 2},
      {"\tif () then", 19, "", 1},
      {" :", 22, "", 1},
      {"integer", 23, "", 0},
      {"  while (a) do", 34, "", 2},
      {"   endif", 35, "", 3},
      {"  end   while", 36, "IF-END WHILE", 2},
      {"x = a + + b", 21, "", std::nullopt},
      {"x = a\0 + b", 16, "B", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locateDiagnostic(c.raw, c.code, c.substitution), c.offset) << c.code << " " << c.raw;
  }
}

TEST(LocateQuotedSpan, EndsAfterTheLastMatchedCharacter) {
  struct Case {
    std::string raw;
    std::string quoted;
    std::size_t begin;
    std::size_t end;
  };
  // The end counts raw bytes, including blanks that the excerpt dropped: the five characters of
  // (A>1) span 4 to 12. The cut excerpt ends after the part it shows, 6 + 37 = 43.
  const std::vector<Case> cases = {
      {"  print choice ' why", "CHOICE", 8, 14},
      {"\tif (a  > 1) then", "(A>1)", 4, 12},
      {"print " + std::string(60, 'q'), std::string(37, 'Q') + "...", 6, 43},
  };
  for (const Case& c : cases) {
    const auto span = locateQuotedSpan(c.raw, c.quoted);
    // Stops the test before span is dereferenced, which is undefined for an empty optional.
    ASSERT_TRUE(span.has_value()) << c.raw;
    EXPECT_EQ(span->begin, c.begin) << c.raw;
    EXPECT_EQ(span->end, c.end) << c.raw;
  }
  EXPECT_FALSE(locateQuotedSpan("a = 1", "B").has_value());
}

}  // namespace
}  // namespace zolc::tools
