#include "context/compile_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "statements/code_stream.h"

namespace zolc {
namespace {

// A saved work stack that tells when it is destroyed (through the base's
// virtual destructor).
class WatchedStack : public ValueStack<std::int16_t> {
 public:
  explicit WatchedStack(int* destroyed) : destroyed_(destroyed) {}
  ~WatchedStack() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

void addVariable(CompileContext& context, const char* name) {
  auto record = std::make_unique<VariableRecord>(name, ++context.variableCount, 4, 0, 0, 0, 0);
  ASSERT_EQ(context.variables.add(std::move(record)), 0);
}

void addLabel(CompileContext& context, const char* name) {
  context.labels.add(name, static_cast<std::int16_t>(context.codeSize), 1, false);
}

// Everything a pass leaves behind in the members that reset restarts.
void dirtyPassState(CompileContext& context) {
  ASSERT_EQ(appendCodeWord(context, 7), 0);
  ASSERT_EQ(appendCodeWord(context, 12), 0);
  ASSERT_EQ(context.blockStack.push(BlockEntry{IfBlock, 3}), 0);
  ASSERT_EQ(context.destStack.push(1), 0);
  ASSERT_EQ(context.endStack.push(1), 0);
  ASSERT_EQ(context.loopStack.push(2), 0);
  context.destCounter = 4;
  context.endCounter = 5;
  context.loopCounter = 6;
  context.autoLabelCounter = 7;
  context.autoLabelPending = true;
  context.pendingRemainder = "PRINT A";
  context.conditionDepth = 2;
}

void expectPassStateRestarted(const CompileContext& context) {
  EXPECT_TRUE(context.blockStack.empty());
  EXPECT_TRUE(context.destStack.empty());
  EXPECT_TRUE(context.endStack.empty());
  EXPECT_TRUE(context.loopStack.empty());
  EXPECT_EQ(context.destCounter, 0);
  EXPECT_EQ(context.endCounter, 0);
  EXPECT_EQ(context.loopCounter, 0);
  EXPECT_EQ(context.autoLabelCounter, 0);
  EXPECT_FALSE(context.autoLabelPending);
  EXPECT_EQ(context.codeWritePointer, 0u);
  EXPECT_EQ(context.codeSize, 0);
  EXPECT_FALSE(context.pendingRemainder.has_value());
  EXPECT_EQ(context.conditionDepth, 0);
}

TEST(CompileContextTest, StartsWithAZeroedCodeBuffer) {
  CompileContext context;
  ASSERT_EQ(context.codeBuffer.size(), static_cast<std::size_t>(CodeBufferSize));
  EXPECT_TRUE(std::all_of(context.codeBuffer.begin(), context.codeBuffer.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(context.conversionStack, nullptr);
  EXPECT_EQ(context.fileVariableCount, 0);
  EXPECT_EQ(context.variables.ownership, OwnAlways);
}

TEST(CompileContextTest, ResetForPassOneEmptiesEverything) {
  CompileContext context;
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
  EXPECT_TRUE(std::all_of(context.codeBuffer.begin(), context.codeBuffer.end(), [](std::uint8_t b) { return b == 0; }));
  expectPassStateRestarted(context);
}

TEST(CompileContextTest, ResetForPassTwoKeepsTablesAndCode) {
  CompileContext context;
  context.reset(1);
  addVariable(context, "A");
  addVariable(context, "B");
  addLabel(context, "TOP");
  dirtyPassState(context);
  auto saved = std::make_unique<ValueStack<std::int16_t>>();
  ASSERT_EQ(context.savedConversionStacks.push(std::move(saved)), 0);
  ASSERT_EQ(context.forIncrementStack.push(std::make_unique<std::string>("I=I+1")), 0);
  ASSERT_EQ(context.constValueStack.push(std::make_unique<std::int32_t>(5)), 0);
  context.fileVariableCount = 9;

  context.reset(2);
  EXPECT_EQ(context.variableCount, 2);
  ASSERT_NE(context.variables.variableNamed("B"), nullptr);
  EXPECT_EQ(context.variables.variableNamed("B")->number, 2);
  EXPECT_NE(context.labels.labelNamed("TOP"), nullptr);
  EXPECT_EQ(codeWordAt(context, 0), 7);  // pass 2 writes over the pass-1 code
  EXPECT_EQ(codeWordAt(context, 2), 12);
  expectPassStateRestarted(context);
  // Members that reset leaves alone.
  EXPECT_FALSE(context.savedConversionStacks.empty());
  EXPECT_EQ(*context.forIncrementStack.peek(), "I=I+1");
  EXPECT_EQ(*context.constValueStack.peek(), 5);
  EXPECT_EQ(context.fileVariableCount, 9);
}

TEST(CompileContextTest, DestructionReleasesSuspendedStacksAndForTexts) {
  int destroyed = 0;
  {
    CompileContext context;
    context.reset(1);
    addVariable(context, "A");
    addLabel(context, "TOP");
    for (int n = 0; n < 3; ++n) {
      auto stack = std::make_unique<WatchedStack>(&destroyed);
      ASSERT_EQ(stack->push(static_cast<std::int16_t>(n)), 0);
      ASSERT_EQ(context.savedConversionStacks.push(std::move(stack)), 0);
    }
    ASSERT_EQ(context.savedConversionStacks.push(nullptr), 0);  // the outermost conversion saved none
    context.conversionStack = std::make_unique<WatchedStack>(&destroyed);
    ASSERT_EQ(context.forIncrementStack.push(std::make_unique<std::string>("I=I+1")), 0);
    ASSERT_EQ(context.forIncrementStack.push(std::make_unique<std::string>(2000, 'X')), 0);
    ASSERT_EQ(context.constValueStack.push(std::make_unique<std::int32_t>(1)), 0);
    ASSERT_EQ(context.constOperatorStack.push(std::make_unique<char>('+')), 0);
  }
  EXPECT_EQ(destroyed, 4);
}

TEST(CompileContextTest, ContextWithoutCodeBufferStillWorks) {
  CompileContext context;
  context.codeBuffer.clear();  // as when its allocation failed
  context.reset(1);
  context.reset(2);
  EXPECT_EQ(appendCodeWord(context, 1), 1);
  EXPECT_TRUE(context.codeBuffer.empty());
}

}  // namespace
}  // namespace zolc
