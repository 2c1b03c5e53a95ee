#include "context/fixed_name_index.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

namespace zolc {
namespace {

struct Row {
  std::string_view name;
  bool restricted;
};

// Shared names, names that begin other names (before and after them), names
// that end in different characters.
constexpr std::array<Row, 12> rows = {{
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
}};

using Index = FixedNameIndex<rows, &Row::name, 0, rows.size()>;
using TailIndex = FixedNameIndex<rows, &Row::name, 3, rows.size()>;

// What the index must answer: the first row, in table order, whose name
// begins text and that is allowed.
template <class Allowed>
int scanForPrefix(std::string_view text, std::size_t first, Allowed allowed) {
  for (std::size_t row = first; row < rows.size(); ++row) {
    if (text.starts_with(rows[row].name) && allowed(static_cast<int>(row))) return static_cast<int>(row);
  }
  return -1;
}

int scanForName(std::string_view text, std::size_t first) {
  for (std::size_t row = first; row < rows.size(); ++row) {
    if (rows[row].name == text) return static_cast<int>(row);
  }
  return -1;
}

TEST(FixedNameIndex, ExactNames) {
  const struct {
    std::string_view text;
    int row;
  } cases[] = {{"GO TO ", 0}, {"GO ", 1}, {"+", 5}, {"AB", 8}, {"X(", 10}, {"GO", -1}, {"GO TO", -1},
               {"ABCD", -1},  {"", -1},   {"x(", -1}, {"+ ", -1}};
  for (const auto& c : cases) EXPECT_EQ(Index::rowNamed(c.text), c.row) << c.text;
  EXPECT_EQ(Index::nextRowNamedAlike(5), 6);
  EXPECT_EQ(Index::nextRowNamedAlike(6), -1);
  EXPECT_EQ(TailIndex::rowNamed("GO "), -1);  // outside its rows
}

TEST(FixedNameIndex, FirstRowThatBeginsTheText) {
  const auto unrestricted = [](int row) { return !rows[static_cast<std::size_t>(row)].restricted; };
  const struct {
    std::string_view text;
    int any;
    int allowed;
  } cases[] = {
      {"GO TO X", 0, 0}, {"GO SUB", 1, 1}, {"GOTO L", 2, 2},  {"GO", -1, -1}, {"<=5", 3, -1},
      {"<5", 4, -1},     {"+1", 5, 6},     {"ABCDEF", 7, 7},  {"A", 7, 7},    {"BA", -1, -1},
      {"XY(1)", 11, 11}, {"X(1)", 10, 10}, {"XYZ(", -1, -1}, {"", -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Index::firstRowBeginning(c.text), c.any) << c.text;
    EXPECT_EQ(Index::firstRowBeginning(c.text, unrestricted), c.allowed) << c.text;
  }
}

TEST(FixedNameIndex, AgreesWithAScanOnRandomTexts) {
  std::mt19937 random(16);
  const std::string_view alphabet = "GOT <=+ABCXY(";
  const auto odd = [](int row) { return row % 2 == 1; };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 8);
    for (int j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
    SCOPED_TRACE(text);
    ASSERT_EQ(Index::rowNamed(text), scanForName(text, 0));
    ASSERT_EQ(TailIndex::rowNamed(text), scanForName(text, 3));
    ASSERT_EQ(Index::firstRowBeginning(text), scanForPrefix(text, 0, [](int) { return true; }));
    ASSERT_EQ(Index::firstRowBeginning(text, odd), scanForPrefix(text, 0, odd));
    ASSERT_EQ(TailIndex::firstRowBeginning(text, odd), scanForPrefix(text, 3, odd));
  }
}

}  // namespace
}  // namespace zolc
