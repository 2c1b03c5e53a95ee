/*
 * Feeds constant expressions to evaluateConstant and compares its status, its 16-bit result and
 * the console text. The fixture's evaluate method sets the line number on one shared context and
 * returns the status, while the messages land in output_. Texts that succeed must print nothing;
 * texts that fail must leave the result at 0.
 */
#include "expressions/constant_evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/compile_context.h"
#include "tests/support/compile_position.h"

namespace zolc {
namespace {

class ConstantEvaluator : public ::testing::Test {
 protected:
  void SetUp() override { environment.console.captureInto(&output_); }

  // Evaluates text.
  int evaluate(std::string_view text, int line, std::int16_t& result) {
    output_.clear();
    // No case expects this value, so a result of 0 shows that evaluateConstant wrote it.
    result = 12345;
    const int status = evaluateConstant(testing::at(context_, line, context_.pass()), text, result);
    return status;
  }

  // Declared before environment, so that it is destroyed after the console that was given its
  // address; context_ comes last because it is built on environment.
  std::string output_;
  Environment environment;
  CompileContext context_{environment};
};

TEST_F(ConstantEvaluator, Values) {
  struct Case {
    std::string_view text;
    std::int16_t result;
  };
  // For 8-3-2 both minus signs wait until the end: 3-2 gives 1, then 8-1 gives 7. 40000 keeps its
  // low 16 bits and reads as 40000-65536 = -25536. Only a final number of 65536 or more is
  // refused, so a sum that wraps to a negative number passes.
  const std::vector<Case> cases = {
      {"5", 5},
      {"2*10+1", 21},
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"100/7", 14},
      {"100%7", 2},
      {"8-3-2", 7},  // equal binding groups from the right
      {"8/4/2", 4},
      {"6-2+1", 3},
      {"2*3-1", 5},
      {"65535", -1},  // the low 16 bits
      {"40000", -25536},
      {"2-5", -3},
      {"(1-8)/2", -3},  // truncated toward zero
      {"(1-8)%3", -1},  // sign of the left operand
      {"", 0},
      {"5)", 5},  // a ")" without "(" only applies the pending operators
      {"((7))", 7},
      {"()", 0},  // no number: the result stays 0
      {"007", 7},
      {"2147483647+1", 0},                      // wraps to the most negative number
      {"65536*65536", 0},                       // wraps to 0
      {"((0-2147483647)-1)/(0-1)", 0},          // most negative / -1 wraps to itself
      {"((0-2147483647)-1)%(0-1)", 0},
      {"((0-2147483647)-1)/65536", -32768},
  };
  for (const Case& c : cases) {
    std::int16_t result = 0;
    EXPECT_EQ(evaluate(c.text, 3, result), 0) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(output_, "") << c.text;
  }
}

TEST_F(ConstantEvaluator, Failures) {
  const std::string invalidCharacter = "\n\nInvalid character found in constant expression (";
  const std::string evaluationError = "\n\nError evaluating constant expression (";
  struct Case {
    std::string_view text;
    std::string messages;  // printed without a line number
  };
  // 2*-3 fails because the minus applies the waiting "*" while only one number is stored. Once the
  // result is taken, (1)(2) still holds a number and (5 still holds its parenthesis. 2147483648 is
  // too large as soon as it is read, although the difference would be 1.
  const std::vector<Case> cases = {
      {"5 + 1", invalidCharacter + " )  " + evaluationError + "5 + 1)  "},
      {"TRUE", invalidCharacter + "T)  " + evaluationError + "TRUE)  "},
      {"1,2", invalidCharacter + ",)  " + evaluationError + "1,2)  "},
      {"1.5", invalidCharacter + ".)  " + evaluationError + "1.5)  "},
      {"5+", evaluationError + "5+)  "},
      {"+5", evaluationError + "+5)  "},
      {"-5", evaluationError + "-5)  "},
      {"2*-3", evaluationError + "2*-3)  "},
      {"5/0", evaluationError + "5/0)  "},
      {"5%0", evaluationError + "5%0)  "},
      {"65536", evaluationError + "65536)  "},
      {"300*300", evaluationError + "300*300)  "},
      {"(1)(2)", evaluationError + "(1)(2))  "},
      {"(5", evaluationError + "(5)  "},
      {"2147483647", evaluationError + "2147483647)  "},
      {"2147483648-2147483647", evaluationError + "2147483648-2147483647)  "},
      {"99999999999999999999", evaluationError + "99999999999999999999)  "},
      {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+", evaluationError + "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+)  "},
      {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+", evaluationError + "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1...)  "},
  };
  for (const Case& c : cases) {
    std::int16_t result = 0;
    EXPECT_EQ(evaluate(c.text, NoLineNumber, result), 1) << c.text;
    EXPECT_EQ(result, 0) << c.text;
    EXPECT_EQ(output_, c.messages) << c.text;
  }
}

// Both messages take the line from the context that evaluate positions, and each prints its own
// heading.
TEST_F(ConstantEvaluator, MessagesCarryTheLineNumber) {
  std::int16_t result = 0;
  EXPECT_EQ(evaluate("5 + 1", 7, result), 1);
  EXPECT_EQ(output_,
            "\n\nError in line number 7  \nInvalid character found in constant expression ( )  "
            "\n\nError in line number 7  \nError evaluating constant expression (5 + 1)  ");
}

// The first text fails with numbers and operators still stacked; evaluateConstant makes new stacks
// for each call, so the second starts empty.
TEST_F(ConstantEvaluator, StacksAreReusableAfterAFailure) {
  std::int16_t result = 0;
  EXPECT_EQ(evaluate("(1+(2", NoLineNumber, result), 1);
  EXPECT_EQ(evaluate("2*10+1", NoLineNumber, result), 0);
  EXPECT_EQ(result, 21);
}

}  // namespace
}  // namespace zolc
