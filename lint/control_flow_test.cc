// The control flow's own walk of the code against the program reader: the
// same statements at the same positions, and the edges that their opcodes
// and targets give, on generated programs of the whole language.
#include "lint/control_flow.h"

#include <gtest/gtest.h>

#include <string>

#include "context/statement_opcodes.h"
#include "driver/buffer_compile.h"
#include "program/program_reader.h"
#include "tests/support/feature_program.h"
#include "tests/support/random_program.h"

namespace zolc::lint {
namespace {

// Whether the source compiled (and so was compared).
bool expectSameStatementsAsTheReader(const std::string& source) {
  const BufferCompileResult compiled = compileBuffer("FLOW.ZOS", source);
  if (!compiled.program) return false;
  const program::ProgramImage image = program::readProgram(*compiled.program);
  EXPECT_TRUE(image.complete());
  const ControlFlow flow(image.code);
  EXPECT_EQ(flow.size(), image.statements.size());
  if (flow.size() != image.statements.size()) return true;
  for (std::uint32_t node = 0; node < flow.size(); ++node) {
    const program::Statement& statement = image.statements[node];
    EXPECT_EQ(flow.position(node), statement.firstWord * 2);
    EXPECT_EQ(flow.opcode(node), statement.opcode);
    std::optional<std::int16_t> target;
    for (const program::Argument& argument : statement.arguments) {
      if (argument.kind == program::ArgumentKind::Target) target = argument.target;
    }
    bool jumps = false;
    bool falls = false;
    for (const FlowEdge& edge : flow.successors(node)) {
      if (edge.kind == EdgeKind::FallThrough || edge.kind == EdgeKind::AfterCall) {
        falls = true;
        EXPECT_EQ(edge.to, node + 1);
      } else {
        jumps = true;
        EXPECT_TRUE(target);
        if (!target) continue;
        EXPECT_EQ(flow.position(edge.to), static_cast<std::uint32_t>(*target));
      }
    }
    EXPECT_EQ(jumps, target.has_value() && image.isStatementStart(*target)) << node;
    EXPECT_EQ(falls, node + 1 < flow.size() && statement.opcode != JumpOpcode && !endsControl(statement.opcode)) << node;
  }
  return true;
}

TEST(ControlFlow, WalksTheCodeAsTheProgramReaderDecodesIt) {
  int compared = 0;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    compared += expectSameStatementsAsTheReader(testing::randomProgram(seed));
    compared += expectSameStatementsAsTheReader(testing::featureProgram(seed, true).source);
  }
  EXPECT_GT(compared, 30);
}

TEST(ControlFlow, CodeThatDoesNotDecodeGivesNoGraph) {
  const std::int16_t unknownOpcode[] = {9999, 1};
  EXPECT_EQ(ControlFlow(unknownOpcode).size(), 0u);
  const std::int16_t cutExpression[] = {9, 1, 5, 0};  // PRINT, one argument: variable 5 without its end word
  EXPECT_EQ(ControlFlow(cutExpression).size(), 0u);
  const std::int16_t negativeSubscripts[] = {8, 3, -1, 0};
  EXPECT_EQ(ControlFlow(negativeSubscripts).size(), 0u);
  const std::int16_t jumpAndEnd[] = {7, 4, 1, 1, 1};  // GOTO into the middle of nothing: END END END
  const ControlFlow flow(jumpAndEnd);
  ASSERT_EQ(flow.size(), 4u);
  ASSERT_EQ(flow.successors(0).size(), 1u);
  EXPECT_EQ(flow.successors(0)[0].to, 1u);
  EXPECT_TRUE(flow.successors(1).empty());
}

}  // namespace
}  // namespace zolc::lint
