#include "statements/declaration.h"

#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/compile_context.h"
#include "context/variable_creation.h"
#include "tests/support/compile_position.h"

namespace zolc {
namespace {

class DeclarationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context.reset(1);
    environment.console.captureInto(&output);
  }

  int declare(int type, std::string list, int pass = 1) {
    return declareVariables(testing::at(context, 5, pass), type, list);
  }

  Environment environment;

  CompileContext context{environment};
  std::string output;
};

TEST_F(DeclarationTest, NumbersFollowTheOrderOfCreation) {
  EXPECT_EQ(declare(4, "A, B ,X "), 0);
  EXPECT_EQ(context.variableNamed("A")->number, 1);
  EXPECT_EQ(context.variableNamed("B")->number, 2);
  EXPECT_EQ(context.variableNamed("X")->number, 3);
  EXPECT_EQ((context.nextVariableNumber() - 1), 3);
  EXPECT_EQ(context.code().position(), 0);
  EXPECT_EQ(output, "");
}

TEST_F(DeclarationTest, PassTwoDeclaresNothing) {
  EXPECT_EQ(declare(4, "A", 2), 0);
  // In pass 1 an empty list reports missing names; here it succeeds because the pass is tested
  // before the list is read.
  EXPECT_EQ(declare(4, "", 2), 0);
  EXPECT_EQ((context.nextVariableNumber() - 1), 0);
  EXPECT_EQ(output, "");
}

TEST_F(DeclarationTest, ItemsBeforeAFailingItemStayDeclared) {
  // A is created before 1B fails the name check, and the loop returns there, so C is never
  // reached.
  EXPECT_EQ(declare(7, "A,1B,C"), 1);
  EXPECT_NE(context.variableNamed("A"), nullptr);
  EXPECT_EQ(context.variableNamed("C"), nullptr);
  EXPECT_EQ(output, "\n\nError in line number 5  \nIllegal variable name (1B)  ");
}

TEST_F(DeclarationTest, InitialValuesReachIntegerAndStringOnly) {
  // The hidden constants of literals: created directly, with their value.
  const Value five(TypeCode::Integer, 5);
  const Value text(TypeCode::String, std::string_view("HI"));
  testing::at(context, 5, 1);
  EXPECT_EQ(createVariable(context, "~I~5~", 4, 0, {0, 0, 0}, &five), 0);
  EXPECT_EQ(createVariable(context, "~S~2~", 7, 0, {0, 0, 0}, &text), 0);
  // Type code 0 is handed the value 5 as well, yet its record must read back as 0.
  EXPECT_EQ(createVariable(context, "~B~", 0, 0, {0, 0, 0}, &five), 0);
  EXPECT_EQ(context.variableNamed("~I~5~")->initialValue().number(), 5);
  EXPECT_EQ(context.variableNamed("~S~2~")->initialValue().text(), "HI");
  EXPECT_EQ(context.variableNamed("~B~")->initialValue().number(), 0);
  EXPECT_EQ(context.stringConstantHolding("HI")->number, 2);
  EXPECT_EQ(output, "");
}

TEST_F(DeclarationTest, VariableNumbersNeverPassTheLastOne) {
  // This leaves one number, 32767, the largest a signed 16-bit word can hold: LAST takes it and
  // ONEMORE is refused.
  testing::ContextAccess::setLastVariableNumber(context, 32766);
  EXPECT_EQ(declare(4, "LAST"), 0);
  EXPECT_EQ(context.variableNamed("LAST")->number, 32767);
  EXPECT_EQ(declare(4, "ONEMORE"), 1);
  EXPECT_EQ(context.variableNamed("ONEMORE"), nullptr);
  EXPECT_EQ((context.nextVariableNumber() - 1), 32767);
  EXPECT_EQ(output, "\n\nError in line number 5  \nUnable to allocate memory (VARIABLE DECLARATION).  ");
}

TEST_F(DeclarationTest, ShapesBeyondTheElementLimitAreRefused) {
  // A bound b gives b + 1 elements, so 32766 makes 32767. Two bounds multiply: 181 * 181 = 32761
  // is accepted, 182 * 181 = 32942 is refused.
  EXPECT_EQ(declare(4, "FITS(32766)"), 0);
  EXPECT_EQ(context.variableNamed("FITS")->elementCount, 32767);
  EXPECT_EQ(declare(4, "SQUARE(180,180)"), 0);  // 32761 elements
  EXPECT_EQ(output, "");
  EXPECT_EQ(declare(4, "HUGE(181,180)"), 1);  // 32942 elements
  EXPECT_EQ(output, "\n\nError in line number 5  \nUnable to allocate memory (VARIABLE DECLARATION).  ");
  EXPECT_EQ(context.variableNamed("HUGE"), nullptr);
  // The number taken by the refused record is not given again.
  EXPECT_EQ(declare(4, "NEXT"), 0);
  // FITS took 1, SQUARE 2 and the refused HUGE 3.
  EXPECT_EQ(context.variableNamed("NEXT")->number, 4);
}

}  // namespace
}  // namespace zolc
