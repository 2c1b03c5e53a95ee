#include "expressions/expression_converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/compile_context.h"
#include "expressions/character_classes.h"
#include "expressions/expression_table.h"
#include "expressions/text_routines.h"
#include "statements/declaration.h"
#include "tests/support/code_words.h"
#include "tests/support/compile_position.h"

namespace zolc {
namespace {

using Words = std::vector<std::int16_t>;

constexpr int Line = 5;

// One expected diagnostic: the message code (negative for a warning) and its
// substitution text.
struct Diagnostic {
  int code;
  std::string text;
};

// The console text that report prints for these diagnostics at Line.
std::string consoleFor(const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  for (const Diagnostic& d : diagnostics) {
    const bool warning = d.code < 0;
    const int code = warning ? -d.code : d.code;
    out += "\n\n";
    out += warning ? "Warning in line number " : "Error in line number ";
    out += std::to_string(Line) + "  \n";
    std::string message(messageTable[code]);
    if (const std::size_t marker = message.find("@OPTEXT@"); marker != std::string::npos) {
      message.replace(marker, 8, d.text);
    }
    out += message + "  ";
  }
  return out;
}

// A context in pass 1 with the INTEGER variables A, B and N as 1, 2 and 3.
class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.console.captureInto(&output);
    context.reset(1);
    declare(4, "A,B,N");
  }

  void declare(int type, std::string list) {
    ASSERT_EQ(declareVariables(testing::at(context, 1, 1), type, list), 0) << list;
  }

  int convert(std::string text, int pass = 1) {
    return convertExpression(testing::at(context, Line, pass), text);
  }

  Words words() const { return testing::codeWordsOf(context); }

  // The initial value of a hidden constant, which must exist.
  const Value& hidden(const std::string& name) {
    VariableRecord* record = context.variableNamed(name);
    EXPECT_NE(record, nullptr) << name;
    static const Value none(TypeCode::Boolean);
    return record != nullptr ? record->initialValue() : none;
  }

  Environment environment;

  CompileContext context{environment};
  std::string output;
};

struct CodeCase {
  const char* expression;
  const char* declarations;  // INTEGER list declared after A, B and N, numbered from 4
  Words code;
};

