// Dominators of compiled code against their definition: d dominates n when
// the start cannot reach n once d is taken out of the graph. The definition
// is checked directly on generated programs of the whole language.
#include "lint/dominators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/buffer_compile.h"
#include "tests/support/random_program.h"

namespace zolc::lint {
namespace {

// The nodes the start reaches with one node removed (None: none removed).
std::vector<bool> reachedWithout(const ControlFlow& flow, std::uint32_t removed) {
  std::vector<bool> reached(flow.size(), false);
  if (flow.size() == 0 || removed == 0) return reached;
  std::vector<std::uint32_t> pending{0};
  reached[0] = true;
  while (!pending.empty()) {
    const std::uint32_t node = pending.back();
    pending.pop_back();
    for (const FlowEdge& edge : flow.successors(node)) {
      if (edge.to == removed || reached[edge.to]) continue;
      reached[edge.to] = true;
      pending.push_back(edge.to);
    }
  }
  return reached;
}

// Whether the source compiled (and so was checked).
bool expectDominatorsByDefinition(const std::string& source) {
  const BufferCompileResult compiled = compileBuffer("DOM.ZOS", source);
  if (!compiled.program) return false;
  const program::ProgramImage image = program::readProgramCode(*compiled.program);
  const ControlFlow flow(image.code);
  const Dominators dominators(flow);
  const std::vector<bool> reached = reachedWithout(flow, 0xFFFFFFFFu);
  for (std::uint32_t d = 0; d < flow.size(); ++d) {
    const std::vector<bool> without = reachedWithout(flow, d);
    for (std::uint32_t n = 0; n < flow.size(); ++n) {
      const bool expected = reached[d] && reached[n] && n != d && !without[n];
      EXPECT_EQ(dominators.strictlyDominates(d, n), expected) << "d " << d << " n " << n << "\n" << source;
      if (dominators.strictlyDominates(d, n) != expected) return true;
    }
  }
  return true;
}

TEST(Dominators, OfBranchesLoopsAndRoutines) {
  EXPECT_TRUE(expectDominatorsByDefinition(
      "IF (U_SEC > 1) THEN\nPRINTLN 1\nELSE\nPRINTLN 2\nENDIF\nPRINTLN 3\n"
      "WHILE (U_SEC > 2) DO\nIF (U_SEC > 3) GOTO OUT\nENDWHILE\n:OUT\nGOSUB R\nEND\n:R\nPRINTLN 4\nRETURN\n"
      "PRINTLN 5\n"));
}

TEST(Dominators, OfGeneratedProgramsMatchTheirDefinition) {
  int checked = 0;
  for (std::uint32_t seed = 1; seed <= 25; ++seed) checked += expectDominatorsByDefinition(testing::randomProgram(seed));
  EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace zolc::lint
