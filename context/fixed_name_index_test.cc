/*
 * Compares the perfect-hash lookups with plain table scans, so an answer counts as right when a
 * search from the top would reach the same row first. Two small tables feed five index types that
 * differ in table, starting row and word end. Fixed cases with known rows come first, then
 * generated texts go through index and scan side by side, and last the word loading and masking
 * are checked on their own. The random engines have fixed seeds, so a failing text comes back on
 * the next run.
 */
#include "context/fixed_name_index.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

namespace zolc {
namespace {

using namespace std::string_view_literals;

struct Row {
  std::string_view name;
  bool restricted;
};

// Shared names, names that begin other names (before and after them), names
// that end in different characters; from row 10 on, names that are their own
// first word (up to a "(").
constexpr std::array<Row, 14> rows = {{
    {"GO TO ", false},  // 0
    {"GO ", false},     // 1
    {"GOTO ", false},   // 2
    {"<=", true},       // 3
    {"<", true},        // 4
    {"+", true},        // 5
    {"+", false},       // 6
    {"A", false},       // 7
    {"AB", false},      // 8
    {"ABC", true},      // 9
    {"X(", false},      // 10
    {"XY(", false},     // 11
    {"XY(", false},     // 12
    {"Z(", true},       // 13
}};

// The same kinds of names for the search of a beginning, each with the blank
// that ends its first word; also names of 16 bytes, of bytes 128-255 and one
// whose first word is the blank alone.
constexpr std::array<Row, 17> words = {{
    {"GO TO ", false},             // 0
    {"GO ", false},                // 1
    {"GOTO ", false},              // 2
    {"<= ", true},                 // 3
    {"< ", true},                  // 4
    {"+ ", true},                  // 5
    {"+ ", false},                 // 6
    {"A ", false},                 // 7
    {"A B ", false},               // 8
    {"A B C ", true},              // 9
    {"X( ", false},                // 10
    {"XY( ", false},               // 11
    {"SIXTEEN BYTES 16", false},   // 12
    {"SIXTEENBYTES 16 ", false},   // 13
    {"\xE9T\xE9 ", false},         // 14
    {" LEAD ", false},             // 15
    {"ELSE IF THEN ", false},      // 16
}};

using Index = FixedNameIndex<rows, &Row::name, 0, rows.size()>;
using TailIndex = FixedNameIndex<rows, &Row::name, 3, rows.size()>;
using WordIndex = FixedNameIndex<words, &Row::name, 0, words.size(), ' '>;
using TailWordIndex = FixedNameIndex<words, &Row::name, 3, words.size(), ' '>;
using CallIndex = FixedNameIndex<rows, &Row::name, 10, rows.size(), '('>;

// What the index must answer: the first row, in table order, whose name
// begins text and that is allowed.
template <std::size_t N, class Allowed>
int scanForPrefix(const std::array<Row, N>& table, std::string_view text, std::size_t first, Allowed allowed) {
  // row counts from the top of the table even when first is not 0, because the index also returns
  // and passes to allowed table rows, not offsets from its First.
  for (std::size_t row = first; row < table.size(); ++row) {
    if (text.starts_with(table[row].name) && allowed(static_cast<int>(row))) return static_cast<int>(row);
  }
  return -1;
}

// Bound to rows, so it can only judge indexes over that table. The comparison covers the whole
// view, so a NUL at the end of text makes it differ from the name.
int scanForName(std::string_view text, std::size_t first) {
  for (std::size_t row = first; row < rows.size(); ++row) {
    if (rows[row].name == text) return static_cast<int>(row);
  }
  return -1;
}

// The sv suffix keeps the NUL in "AB\0": its words equal those of "AB", and only its last byte and
// length tell them apart. "A\xC1" takes a byte above 127 through the lookup by last byte.
TEST(FixedNameIndex, ExactNames) {
  const struct {
    std::string_view text;
    int row;
  } cases[] = {{"GO TO ", 0}, {"GO ", 1},   {"+", 5},     {"AB", 8},       {"X(", 10},     {"GO", -1},
               {"GO TO", -1}, {"ABCD", -1}, {"", -1},     {"x(", -1},      {"+ ", -1},     {"AB\0"sv, -1},
               {"\0AB"sv, -1}, {"A\xC1", -1}, {"GO TO GO TO GO TO ", -1}};
  for (const auto& c : cases) EXPECT_EQ(Index::rowNamed(c.text), c.row) << c.text;
  EXPECT_EQ(TailIndex::rowNamed("GO "), -1);  // outside its rows
}

// "+ 1" gives 5, but 6 once restricted rows are refused, since rows 5 and 6 share a name. "<= 5"
// then gives -1, as "< " does not begin it. "SIXTEENBYTES 16" is one blank short of row 13, and in
// "GO\0 " the first word runs through the NUL to the blank, so it is not "GO ".
TEST(FixedNameIndex, FirstRowThatBeginsTheText) {
  const auto unrestricted = [](int row) { return !words[static_cast<std::size_t>(row)].restricted; };
  const struct {
    std::string_view text;
    int any;
    int allowed;
  } cases[] = {
      {"GO TO X", 0, 0},
      {"GO SUB", 1, 1},
      {"GOTO L", 2, 2},
      {"GO", -1, -1},
      {"<= 5", 3, -1},
      {"< 5", 4, -1},
      {"+ 1", 5, 6},
      {"A B C D E F", 7, 7},
      {"A ", 7, 7},
      {"B A ", -1, -1},
      {"XY( 1)", 11, 11},
      {"X( 1)", 10, 10},
      {"XYZ( ", -1, -1},
      {"", -1, -1},
      {" ", -1, -1},
      {" LEAD X", 15, 15},
      {"SIXTEEN BYTES 16", 12, 12},
      {"SIXTEEN BYTES 1", -1, -1},
      {"SIXTEEN BYTES 16 AND MORE", 12, 12},
      {"SIXTEENBYTES 16 X", 13, 13},
      {"SIXTEENBYTES 16", -1, -1},
      {"\xE9T\xE9 \xE9", 14, 14},
      {"\xE9T\xE9", -1, -1},
      {"ELSE IF THEN", -1, -1},
      {"ELSE IF THEN X", 16, 16},
      {"GO\0 "sv, -1, -1},
      {"A\0"sv, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordIndex::firstRowBeginning(c.text), c.any) << c.text;
    EXPECT_EQ(WordIndex::firstRowBeginning(c.text, unrestricted), c.allowed) << c.text;
  }
}

// The first "(" ends the word, so "X(Y(" is looked up as "X(" and gives row 10. Refusing odd rows
// moves "XY(" from 11 to its twin 12 and leaves "Z(", row 13, without an answer.
TEST(FixedNameIndex, NamesThatAreTheirFirstWord) {
  const auto even = [](int row) { return row % 2 == 0; };
  const struct {
    std::string_view text;
    int any;
    int evenRow;
  } cases[] = {
      {"XY(1)", 11, 12}, {"XY(", 11, 12}, {"X(Y(", 10, 10}, {"XY", -1, -1},     {"Z(", 13, -1},
      {"XZ(", -1, -1},   {"(", -1, -1},   {"", -1, -1},     {"X\0("sv, -1, -1}, {"ZZ(", -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallIndex::firstRowBeginning(c.text), c.any) << c.text;
    EXPECT_EQ(CallIndex::firstRowBeginning(c.text, even), c.evenRow) << c.text;
  }
}

// Texts near the names: whole names, their prefixes, names with more after
// them, names with one byte changed, and random bytes, of every length that
// the words are read in differently.
std::string randomText(std::mt19937& random, std::string_view alphabet, std::string_view name) {
  std::string text;
  // The default case leaves text empty, so the result is then made of the extra bytes alone.
  switch (random() % 4) {
    case 0:
      text = std::string(name.substr(0, random() % (name.size() + 1)));
      break;
    case 1:
      text = std::string(name);
      break;
    case 2:
      text = std::string(name);
      if (!text.empty()) text[random() % text.size()] = alphabet[random() % alphabet.size()];
      break;
    default:
      break;
  }
  // 0 to 21 more bytes, so texts fall on both sides of the sixteen that the words hold.
  const std::size_t extra = random() % 22;
  for (std::size_t j = 0; j < extra; ++j) {
    text += random() % 8 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
  }
  return text;
}

TEST(FixedNameIndex, AgreesWithAScanOnRandomTexts) {
  std::mt19937 random(16);
  // The sv suffix keeps the final NUL in the alphabet. Both word ends, the blank and "(", are in
  // it too, so the searches often get past the word-end test.
  const std::string_view alphabet = "GOT <=+ABCXYZ(SIXTEN16LAD\xE9\0"sv;
  // Splitting by parity separates rows that share a name, such as 5 and 6 or 11 and 12, so the
  // search has to go on after a refused match.
  const auto odd = [](int row) { return row % 2 == 1; };
  const auto even = [](int row) { return row % 2 == 0; };
  const auto always = [](int) { return true; };
  for (int i = 0; i < 60000; ++i) {
    const std::string text = randomText(random, alphabet, i % 2 == 0 ? rows[random() % rows.size()].name
                                                                     : words[random() % words.size()].name);
    SCOPED_TRACE(text);
    ASSERT_EQ(Index::rowNamed(text), scanForName(text, 0));
    ASSERT_EQ(TailIndex::rowNamed(text), scanForName(text, 3));
    ASSERT_EQ(WordIndex::firstRowBeginning(text), scanForPrefix(words, text, 0, always));
    ASSERT_EQ(WordIndex::firstRowBeginning(text, odd), scanForPrefix(words, text, 0, odd));
    ASSERT_EQ(TailWordIndex::firstRowBeginning(text, odd), scanForPrefix(words, text, 3, odd));
    ASSERT_EQ(CallIndex::firstRowBeginning(text), scanForPrefix(rows, text, 10, always));
    ASSERT_EQ(CallIndex::firstRowBeginning(text, even), scanForPrefix(rows, text, 10, even));
  }
}

// The words of a text of every length, read through its view only: a
// longer buffer around the view must not show through.
TEST(TextWords, ReadOnlyTheViewsBytes) {
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string buffer(40, '\0');
    for (char& c : buffer) c = static_cast<char>(random() % 256);
    // The view ends at byte 30 at the latest (7 + 23), so at least ten random bytes follow it in
    // the buffer. Sizes 0 to 23 reach each branch of text_words::of.
    const std::size_t start = random() % 8;
    const std::size_t size = random() % 24;
    const std::string_view text = std::string_view(buffer).substr(start, size);
    SCOPED_TRACE(i);
    const TextWords words = text_words::of(text);
    // ofName goes byte by byte and so checks the overlapping loads. For 11 bytes, of loads bytes 3
    // to 10 and shifts right by 40, which leaves bytes 8 to 10.
    ASSERT_EQ(words, text_words::ofName(text));
    // NUL is left out because the zero padding would match it. '\x01' tries the borrow between
    // bytes: for the text "\x01" the padding bytes are flagged as well, yet the lowest flag, 0x80,
    // still gives the mask 0xFF.
    for (const char c : {' ', '(', '\xFF', '\x01'}) {
      // Cut to sixteen bytes because the words hold no more: a c further on must give the zero
      // mask. A c at place 9 gives a full low word and 0xFFFF in the high one.
      const std::size_t place = text.substr(0, text_words::Size).find(c);
      const TextWords through = place == std::string_view::npos ? TextWords{} : text_words::maskOfLength(place + 1);
      ASSERT_EQ(text_words::maskThroughFirst(words, c), through);
    }
  }
}

}  // namespace
}  // namespace zolc