TEST_F(ConverterTest, ConvertsToPostfixCode) {
  const std::vector<CodeCase> cases = {
      // The examples of the language description.
      {"A+B*N", "", {1, 0, 2, 0, 3, 0, -5, -8, 0}},
      {"(A+B)*N", "", {1, 0, 2, 0, -8, 3, 0, -5, 0}},
      {"-(A+B)*N", "", {1, 0, 2, 0, -8, -3, 3, 0, -5, 0}},
      {"A-B-N", "", {1, 0, 2, 0, -9, 3, 0, -9, 0}},
      {"LEN(A)+1", "", {1, 0, -20, 4, 0, -8, 0}},
      {"MID(A,2,3)", "", {1, 0, 4, 0, 5, 0, -23, 0}},
      {"X(1)*2", "X(9)", {4, 1, 5, 0, 0, 6, 0, -5, 0}},
      // Grouping and binding.
      {"A^B^N", "", {1, 0, 2, 0, -4, 3, 0, -4, 0}},
      {"!A=B", "", {1, 0, 2, 0, -10, -16, 0}},
      {"-A^2", "", {1, 0, -3, 4, 0, -4, 0}},
      {"A+B=N", "", {1, 0, 2, 0, -8, 3, 0, -10, 0}},
      {"A|B&N", "", {1, 0, 2, 0, 3, 0, -17, -18, 0}},
      {"A&B||N", "", {1, 0, 2, 0, -17, 3, 0, -18, 0}},
      {"A*B%N/A", "", {1, 0, 2, 0, -5, 3, 0, -7, 1, 0, -6, 0}},
      {"((A))", "", {1, 0, 0}},
      // One-operand operators push without popping.
      {"A=!B", "", {1, 0, 2, 0, -16, -10, 0}},
      {"--A", "", {1, 0, -3, -3, 0}},
      {"A-+B", "", {1, 0, 2, 0, -2, -9, 0}},
      {"A*-B", "", {1, 0, 2, 0, -3, -5, 0}},
      {"A!B", "", {1, 0, 2, 0, -16, 0}},
      // Two-character operators and their alternative spellings.
      {"A<=B", "", {1, 0, 2, 0, -13, 0}},
      {"A=<B", "", {1, 0, 2, 0, -13, 0}},
      {"A>=B", "", {1, 0, 2, 0, -15, 0}},
      {"A=>B", "", {1, 0, 2, 0, -15, 0}},
      {"A<>B", "", {1, 0, 2, 0, -11, 0}},
      {"A><B", "", {1, 0, 2, 0, -11, 0}},
      {"A!=B", "", {1, 0, 2, 0, -11, 0}},
      {"A==B", "", {1, 0, 2, 0, -10, 0}},
      {"A<B", "", {1, 0, 2, 0, -12, 0}},
      {"A>B", "", {1, 0, 2, 0, -14, 0}},
      // Blanks separate nothing.
      {" A = 1 ", "", {1, 0, 4, 0, -10, 0}},
      {"A B", "AB", {4, 0, 0}},
      // A valid name is a variable even when it reads as a number.
      {"FFH", "FFH", {4, 0, 0}},
      {"0FFH+FFH", "FFH", {5, 0, 4, 0, -8, 0}},
      // Names containing function names, and arrays, are single operands.
      {"XLEN(1)", "XLEN(3)", {4, 1, 5, 0, 0, 0}},
      {"LEN+LEN(A)", "LEN", {4, 0, 1, 0, -20, -8, 0}},
      {"MID_1+1", "MID_1", {4, 0, 5, 0, -8, 0}},
      {"X(LEN(A))", "X(9)", {4, 1, 1, 0, -20, 0, 0}},
      {"X(A+1)+LEN(X(B))", "X(9)", {4, 1, 1, 0, 5, 0, -8, 0, 4, 1, 2, 0, 0, -20, -8, 0}},
      // Nested calls: each argument loses its end word.
      {"LEN(MID(A,1,2))", "", {1, 0, 4, 0, 5, 0, -23, -20, 0}},
      {"LEFT(A,LEN(B))*2", "", {1, 0, 2, 0, -20, -24, 4, 0, -5, 0}},
      {"DATE()", "", {-36, 0}},
      {"TIME()+A", "", {-37, 1, 0, -8, 0}},
      {"PEEKB(A)", "", {1, 0, -112, 0}},
      // Literals become hidden constants; equal values share one.
      {"1+1", "", {4, 0, 4, 0, -8, 0}},
      {"1+$.01+TRUE+01B+@X01+1D", "", {4, 0, 4, 0, -8, 4, 0, -8, 4, 0, -8, 4, 0, -8, 4, 0, -8, 0}},
      {"\"X\"+\"X\"+\"Y\"", "", {4, 0, 4, 0, -8, 5, 0, -8, 0}},
      {"LEFT(\"A+B,(C\",2)", "", {4, 0, 5, 0, -24, 0}},
      {"-5", "", {4, 0, -3, 0}},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.expression);
    context.reset(1);
    declare(4, "A,B,N");
    if (*c.declarations != '\0') declare(4, c.declarations);
    output.clear();
    EXPECT_EQ(convert(c.expression), 0);
    EXPECT_EQ(words(), c.code);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(context.operatorRows().empty());

    // The text without its blanks, converted as it stands, gives the same code.
    context.reset(1);
    declare(4, "A,B,N");
    if (*c.declarations != '\0') declare(4, c.declarations);
    std::string blankFree = c.expression;
    removeBlanks(blankFree);
    EXPECT_EQ(convertBlankFreeExpression(testing::at(context, Line, 1), blankFree), 0);
    EXPECT_EQ(words(), c.code);
    EXPECT_EQ(output, "");
  }
}

TEST_F(ConverterTest, HiddenConstantsHoldTheLiteralValues) {
  ASSERT_EQ(convert("$1.50+0FFFFFFFFH+4294967296+2147483648+\"HI THERE\"+\"\"+NEWLINE"), 0);
  EXPECT_EQ(hidden("~I~150~").type(), TypeCode::Integer);
  EXPECT_EQ(hidden("~I~150~").number(), 150);
  EXPECT_EQ(hidden("~I~-1~").number(), -1);  // 0FFFFFFFFH and the saturated 4294967296
  EXPECT_EQ(hidden("~I~-2147483648~").number(), -2147483648);
  EXPECT_EQ(hidden("~I~64~").number(), 64);
  // String constants are named after the number they get.
  EXPECT_EQ(hidden("~S~7~").type(), TypeCode::String);
  EXPECT_EQ(hidden("~S~7~").text(), "HI THERE");
  EXPECT_EQ(hidden("~S~8~").text(), "");
  EXPECT_EQ(words(), (Words{4, 0, 5, 0, -8, 5, 0, -8, 6, 0, -8, 7, 0, -8, 8, 0, -8, 9, 0, -8, 0}));
  EXPECT_EQ((context.nextVariableNumber() - 1), 9);
}

