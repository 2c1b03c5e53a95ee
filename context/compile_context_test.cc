/*
 * Tests what a compile context keeps and what it drops between passes, on destruction and without
 * a code buffer. The reset tests follow one pattern: reset to pass 1, fill the tables, dirty the
 * pass state, reset again and compare. The pass state must restart for both passes, while tables
 * and code words survive only the reset to pass 2.
 */
#include "context/compile_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/environment.h"
#include "context/code_stream.h"

namespace zolc {
namespace {

// Numbers variables from 1 in the order of the calls, as the count is raised before the record is
// made. A failed ASSERT in a helper like this ends the helper only, not the test that called it.
void addVariable(CompileContext& context, const char* name) {
  auto record = std::make_unique<VariableRecord>(name, ++context.variableCount, 4, 0, 0, 0, 0);
  ASSERT_EQ(context.variables.add(std::move(record)), 0);
}

// The label gets the current code position, which is 0 in these tests because they add it before
// any word is appended.
void addLabel(CompileContext& context, const char* name) {
  context.labels.add(name, static_cast<std::int16_t>(context.code.position()), 1, false);
}

// Everything a pass leaves behind in the members that reset restarts.
void dirtyPassState(CompileContext& context) {
  // The values set here differ from the restarted state, so a member that reset forgets shows up.
  // The words 7 and 12 land at positions 0 and 2, where the pass 2 test looks for them.
  ASSERT_TRUE(context.code.append(7));
  ASSERT_TRUE(context.code.append(12));
  ASSERT_EQ(context.blocks.blockStack.push(BlockEntry{IfBlock, 3}), 0);
  ASSERT_EQ(context.blocks.destStack.push(1), 0);
  ASSERT_EQ(context.blocks.endStack.push(1), 0);
  ASSERT_EQ(context.blocks.loopStack.push(2), 0);
  context.blocks.destCounter = 4;
  context.blocks.endCounter = 5;
  context.blocks.loopCounter = 6;
  context.blocks.autoLabelCounter = 7;
  context.blocks.conditionLabelCounter = 3;
  context.blocks.conditionDepth = 2;
}

// Uses EXPECT throughout so that one run lists every member left over. The FOR steps are not
// checked, because a restart leaves them in place.
void expectPassStateRestarted(const CompileContext& context) {
  EXPECT_TRUE(context.blocks.blockStack.empty());
  EXPECT_TRUE(context.blocks.destStack.empty());
  EXPECT_TRUE(context.blocks.endStack.empty());
  EXPECT_TRUE(context.blocks.loopStack.empty());
  EXPECT_EQ(context.blocks.destCounter, 0);
  EXPECT_EQ(context.blocks.endCounter, 0);
  EXPECT_EQ(context.blocks.loopCounter, 0);
  EXPECT_EQ(context.blocks.autoLabelCounter, 0);
  EXPECT_EQ(context.blocks.conditionLabelCounter, 0);
  EXPECT_EQ(context.code.position(), 0);
  EXPECT_EQ(context.blocks.conditionDepth, 0);
}

TEST(CompileContextTest, StartsWithAZeroedCodeBuffer) {
  Environment environment;
  CompileContext context{environment};
  ASSERT_TRUE(context.code.allocated());
  // Holds without any reset: the buffer is not zero-filled when taken, but words beyond the known
  // bytes read as zero. The last word read is at 32764.
  for (int at = 0; at < CodeBufferSize; at += 2) ASSERT_EQ(context.code.wordAt(at), 0);
  EXPECT_TRUE(context.operatorStack.empty());
}

TEST(CompileContextTest, ResetForPassOneEmptiesEverything) {
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  addVariable(context, "A");
  addLabel(context, "TOP");
  dirtyPassState(context);

  context.reset(1);
  EXPECT_TRUE(context.variables.empty());
  EXPECT_TRUE(context.labels.empty());
  EXPECT_EQ(context.variables.variableNamed("A"), nullptr);  // no stale cache slot
  EXPECT_EQ(context.labels.labelNamed("TOP"), nullptr);
  EXPECT_EQ(context.variableCount, 0);
  // Covers the words 7 and 12 as well: restarting with zero fill forgets the known bytes, so they
  // read as zero though nothing has overwritten them.
  for (int at = 0; at < CodeBufferSize; at += 2) ASSERT_EQ(context.code.wordAt(at), 0);
  expectPassStateRestarted(context);
}

TEST(CompileContextTest, ResetForPassTwoKeepsTablesAndCode) {
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  addVariable(context, "A");
  addVariable(context, "B");
  addLabel(context, "TOP");
  dirtyPassState(context);
  ASSERT_EQ(context.blocks.forIncrementStack.push(std::make_unique<std::string>("I=I+1")), 0);
  ASSERT_EQ(context.constValueStack.push(std::make_unique<std::int32_t>(5)), 0);

  // Pass 2 relies on the labels and variables pass 1 collected, so only the position, block stacks
  // and counters go back to their start.
  context.reset(2);
  EXPECT_EQ(context.variableCount, 2);
  ASSERT_NE(context.variables.variableNamed("B"), nullptr);
  // B was added second, so it still carries number 2.
  EXPECT_EQ(context.variables.variableNamed("B")->number, 2);
  EXPECT_NE(context.labels.labelNamed("TOP"), nullptr);
  EXPECT_EQ(context.code.wordAt(0), 7);  // pass 2 writes over the pass-1 code
  EXPECT_EQ(context.code.wordAt(2), 12);
  expectPassStateRestarted(context);
  // Members that reset leaves alone.
  EXPECT_EQ(*context.blocks.forIncrementStack.peek(), "I=I+1");
  EXPECT_EQ(*context.constValueStack.peek(), 5);
}

// Nothing a compile left open leaks (the sanitizer build checks).
TEST(CompileContextTest, DestructionReleasesForTextsAndWorkStacks) {
  {
    // The context holds a reference to the environment, so the environment is declared first and
    // destroyed last. The inner block ends both before the test does.
    Environment environment;
    CompileContext context{environment};
    context.reset(1);
    addVariable(context, "A");
    addLabel(context, "TOP");
    context.operatorStack = {1, 2, 3};
    ASSERT_EQ(context.blocks.forIncrementStack.push(std::make_unique<std::string>("I=I+1")), 0);
    ASSERT_EQ(context.blocks.forIncrementStack.push(std::make_unique<std::string>(2000, 'X')), 0);
    // The context's destructor pops the FOR steps itself, but not the two constant-expression
    // stacks; their contents have to go with the stacks.
    ASSERT_EQ(context.constValueStack.push(std::make_unique<std::int32_t>(1)), 0);
    ASSERT_EQ(context.constOperatorStack.push(std::make_unique<char>('+')), 0);
  }
}

TEST(CompileContextTest, ContextWithoutCodeBufferStillWorks) {
  Environment environment;
  CompileContext context{environment};
  context.code = CodeStream(0);  // as when its allocation failed
  // A restart changes only positions and flags and does not touch the buffer, so both resets work
  // without one.
  context.reset(1);
  context.reset(2);
  EXPECT_FALSE(context.code.append(1));
  EXPECT_FALSE(context.code.allocated());
}

}  // namespace
}  // namespace zolc
