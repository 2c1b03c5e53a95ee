// Function calls inside function calls and array elements in subscripts: the
// arguments and subscripts are parts of the outermost expression text, split
// and closed as a scan of their own text would split and close them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/compile_context.h"
#include "expressions/expression_converter.h"
#include "statements/declaration.h"
#include "tests/support/code_words.h"
#include "tests/support/compile_position.h"

namespace zolc {
namespace {

using Words = std::vector<std::int16_t>;

std::string repeated(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

struct NestedCase {
  std::string name;
  std::string expression;
  int result;
  Words words;                   // the whole code after the conversion
  std::vector<int> diagnostics;  // message codes in order, negative for warnings
};

Words deepLen(int depth) {
  Words words = {1, 0};
  words.insert(words.end(), static_cast<std::size_t>(depth), -20);
  words.push_back(0);
  return words;
}

// X(X(...X(1)...)): each level's number and count, the constant 1 (variable
// 5), then the end word of every subscript and of the expression.
Words deepElement(int depth) {
  Words words;
  for (int i = 0; i < depth; ++i) words.insert(words.end(), {4, 1});
  words.insert(words.end(), {5, 0});
  words.insert(words.end(), static_cast<std::size_t>(depth) + 1, 0);
  return words;
}

class NestedExpressionTest : public ::testing::TestWithParam<NestedCase> {
 protected:
  void SetUp() override {
    environment.console.captureInto(&output);
    context.reset(1);
    std::string list = "A,B,N,X(9)";  // X is variable 4
    ASSERT_EQ(declareVariables(testing::at(context, 1, 1), 4, list), 0);
  }

  Words words() const { return testing::codeWordsOf(context); }

  // The message codes of the captured console, in order (warnings negative).
  std::vector<int> diagnostics() const {
    constexpr std::string_view Header = "line number 5  \n";
    std::vector<int> codes;
    for (std::size_t at = output.find(Header); at != std::string::npos; at = output.find(Header, at + 1)) {
      const bool warning = at >= 11 && output.compare(at - 11, 11, "Warning in ") == 0;
      const std::size_t start = at + Header.size();
      for (int code = 0; code < MessageCount; ++code) {
        if (code == ErrorLineHeader || code == WarningLineHeader) continue;
        const std::string_view message = messageTable[code];
        const std::string_view head = message.substr(0, message.find("@OPTEXT@"));
        if (output.compare(start, head.size(), head) == 0) {
          codes.push_back(warning ? -code : code);
          break;
        }
      }
    }
    return codes;
  }

  Environment environment;

  CompileContext context{environment};
  std::string output;
};

TEST_P(NestedExpressionTest, CompilesAsTheArgumentTextsAlone) {
  const NestedCase& c = GetParam();
  std::string text = c.expression;
  EXPECT_EQ(convertExpression(testing::at(context, 5, 1), text), c.result);
  EXPECT_EQ(words(), c.words);
  EXPECT_EQ(diagnostics(), c.diagnostics) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NestedExpressionTest,
    ::testing::Values(
        NestedCase{"Deep", repeated("LEN(", 400) + "A" + repeated(")", 400), 0, deepLen(400), {}},
        // Commas and parentheses inside quotes neither split nor close.
        NestedCase{"QuotedSeparators", "MID(\"a,b\",LEN(\"(,)\"),ABS(B))", 0,
                   {5, 0, 6, 0, -20, 2, 0, -137, -23, 0}, {}},
        // Surplus arguments of an inner call are warned about and converted.
        NestedCase{"InnerSurplus", "LEN(LEFT(A,B,N))", 0, {1, 0, 2, 0, 3, 0, -24, -20, 0}, {-TooManyArguments}},
        // A comma at the end of a call's arguments gives no empty item: the call fails.
        NestedCase{"TrailingComma", "LEN(MID(A,B,))", 1, {1, 0, 2, 0}, {EndsWithOperator, EndsWithOperator}},
        // An empty argument between commas is an empty expression.
        NestedCase{"EmptyArgument", "LEN(MID(A,,B))", 1, {1, 0},
                   {NoExpression, EndsWithOperator, EndsWithOperator}},
        NestedCase{"OuterNotClosed", "LEN(LEN(LEN(A)", 1, {},
                   {ClosingParenthesisNotFound, EndsWithOperator}},
        NestedCase{"InnerNotEnough", "ABS(LEFT(A))", 1, {},
                   {NotEnoughArguments, EndsWithOperator, EndsWithOperator}},
        // A closing parenthesis inside quotes does not close the call.
        NestedCase{"CloseInQuotes", "LEN(LEN(\")\")", 1, {}, {ClosingParenthesisNotFound, EndsWithOperator}},
        // Parentheses of the argument's own expression stay with it.
        NestedCase{"DeepElement", repeated("X(", 300) + "1" + repeated(")", 300), 0, deepElement(300), {}},
        // A comma inside quotes does not separate subscripts; a surplus one is dropped.
        NestedCase{"SurplusSubscript", "X(1,\"a,b\")", 0, {4, 1, 5, 0, 0, 0}, {-TooManyArguments}},
        NestedCase{"MissingSubscript", "LEN(X())", 1, {}, {NotEnoughArguments, EndsWithOperator}},
        NestedCase{"ElementInCall", "MID(X(A),X(LEN(X(B))),1)", 0,
                   {4, 1, 1, 0, 0, 4, 1, 4, 1, 2, 0, 0, -20, 0, 5, 0, -23, 0}, {}},
        NestedCase{"GroupedArgument", "ABS((A+B)*LEN(N))", 0, {1, 0, 2, 0, -8, 3, 0, -20, -5, -137, 0}, {}}),
    [](const ::testing::TestParamInfo<NestedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zolc
