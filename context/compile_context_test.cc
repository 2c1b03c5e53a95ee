/*
 * Checks what a compile context keeps and drops between passes, and how blocks, labels and jumps
 * get their numbers and positions. The reset tests fill a context through dirtyPassState, reset
 * it, and let expectPassStateRestarted look for leftovers. Further tests follow labels and jump
 * targets into pass 2, exercise BlockState alone, and run a context that has no code buffer.
 */
#include "context/compile_context.h"

#include <gtest/gtest.h>

#include <string>

#include "base/environment.h"
#include "context/code_stream.h"
#include "context/name_hash.h"

namespace zolc {
namespace {

void declareInteger(CompileContext& context, const char* name) {
  std::string text(name);
  // Hashed first, because declareVariable moves the name on into the variable table.
  const std::uint64_t hash = hashText(text);
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(context.declareVariable(std::move(text), hash, 4, 0, {0, 0, 0}, nullptr), 0);
}

// Everything a pass leaves behind in what reset restarts.
void dirtyPassState(CompileContext& context) {
  ASSERT_TRUE(context.code().append(7));
  ASSERT_TRUE(context.code().append(12));
  BlockState& blocks = context.blocks();
  blocks.open(IfBlock, 3);
  blocks.openBranch();
  blocks.openIf();
  blocks.openLoop();
  blocks.nextAutoLabel();
  blocks.enterCondition();
  blocks.conditionLabel();
  // Left at depth 2 on purpose. If restart kept the depth, the next condition would be at depth 3
  // and conditionLabel would give 0 instead of 1.
  blocks.enterCondition();
}

// A restarted pass: nothing open, and every family numbers from 1 again.
void expectPassStateRestarted(CompileContext& context) {
  EXPECT_EQ(context.code().position(), 0);
  BlockState& blocks = context.blocks();
  EXPECT_FALSE(blocks.anyOpen());
  EXPECT_FALSE(blocks.branchOpen());
  EXPECT_FALSE(blocks.ifOpen());
  // Loops have no query for being open, so an empty stack shows only as the 0 given here. It has
  // to be asked before openLoop below pushes a number.
  EXPECT_EQ(blocks.closeLoop(), 0);
  // dirtyPassState already took number 1 of each family, so a counter that was not restarted would
  // give 2 here.
  EXPECT_EQ(blocks.openBranch(), 1);
  EXPECT_EQ(blocks.openIf(), 1);
  EXPECT_EQ(blocks.openLoop(), 1);
  EXPECT_EQ(blocks.nextAutoLabel(), 1);
  blocks.enterCondition();  // outermost again
  EXPECT_EQ(blocks.conditionLabel(), 1);
}

TEST(CompileContextTest, StartsWithAZeroedCodeBuffer) {
  Environment environment;
  CompileContext context{environment};
  ASSERT_TRUE(context.code().allocated());
  // The last word read is at 32764, made of bytes 32764 and 32765. Nothing is known yet, so wordAt
  // answers zero without relying on the buffer's contents.
  for (int at = 0; at < CodeBufferSize; at += 2) ASSERT_EQ(context.code().wordAt(at), 0);
  EXPECT_TRUE(context.operatorRows().empty());
}

TEST(CompileContextTest, ResetForPassOneEmptiesEverything) {
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  declareInteger(context, "A");
  ASSERT_TRUE(context.defineLabel(HashedName("TOP"), false));
  // Once the label is gone, a jump that survived the reset would be listed as missing, which the
  // empty list below rules out.
  context.recordJump(HashedName("TOP"), WhenMissing::StatementFails);
  dirtyPassState(context);

  context.reset(1);
  EXPECT_TRUE(context.variables().empty());
  EXPECT_EQ(context.variableNamed("A"), nullptr);  // no stale cache slot
  EXPECT_EQ(context.labelNamed(HashedName("TOP")), nullptr);
  EXPECT_TRUE(context.missingJumpTargets().empty());
  EXPECT_EQ(context.nextVariableNumber(), 1);
  // The words 7 and 12 appended before must read as zero again: the restart drops known_ to 0
  // instead of clearing the buffer.
  for (int at = 0; at < CodeBufferSize; at += 2) ASSERT_EQ(context.code().wordAt(at), 0);
  expectPassStateRestarted(context);
}

TEST(CompileContextTest, ResetForPassTwoKeepsTablesAndCode) {
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  declareInteger(context, "A");
  declareInteger(context, "B");
  ASSERT_TRUE(context.defineLabel(HashedName("TOP"), false));
  dirtyPassState(context);
  // Kept out of dirtyPassState because restart leaves the steps alone, so expectPassStateRestarted
  // could not expect them gone.
  context.blocks().keepStep("I=I+1");

  context.reset(2);
  EXPECT_EQ(context.pass(), 2);
  // A and B took numbers 1 and 2, and pass 2 does not set the count back.
  EXPECT_EQ(context.nextVariableNumber(), 3);
  ASSERT_NE(context.variableNamed("B"), nullptr);
  EXPECT_EQ(context.variableNamed("B")->number, 2);
  EXPECT_NE(context.labelNamed(HashedName("TOP")), nullptr);
  // The position is 0 again, but restart saved the 4 bytes written in pass 1 as known, so both
  // words can still be read.
  EXPECT_EQ(context.code().wordAt(0), 7);  // pass 2 writes over the pass-1 code
  EXPECT_EQ(context.code().wordAt(2), 12);
  expectPassStateRestarted(context);
  // The FOR steps stay.
  EXPECT_EQ(context.blocks().takeStep(), "I=I+1");
}

TEST(CompileContextTest, LabelsAreDefinedAtTheCodePositionAndLine) {
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  context.moveToLine(4);
  ASSERT_TRUE(context.code().append(1));
  ASSERT_TRUE(context.defineLabel(HashedName("HERE"), false));
  EXPECT_FALSE(context.defineLabel(HashedName("HERE"), false));  // taken: the first one stands
  const LabelEntry* label = context.labelNamed(HashedName("HERE"));
  ASSERT_NE(label, nullptr);
  // One word of 2 bytes was appended before the label. The refused second definition changes
  // neither position nor line.
  EXPECT_EQ(label->codePosition, 2);
  EXPECT_EQ(label->line, 4);
}

// A jump records the word appended next, at the current line; pass 2 writes
// the label's position there or finds the label missing.
TEST(CompileContextTest, JumpsRecordTheirTargetsForPassTwo) {
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  context.moveToLine(2);
  ASSERT_TRUE(context.code().append(7));
  // The word 7 fills bytes 0 and 1, so this target is at position 2. The second jump's target is
  // at 6, and LATER is defined at 8, after four words.
  context.recordJump(HashedName("LATER"), WhenMissing::StatementFails);
  ASSERT_TRUE(context.code().append(0));
  context.moveToLine(3);
  ASSERT_TRUE(context.code().append(7));
  context.recordJump(HashedName("~END~1~"), WhenMissing::BlocksChange);
  ASSERT_TRUE(context.code().append(0));
  context.moveToLine(5);
  ASSERT_TRUE(context.defineLabel(HashedName("LATER"), false));

  EXPECT_TRUE(context.allJumpsRecorded());
  // A single missing label is enough for false, even though LATER is found.
  EXPECT_FALSE(context.allJumpTargetsFound());
  const std::vector<MissingTarget> missing = context.missingJumpTargets();
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].line, 3);
  EXPECT_EQ(missing[0].name, "~END~1~");
  EXPECT_EQ(missing[0].whenMissing, WhenMissing::BlocksChange);

