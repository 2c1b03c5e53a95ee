#include "tests/support/code_walker.h"

#include <gtest/gtest.h>

namespace zolc::testing {
namespace {

TEST(CodeWalker, SplitsStatementsAndCollectsTargets) {
  // IF (A) THEN / PRINT 1 / ELSE / INPUT "?", X(1) / ENDIF / GOSUB to 0, then END.
  const std::vector<std::int16_t> words = {
      11, 24, 0, -16, 0, 16, 7, 30,   // 0: block IF, its jump at 12
      9, 1, 28, 0, 0,                 // 16: PRINT 1
      7, 48,                          // 26: jump of ELSE
      15, 29, 0, 0, 27, 1, 28, 0, 0,  // 30: INPUT with a subscripted result variable
      41, 0,                          // 48: GOSUB
      1};                             // 52: END
  const CodeWalk walk = walkCode(words);
  ASSERT_FALSE(walk.error) << *walk.error;
  EXPECT_EQ(walk.opcodeList(), "11 7 9 7 15 41 1");
  EXPECT_TRUE(walk.isStatementStart(12));
  EXPECT_TRUE(walk.isStatementStart(30));
  EXPECT_FALSE(walk.isStatementStart(32));
  ASSERT_EQ(walk.jumps.size(), 4u);
  EXPECT_EQ(walk.jumps[0].target, 16);
  EXPECT_EQ(walk.jumps[1].target, 30);
  EXPECT_EQ(walk.jumps[2].position, 26u);
  EXPECT_EQ(walk.jumps[2].target, 48);
  EXPECT_EQ(walk.jumps[3].opcode, 41);
}

TEST(CodeWalker, RejectsWordsThatDoNotDecode) {
  EXPECT_TRUE(walkCode({11, 24, 0}).error);          // ends inside the condition
  EXPECT_TRUE(walkCode({-5, 1}).error);              // no statement has a negative opcode
  EXPECT_TRUE(walkCode({8, 0, 0, 24, 0, 0}).error);  // variable number 0
}

}  // namespace
}  // namespace zolc::testing
