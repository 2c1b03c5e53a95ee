/*
 * Checks the constant table that findRow searches, then findRow itself. The earlier tests read
 * rows by number and pin their layout: where the terminators stand, how functions and operators
 * are ordered, and which opcode, precedence and argument count they carry. The later ones call
 * findRow, first on hand-picked texts with known rows, then on a large set of texts whose expected
 * row comes from a plain linear scan of the same table. The tests share only that constant table,
 * so they can run in any order.
 */
#include "expressions/expression_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/texts_near_names.h"

namespace zolc {
namespace {

// Reads through at(), so an index outside 0..170 throws and fails the test instead of reading past
// the array.
const ExpressionRow& row(int index) { return expressionTable.at(static_cast<std::size_t>(index)); }

// Runs over all 171 rows, so an empty name anywhere but at 143 and 170 fails as well. That matters
// because a scan of the table ends at the first empty name.
TEST(ExpressionTable, TerminatorRows) {
  for (int index = 0; index < ExpressionRowCount; ++index) {
    const bool terminator = index == FunctionTerminatorRow || index == OperatorTerminatorRow;
    EXPECT_EQ(isTerminatorRow(index), terminator) << index;
    EXPECT_EQ(isFunctionRow(index), index < FunctionCount) << index;
    EXPECT_EQ(row(index).name.empty(), terminator) << index;
  }
  for (int index : {FunctionTerminatorRow, OperatorTerminatorRow}) {
    EXPECT_EQ(row(index).opcode, 0);
    EXPECT_EQ(row(index).precedence, 0);
    EXPECT_FALSE(row(index).infix);
    EXPECT_EQ(row(index).argumentCount, -1);
  }
}

// Bisection over the function rows relies on strict ascending byte order;
// "UN_CITY(" stands before "U_BDL(" because 'N' (0x4E) is below '_' (0x5F).
TEST(ExpressionTable, FunctionsAreInAscendingByteOrder) {
  // The last pair compared is 141 and 142. Going one further would compare "ZOXPATH(" with the
  // empty terminator name, which sorts before it.
  for (int index = 0; index + 1 < FunctionCount; ++index) {
    EXPECT_LT(row(index).name, row(index + 1).name) << index;
  }
  EXPECT_EQ(row(110).name, "UN_CITY(");
  EXPECT_EQ(row(114).name, "UPPER(");
  EXPECT_EQ(row(115).name, "U_BDL(");
}

TEST(ExpressionTable, FunctionRowShape) {
  for (int index = 0; index < FunctionCount; ++index) {
    const ExpressionRow& r = row(index);
    SCOPED_TRACE(std::string(r.name));
    // find gives the first "(", so equality with the last position proves both that the name ends
    // in one and that it holds no other. An empty name would also pass, as both sides become npos;
    // TerminatorRows excludes that.
    EXPECT_EQ(r.name.find('('), r.name.size() - 1);
    EXPECT_EQ(r.precedence, 8);
    EXPECT_FALSE(r.infix);
    EXPECT_GE(r.argumentCount, 0);
    EXPECT_LE(r.argumentCount, 4);
  }
}

// Function opcodes cover -20 to -161, each once except -112 (PEEK( and PEEKB().
TEST(ExpressionTable, FunctionOpcodesAreUniqueExceptPeek) {
  std::map<int, std::vector<std::string_view>> byOpcode;
  // Names are appended in row order, which is why PEEK( must precede PEEKB( in the expected pair
  // below.
  for (int index = 0; index < FunctionCount; ++index) byOpcode[row(index).opcode].push_back(row(index).name);
  // 143 functions with one shared opcode leave 142 distinct values. The range -161 to -20 holds
  // exactly 142 integers, so this count and the two bounds together prove that no opcode in it is
  // missing.
  EXPECT_EQ(byOpcode.size(), 142u);
  EXPECT_EQ(byOpcode.begin()->first, -161);
  EXPECT_EQ(byOpcode.rbegin()->first, -20);
  for (const auto& [opcode, names] : byOpcode) {
    if (opcode == -112) {
      EXPECT_EQ(names, (std::vector<std::string_view>{"PEEK(", "PEEKB("}));
    } else {
      EXPECT_EQ(names.size(), 1u) << opcode;
    }
  }
}

// Pins whole rows by number, including the first and last function and the largest argument count,
// so an inserted or removed row shows up as a shift.
TEST(ExpressionTable, SpotFunctionRows) {
  struct Spot {
    int index;
    std::string_view name;
    std::int16_t opcode;
    std::int16_t argumentCount;
  };
  const std::vector<Spot> spots = {
      {0, "ABORT(", -31, 0},       {39, "LEN(", -20, 1},     {43, "MASK_ALNUM(", -68, 0},
      {50, "MAXNODE(", -146, 0},   {52, "MID(", -23, 3},     {66, "PEEK(", -112, 1},
      {67, "PEEKB(", -112, 1},     {95, "SCRTEXT(", -159, 4}, {142, "ZOXPATH(", -74, 0},
  };
  for (const Spot& spot : spots) {
    EXPECT_EQ(row(spot.index).name, spot.name);
    EXPECT_EQ(row(spot.index).opcode, spot.opcode) << spot.name;
    EXPECT_EQ(row(spot.index).argumentCount, spot.argumentCount) << spot.name;
  }
}

TEST(ExpressionTable, OperatorRows) {
  struct Operator {
    std::string_view name;
    std::int16_t opcode;
    std::uint8_t precedence;
    bool infix;
  };
  const std::vector<Operator> operators = {
      {"==", -10, 4, true}, {"!=", -11, 4, true}, {"<>", -11, 4, true}, {"><", -11, 4, true},
      {"<=", -13, 4, true}, {"=<", -13, 4, true}, {">=", -15, 4, true}, {"=>", -15, 4, true},
      {"&&", -17, 2, true}, {"||", -18, 1, true}, {")", -1, 9, true},   {"^", -4, 7, true},
      {"*", -5, 6, true},   {"/", -6, 6, true},   {"%", -7, 6, true},   {"+", -8, 5, true},
      {"+", -2, 8, false},  {"-", -9, 5, true},   {"-", -3, 8, false},  {"=", -10, 4, true},
      {"<", -12, 4, true},  {">", -14, 4, true},  {"!", -16, 3, false}, {"&", -17, 2, true},
      {"|", -18, 1, true},  {"(", -19, 0, false},
  };
  // Both sides are 26 (170 - 144). ASSERT ends the test on a mismatch, before the loop could
  // compare a surplus entry with the terminator or leave operators unchecked.
  ASSERT_EQ(operators.size(), static_cast<std::size_t>(OperatorTerminatorRow - FirstOperatorRow));
  for (std::size_t i = 0; i < operators.size(); ++i) {
    const ExpressionRow& r = row(FirstOperatorRow + static_cast<int>(i));
    SCOPED_TRACE(FirstOperatorRow + static_cast<int>(i));
    EXPECT_EQ(r.name, operators[i].name);
    EXPECT_EQ(r.opcode, operators[i].opcode);
    EXPECT_EQ(r.precedence, operators[i].precedence);
    EXPECT_EQ(r.infix, operators[i].infix);
    EXPECT_EQ(r.argumentCount, -1);
  }
  EXPECT_EQ(row(OpenParenthesisRow).name, "(");
  EXPECT_EQ(row(CloseParenthesisRow).name, ")");
  EXPECT_EQ(row(166).opcode, NotOpcode);
}

// findRow takes the first row that fits, so a longer operator must come
// before every shorter one it begins with.
TEST(ExpressionTable, LongerOperatorsComeFirst) {
  // Looks at every ordered pair of operator rows. "<=" at 148 and "<" at 164 pass because the
  // longer one comes first; the two "+" rows pass because their lengths are equal, as only their
  // infix flags tell them apart.
  for (int a = FirstOperatorRow; a < OperatorTerminatorRow; ++a) {
    for (int b = a + 1; b < OperatorTerminatorRow; ++b) {
      EXPECT_FALSE(row(b).name.size() > row(a).name.size() && row(b).name.starts_with(row(a).name))
          << row(b).name << " is hidden by " << row(a).name;
    }
  }
}

// The set folds the 26 rows into 14 distinct first characters, and equality fails on a missing
// character as well as on an extra one.
TEST(ExpressionTable, OperatorCharacters) {
  const std::string_view operatorCharacters = "!%&()*+-/<>=^|";
  std::set<char> firstCharacters;
  for (int index = FirstOperatorRow; index < OperatorTerminatorRow; ++index) {
    firstCharacters.insert(row(index).name.front());
  }
  EXPECT_EQ(firstCharacters, std::set<char>(operatorCharacters.begin(), operatorCharacters.end()));
}

TEST(ExpressionTable, FindRow) {
  struct Case {
    std::string_view text;
    bool afterOperand;
    int row;
  };
  // The flag matters only for infix rows: "-X" gives 161 after an operand and 162 elsewhere, while
  // "*X" without an operand has no row left and gives 170. A failed search that starts with a
  // letter, such as "LENGTH", gives 143 instead, because "LEN(" needs its parenthesis.
  const std::vector<Case> cases = {
      {"LEN(A)", false, 39},
      {"LEN(A)", true, 39},
      {"LENGTH", false, FunctionTerminatorRow},
      {"PEEKB(X)", false, 67},
      {"PEEK(X)", false, 66},
      {"<=5", true, 148},
      {"<5", true, 164},
      {"-X", false, 162},
      {"-X", true, 161},
      {"+X", false, 160},
      {"+X", true, 159},
      {"*X", false, OperatorTerminatorRow},
      {"<=5", false, OperatorTerminatorRow},
      {">=1", true, 150},
      {"=>1", true, 151},
      {"==1", true, 144},
      {"=1", true, 163},
      {"<>1", true, 146},
      {"><1", true, 147},
      {"!=1", true, 145},
      {"!A", false, 166},
      {"!A", true, 166},
      {"&&B", true, 152},
      {"&B", true, 167},
      {"||B", true, 153},
      {"|B", true, 168},
      {"(A)", false, OpenParenthesisRow},
      {"(A)", true, OpenParenthesisRow},
      {")", true, CloseParenthesisRow},
      {")", false, OperatorTerminatorRow},
      {"^2", true, 155},
      {"1", false, OperatorTerminatorRow},
      {"", false, OperatorTerminatorRow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findRow(c.text, c.afterOperand), c.row) << c.text << " after operand " << c.afterOperand;
  }
  // A bare name with nothing after its "(" must already find its own row.
  for (int index = 0; index < FunctionCount; ++index) {
    EXPECT_EQ(findRow(row(index).name, false), index) << row(index).name;
  }
}

// findRow is the scan of the table from row 0 (a letter) or the first
// operator row, taking the first row that begins the text and may stand
// there, up to the terminator: on every name cut short, run on or doubled,
// and on random texts near the names.
TEST(ExpressionTable, FindRowAgreesWithAScanOfTheTable) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // The reference result. The loop must test for the empty name first, since every text starts
  // with an empty string. For "<=5" without an operand it passes over 148 and 164, both infix, and
  // returns 170.
  const auto scan = [&](std::string_view text, bool afterOperand) {
    int index = !text.empty() && isLetter(text.front()) ? 0 : FirstOperatorRow;
    for (; !row(index).name.empty(); ++index) {
      if (text.starts_with(row(index).name) && (afterOperand || !row(index).infix)) return index;
    }
    return index;
  };
  // Lower-case "len(A)" and the near misses "MASK_(" and "REG(" start with a letter but match no
  // function, so they must end at 143.
  std::vector<std::string> texts = {"", "A", "1", "\"A\"", "len(A)", "(", "MASK_(", "REG("};
  for (int index = 0; index < ExpressionRowCount; ++index) {
    const std::string name(row(index).name);
    // The cut runs up to and including the full length, giving both the empty text and the whole
    // name. Tails can also form a longer operator: "<" with "=" becomes "<=", which moves the
    // expected row from 164 to 148.
    for (std::size_t cut = 0; cut <= name.size(); ++cut) texts.push_back(name.substr(0, cut));
    for (const char* tail : {"X)", "=", "<", ">", "+", "-", "|", "&", "(", ")"}) texts.push_back(name + tail);
  }
  // These views point into the constant table, not into texts, so they stay valid while texts
  // grows.
  std::vector<std::string_view> names;
  for (int index = 0; index < ExpressionRowCount; ++index) {
    if (!row(index).name.empty()) names.push_back(row(index).name);
  }
  for (std::string& text : testing::textsNearNames(names, 40000, 5)) texts.push_back(std::move(text));
  for (const std::string& text : texts) {
    for (const bool afterOperand : {false, true}) {
      EXPECT_EQ(findRow(text, afterOperand), scan(text, afterOperand)) << text << " after operand " << afterOperand;
    }
  }
}

}  // namespace
}  // namespace zolc