TEST_F(ConverterTest, StringLiteralKeepsCaseAndBlanksAndPoolsAcrossExpressions) {
  ASSERT_EQ(convert("\"a  b\""), 0);
  ASSERT_EQ(convert("A+\"a  b\""), 0);
  EXPECT_EQ(words(), (Words{4, 0, 0, 1, 0, 4, 0, -8, 0}));
  EXPECT_EQ(hidden("~S~4~").text(), "a  b");
}

TEST_F(ConverterTest, PassTwoFindsThePassOneConstantsAndDeclaresNothing) {
  const std::string expression = "\"ONE\"+1+LEN(\"TWO\")+\"ONE\"";
  ASSERT_EQ(convert(expression, 1), 0);
  const Words passOne = words();
  const int count = (context.nextVariableNumber() - 1);
  context.reset(2);
  ASSERT_EQ(convert(expression, 2), 0);
  EXPECT_EQ(words(), passOne);
  EXPECT_EQ((context.nextVariableNumber() - 1), count);
  EXPECT_EQ(passOne, (Words{4, 0, 5, 0, -8, 6, 0, -20, -8, 4, 0, -8, 0}));
}

TEST_F(ConverterTest, SurplusFunctionArgumentsWarnInPassOneAndAreConverted) {
  ASSERT_EQ(convert("DATE(1)", 1), 0);
  EXPECT_EQ(words(), (Words{4, 0, -36, 0}));
  EXPECT_EQ(output, consoleFor({{-26, "DATE:0:1"}}));
  EXPECT_TRUE(environment.diagnostics.warningsIssued());
  output.clear();
  context.reset(2);
  ASSERT_EQ(convert("DATE(1)", 2), 0);
  EXPECT_EQ(words(), (Words{4, 0, -36, 0}));
  EXPECT_EQ(output, "");  // no second warning
}

TEST_F(ConverterTest, ASuspendedStackIsRestored) {
  // A conversion started inside another one (a subscript or an argument)
  // must leave the caller's waiting rows as they were.
  context.operatorRows() = {155, 3};
  EXPECT_EQ(convert("LEN(A)+(B"), 1);  // fails with a "(" still open
  EXPECT_EQ(context.operatorRows(), (std::vector<std::int16_t>{155, 3}));
}

TEST_F(ConverterTest, EndWordThatDoesNotFitFailsWithoutMessage) {
  // Room for the reference of A but not for the end word.
  while (context.code().position() < CodeBufferSize - 4) ASSERT_TRUE(context.code().append(2));
  EXPECT_EQ(convert("A"), 1);
  EXPECT_EQ(output, "");
  EXPECT_TRUE(context.code().full());
}

TEST_F(ConverterTest, AHiddenConstantBeyondTheLastVariableNumberIsRefused) {
  ASSERT_EQ(convert("A+5"), 0);
  testing::ContextAccess::setLastVariableNumber(context, 32767);
  for (const char* literal : {"7", "\"TEXT\""}) {
    SCOPED_TRACE(literal);
    output.clear();
    EXPECT_EQ(convert(std::string("A+") + literal), 1);
    EXPECT_EQ(output, consoleFor({{1, "VARIABLE DECLARATION"}}));
    EXPECT_EQ((context.nextVariableNumber() - 1), 32767);
  }
  // A constant made before is still found.
  output.clear();
  EXPECT_EQ(convert("A+5"), 0);
  EXPECT_EQ(output, "");
}

struct FailureCase {
  const char* expression;
  const char* declarations;
  std::vector<Diagnostic> messages;
};