  context.reset(2);
  // Pass 1 left exactly 8 known bytes, so the move keeps all four words and zero-fills nothing.
  ASSERT_TRUE(context.code().keepWrittenUpTo(8));
  context.writeJumpTargets();
  EXPECT_EQ(context.code().wordAt(2), 8);
  EXPECT_EQ(context.code().wordAt(6), 0);  // missing: left as pass 1 wrote it
}

TEST(BlockStateTest, BlocksNestAndNumberTheirLabels) {
  BlockState blocks;
  blocks.restart();
  EXPECT_EQ(blocks.closeInnermost().kind, 0);  // none open
  blocks.open(WhileBlock, 4);
  blocks.open(IfBlock, 7);
  blocks.relabelInnermost(ForBlock);
  const BlockEntry inner = blocks.closeInnermost();
  EXPECT_EQ(inner.kind, ForBlock);
  EXPECT_EQ(inner.line, 7);
  EXPECT_EQ(blocks.closeInnermost().line, 4);
  EXPECT_FALSE(blocks.anyOpen());

  EXPECT_EQ(blocks.openBranch(), 1);
  EXPECT_EQ(blocks.openBranch(), 2);
  // Gives the latest number handed out, not the innermost open one, so closing a branch does not
  // lower it.
  EXPECT_EQ(blocks.lastBranch(), 2);
  EXPECT_EQ(blocks.closeBranch(), 2);
  EXPECT_EQ(blocks.closeBranch(), 1);
  // Two branches were opened, so the third close finds none and gives 0.
  EXPECT_EQ(blocks.closeBranch(), 0);
  EXPECT_EQ(blocks.openIf(), 1);
  EXPECT_EQ(blocks.innermostIf(), 1);
  EXPECT_EQ(blocks.closeIf(), 1);
  EXPECT_EQ(blocks.innermostIf(), 0);
  EXPECT_EQ(blocks.openLoop(), 1);
  EXPECT_EQ(blocks.lastLoop(), 1);

  // Conditions nested on one line share the outermost one's label.
  blocks.enterCondition();
  EXPECT_EQ(blocks.conditionLabel(), 1);
  blocks.enterCondition();
  // At depth 2 the counter stands still, so the nested condition gets 1 as well.
  EXPECT_EQ(blocks.conditionLabel(), 1);
  blocks.leaveCondition();
  blocks.leaveCondition();
  blocks.enterCondition();
  // Both conditions were left, so this one is outermost again at depth 1 and takes the next
  // number.
  EXPECT_EQ(blocks.conditionLabel(), 2);

  blocks.keepStep("A");
  blocks.keepStep("B");
  // Steps come off in reverse order, so an inner NEXT gets the step of its own FOR.
  EXPECT_EQ(blocks.takeStep(), "B");
  EXPECT_EQ(blocks.takeStep(), "A");
  EXPECT_EQ(blocks.takeStep(), std::nullopt);
}

TEST(CompileContextTest, ContextWithoutCodeBufferStillWorks) {
  Environment environment;
  CompileContext context{environment, 0};  // as when its allocation failed
  context.reset(1);
  context.reset(2);
  // With no capacity the last word position is -2, so even position 0 is refused before the null
  // buffer is touched.
  EXPECT_FALSE(context.code().append(1));
  EXPECT_FALSE(context.code().allocated());
}

}  // namespace
}  // namespace zolc
