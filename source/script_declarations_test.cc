/*
 * Checks that one ScriptDeclarations object numbers its variables in a single run, predeclared
 * ones first, so each declare call depends on those before it.
 */
#include "source/script_declarations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolc {
namespace {

std::vector<std::string> namesOf(const std::vector<DeclaredVariable>& variables) {
  std::vector<std::string> names;
  for (const DeclaredVariable& variable : variables) names.push_back(variable.name);
  return names;
}

TEST(ScriptDeclarations, NumbersTheDeclarationsAfterThePredeclaredVariables) {
  ScriptDeclarations declarations{Country()};
  const std::vector<DeclaredVariable>& predeclared = declarations.predeclared();
  ASSERT_EQ(predeclared.size(), 23u);
  EXPECT_EQ(predeclared.front().name, "U_EXPERT");
  EXPECT_EQ(predeclared.front().number, 1);
  // Numbers start at 1, so index 20 is number 21: 18 names in the first five lists, then U_ALIAS
  // and U_VER, come before it.
  EXPECT_EQ(predeclared[20].name, "U_ADDR");
  EXPECT_EQ(predeclared[20].bounds[0], 5);
  EXPECT_EQ(predeclared.back().number, 23);

  const std::vector<DeclaredVariable> first = declarations.declare("integer i, grid(2,3)", 1);
  EXPECT_EQ(namesOf(first), (std::vector<std::string>{"I", "GRID"}));
  EXPECT_EQ(first[0].number, 24);
  EXPECT_EQ(first[0].type, TypeCode::Integer);
  EXPECT_EQ(first[1].dimensionCount, 2);
  // Each dimension holds one element more than its bound: (2 + 1) * (3 + 1) = 12.
  EXPECT_EQ(first[1].elementCount, 12);

  // No declaration, a failed one (its messages go nowhere), then the next number.
  EXPECT_TRUE(declarations.declare("PRINT I", 2).empty());
  EXPECT_TRUE(declarations.declare("STRING I", 3).empty());  // taken
  const std::vector<DeclaredVariable> last = declarations.declare("STRING S", 4);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].number, 26);
  EXPECT_EQ(last[0].type, TypeCode::String);
}

}  // namespace
}  // namespace zolc