TEST_F(ConverterTest, ReportsFailuresInOrder) {
  const std::vector<FailureCase> cases = {
      {"", "", {{17, ""}}},
      {"   ", "", {{17, ""}}},
      {"A+*B", "", {{21, ""}, {29, "A+*B"}}},
      {"*A", "", {{21, ""}, {29, "*A"}}},
      {"A+", "", {{29, "A+"}}},
      {"A+B-", "", {{29, "A+B-"}}},
      {"!", "", {{29, "!"}}},
      {"(A)B", "", {{37, ""}}},
      {"LEN(A)B", "", {{37, ""}}},
      {"A 1", "", {{16, "A1"}}},
      {"A)", "", {{5, "A)"}}},
      {"A+B))", "", {{5, "A+B))"}}},
      {"(A+B", "", {{4, "(A+B"}}},
      {"((A", "", {{4, "((A"}}},
      {"LEN(A", "", {{4, "LEN(A"}, {29, "LEN(A"}}},
      {"LEN()", "", {{15, "LEN:1:0"}, {29, "LEN()"}}},
      {"A+LEFT(B)", "", {{15, "LEFT:2:1"}, {29, "A+LEFT(B)"}}},
      {"MID(A,1,)", "", {{29, "MID(A,1,)"}}},
      {"LEFT(,A)", "", {{17, ""}, {29, "LEFT(,A)"}}},
      {"LEN(A+)", "", {{29, "A+"}, {29, "LEN(A+)"}}},
      {"Q+1", "", {{16, "Q"}}},
      {"A+Q(1,2)", "", {{16, "Q"}}},
      {"1A", "", {{21, ""}}},
      {"1.2.3", "", {{21, ""}}},
      {"\"A\"B", "", {{21, ""}}},
      // An element whose name is no name is checked as one literal.
      {"1(2)", "", {{21, ""}}},
      {"A.B(1)", "", {{21, ""}}},
      // A name whose "(" is never closed takes the rest as its subscripts.
      {"X(1", "X(3)", {{15, "ARRAY:1:-1"}}},
      {"A+X(1", "X(3)", {{15, "ARRAY:1:-1"}}},
      {"$12.5", "", {{21, ""}}},
      {"X", "X(3)", {{15, "ARRAY:1:0"}}},
      {"A+X(B+)", "X(3)", {{29, "B+"}}},
      {"A+B+N+A+B+N+A+B+N+A+B+N+A+B+N+A+B+N+A+B+N+A+*",
       "",
       {{21, ""}, {29, "A+B+N+A+B+N+A+B+N+A+B+N+A+B+N+A+B+N+A..."}}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.expression);
    context.reset(1);
    declare(4, "A,B,N");
    if (*c.declarations != '\0') declare(4, c.declarations);
    output.clear();
    EXPECT_EQ(convert(c.expression), 1);
    EXPECT_EQ(output, consoleFor(c.messages));
    EXPECT_TRUE(context.operatorRows().empty());
  }
}

TEST_F(ConverterTest, LongNamesCountOnlyTheirFirst32Characters) {
  declare(4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  ASSERT_EQ(convert("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), 0);
  EXPECT_EQ(words(), (Words{4, 0, 4, 0, -8, 0}));
}

TEST_F(ConverterTest, LongElementNamesCountOnlyTheirFirst32Characters) {
  declare(4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345(3)");
  ASSERT_EQ(convert("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789(2)"), 0);
  EXPECT_EQ(words(), (Words{4, 1, 5, 0, 0, 0}));
  output.clear();
  EXPECT_EQ(convert("QBCDEFGHIJKLMNOPQRSTUVWXYZ0123456789(2)"), 1);
  EXPECT_EQ(output, consoleFor({{16, "QBCDEFGHIJKLMNOPQRSTUVWXYZ012345"}}));
}

TEST(CharacterClasses, AgreeWithTheOperatorCharactersAndNames) {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    SCOPED_TRACE(code);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool nameCharacter = letter || (c >= '0' && c <= '9') || c == '_';
    const bool operatorCharacter = c != '\0' && std::string_view("!%&()*+-/<>=^|").find(c) != std::string_view::npos;
    EXPECT_EQ(isOperatorCharacter(c), operatorCharacter);
    EXPECT_EQ(isAsciiLetter(c), letter);
    EXPECT_EQ(isNameCharacter(c), nameCharacter);
    EXPECT_EQ((characterClassOf(c) & QuoteClass) != 0, c == '"');
  }
}

// The converter looks a function up only where a name runs on to a "(":
// every function's name is letters, digits and "_" up to its "(".
TEST(FunctionNames, AreNameCharactersUpToTheirParenthesis) {
  for (int row = 0; row < FunctionCount; ++row) {
    const std::string_view name = expressionTable[row].name;
    SCOPED_TRACE(std::string(name));
    ASSERT_GE(name.size(), 2u);
    EXPECT_EQ(name.back(), '(');
    for (const char c : name.substr(0, name.size() - 1)) {
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    }
  }
}

}  // namespace
}  // namespace zolc
