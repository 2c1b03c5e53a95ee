/*
 * Checks the table of predefined constants and the reading of literals from operand text. The
 * table tests hold findConstant to 1-based positions in the sorted table, with 0 for a text that
 * is no constant, and compare it with a plain scan. They also check that the quick test
 * mayNameConstant never rejects a name that the search would find. The classification tests run
 * tables of operand texts through classifyLiteral and compare the verdict first, then the type and
 * the value.
 */
#include "expressions/literals.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/country.h"
#include "tests/support/texts_near_names.h"

namespace zolc {
namespace {

// findConstant bisects, so the names must be in strict ascending byte order.
TEST(PredefinedConstants, AscendingByteOrderAndEachFindsItself) {
  for (std::size_t i = 0; i + 1 < predefinedConstants.size(); ++i) {
    // The comparison is strict, so a duplicated name fails here just as a swapped pair does.
    EXPECT_LT(predefinedConstants[i].name, predefinedConstants[i + 1].name) << i;
  }
  for (std::size_t i = 0; i < predefinedConstants.size(); ++i) {
    EXPECT_EQ(findConstant(predefinedConstants[i].name), static_cast<int>(i + 1)) << predefinedConstants[i].name;
  }
  // Fixed positions catch an entry added or dropped in a way that keeps the order: every name
  // would still find itself, but GRAPH would no longer stand at index 14, which is position 15.
  EXPECT_EQ(predefinedConstants.front().name, "AUTO");
  EXPECT_EQ(predefinedConstants[14].name, "GRAPH");
  EXPECT_EQ(predefinedConstants[15].name, "GUIDE");
  EXPECT_EQ(predefinedConstants[27].name, "O_WR");
  EXPECT_EQ(predefinedConstants.back().name, "YESNO");
}

TEST(PredefinedConstants, OnlyExactNamesMatch) {
  // These surround the real names: SECONDS runs past SEC, TRU stops short of TRUE, LOGITL falls
  // between LOGIT and LOGITLEFT, and A and ZZZ sort before the first name and after the last.
  const std::vector<std::string_view> notConstants = {"SECONDS", "TRUEX", "TRUE ", "TRU", "", "true", "A", "ZZZ", "LOGITL"};
  for (std::string_view text : notConstants) EXPECT_EQ(findConstant(text), 0) << text;
  // findConstant counts from 1, hence the minus 1 for the array index. LOGIT is a prefix of
  // LOGITLEFT, so their different values show that the search tells them apart by length.
  EXPECT_EQ(predefinedConstants[findConstant("SEC") - 1].value, 2);
  EXPECT_EQ(predefinedConstants[findConstant("LOGIT") - 1].value, 32768);
  EXPECT_EQ(predefinedConstants[findConstant("LOGITLEFT") - 1].value, 65536);
}

TEST(PredefinedConstants, FindConstantAgreesWithAScanOnTextsNearNames) {
  std::vector<std::string_view> names;
  for (const PredefinedConstant& constant : predefinedConstants) names.push_back(constant.name);
  for (const std::string& text : testing::textsNearNames(names, 40000, 9)) {
    int position = 0;
    // The scan is the plain reference for the bisection: it stops at the first equal name and
    // leaves position at 0 when there is none.
    for (std::size_t i = 0; i < predefinedConstants.size() && position == 0; ++i) {
      if (predefinedConstants[i].name == text) position = static_cast<int>(i + 1);
    }
    ASSERT_EQ(findConstant(text), position) << text;
    // Only this direction can be asserted. The quick test looks at length and characters alone, so
    // a text made of a name's letters in another order may pass it without being a constant.
    if (position != 0) {
      ASSERT_TRUE(mayNameConstant(text)) << text;
    }
  }
}

// The quick test never rules out a constant's name, and rules out names
// with a digit, a lower-case letter or an odd length.
TEST(PredefinedConstants, QuickTestKeepsEveryConstantName) {
  for (const PredefinedConstant& constant : predefinedConstants) EXPECT_TRUE(mayNameConstant(constant.name)) << constant.name;
  // "A" uses a letter of AUTO, so its length alone rules it out; the empty text has no characters
  // to test and falls by its length too. The search must also give 0 for each, so skipping it
  // after a false quick test changes no answer.
  const std::vector<std::string_view> ruledOut = {"I6", "true", "A", "", "TRUE ", "TRUE(1)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
  for (std::string_view text : ruledOut) {
    EXPECT_FALSE(mayNameConstant(text)) << text;
    EXPECT_EQ(findConstant(text), 0) << text;
  }
}

class LiteralClassification : public ::testing::Test {
 protected:
  // The suffix forms upper-case with the national table: the built-in one.
  const Country country;
};

TEST_F(LiteralClassification, IntegerForms) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;  // nullopt: not a literal
  };
  // Overflow saturates rather than wraps: 99999999999 modulo 2^32 would be 1215752191, but the row
  // expects 4294967295, whose bits read as -1. Likewise 4294967296.9 gives -1, not 0. A colour
  // code takes two upper-case hex digits and ignores what follows, so @X1F9 is 31, while money
  // needs exactly two digits after its point.
  const std::vector<Case> cases = {
      // predefined constants
      {"TRUE", 1},
      {"FALSE", 0},
      {"LOGITLEFT", 65536},
      {"LOGIT", 32768},
      {"SEC", 2},
      {"YESNO", 16384},
      // colour codes
      {"@X1F", 31},
      {"@X1F9", 31},
      {"@XFF", 255},
      {"@X00", 0},
      {"@X1G", std::nullopt},
      {"@Xff", std::nullopt},
      {"@X1", std::nullopt},
      // money
      {"$12.50", 1250},
      {"$.50", 50},
      {"$0.05", 5},
      {"$12.5", std::nullopt},
      {"$1.2.5", std::nullopt},
      {"$1A.50", std::nullopt},
      {"$12,50", std::nullopt},
      {"$.5", std::nullopt},
      // suffixed numbers, upper-cased before they are read
      {"1010B", 10},
      {"17O", 15},
      {"99D", 99},
      {"0FFH", 255},
      {"1010b", 10},
      {"0ffh", 255},
      {"17o", 15},
      {"1\x83H", 26},  // 0x83 upper-cases to 'A' with the built-in table
      {"12B", std::nullopt},
      {"19O", std::nullopt},
      {"1AD", std::nullopt},
      {"0GH", std::nullopt},
      {"B", std::nullopt},
      {"H", std::nullopt},
      {"0B", 0},
      {"10B", 2},
      {"0FFFFFFFFH", -1},
      {"80000000H", -2147483647 - 1},
      {"1FFFFFFFFH", -1},
      {"99999999999D", -1},
      // plain decimals: unsigned 32-bit, saturating, the bits as the INTEGER
      {"255", 255},
      {"0", 0},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"4294967295", -1},
      {"99999999999", -1},
      {"-5", -5},
      {"+7", 7},
      {"-", std::nullopt},
      {"1E5", std::nullopt},
      // decimals with a point: the fraction is dropped
      {"12.5", 12},
      {"5.", 5},
      {".5", 0},
      {"-12.5", -12},
      {"4294967296.9", -1},
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {"1.X", std::nullopt},
      // not literals at all
      {"", std::nullopt},
      {"A", std::nullopt},
      {"X1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    Literal literal;
    // A start value that no row expects: for FALSE or "0" the result 0 must have been written by
    // classifyLiteral, not left over from the default.
    literal.number = 12345;
    const bool isLiteral = classifyLiteral(c.text, country, literal);
    // This has to be an ASSERT: it leaves the test before *c.value could be read from an empty
    // optional.
    ASSERT_EQ(isLiteral, c.value.has_value());
    if (isLiteral) {
      EXPECT_EQ(literal.type, TypeCode::Integer);
      EXPECT_EQ(literal.number, *c.value);
    }
  }
}

TEST_F(LiteralClassification, StringForms) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> value;  // nullopt: not a literal
  };
  // The outer quotes are dropped and what lies between is kept as it is, blanks included. A
  // further quote inside refuses the whole text, and a single quote cannot serve as both the
  // opening and the closing one.
  const std::vector<Case> cases = {
      {"\"\"", ""},
      {"\"ABC\"", "ABC"},
      {"\"a b;c'(\"", "a b;c'("},
      {"\"A\"B\"", std::nullopt},
      {"\"A\"B", std::nullopt},
      {"\"A", std::nullopt},
      {"\"", std::nullopt},
      {"A\"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    Literal literal;
    const bool isLiteral = classifyLiteral(c.text, country, literal);
    ASSERT_EQ(isLiteral, c.value.has_value());
    if (isLiteral) {
      EXPECT_EQ(literal.type, TypeCode::String);
      EXPECT_EQ(literal.text, *c.value);
    }
  }
}

}  // namespace
}  // namespace zolc
