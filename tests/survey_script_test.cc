// A realistic straight-line script (declarations, assignments, PRINT and
// INPUT statements, GOTO and GOSUB) compiled end to end; every jump must lead
// to the first word of the statement that follows its label.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "statements/statement_table.h"
#include "tests/support/code_walker.h"
#include "tests/support/compile_harness.h"

namespace zolc {
namespace {

std::string readScript(const std::string& name) {
  std::ifstream in(std::string(ZOLC_SOURCE_DIR) + "/tests/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string upperWithoutBlanks(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// What the source says, line by line: the statements in order (as the
// opcode each begins with), where each label stands among them, and the jumps.
struct ScriptOutline {
  std::vector<std::int16_t> opcodes;
  std::map<std::string, std::size_t> labelStatement;  // label -> index of the next statement
  struct Jump {
    std::int16_t opcode;
    std::string label;
  };
  std::vector<Jump> jumps;
};

// Good enough for scripts without IF, WHILE and FOR whose string literals hold
// no comment characters: one statement per line.
ScriptOutline outline(const std::string& source) {
  ScriptOutline result;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '\'' || line[first] == ';') continue;
    std::string text = line.substr(first);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    if (text[0] == ':') {
      result.labelStatement[upperWithoutBlanks(text.substr(1))] = result.opcodes.size();
      continue;
    }
    std::string upper = text + " ";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const StatementEntry* entry = findStatement(upper);
    if (entry != nullptr && entry->routine == StatementRoutine::Declaration) continue;
    const std::int16_t opcode = entry != nullptr ? entry->opcode : implicitAssignmentEntry.opcode;
    result.opcodes.push_back(opcode);
    if (entry != nullptr && entry->routine == StatementRoutine::JumpToLabel) {
      result.jumps.push_back({opcode, upperWithoutBlanks(upper.substr(entry->keyword.size()))});
    }
  }
  return result;
}

TEST(SurveyScriptTest, CompilesAndEveryJumpReachesItsLabel) {
  const std::string source = readScript("new_user_survey.zos");
  ASSERT_GT(source.size(), 5000u);
  const testing::CompileOutcome outcome = testing::compileText(source, "SURVEY.ZOS");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_NE(outcome.console.find("Source compilation complete..."), std::string::npos);

  const std::vector<std::int16_t> words = outcome.codeWords();
  const testing::CodeWalk walk = testing::walkCode(words);
  ASSERT_FALSE(walk.error.has_value()) << *walk.error;

  const ScriptOutline script = outline(source);
  ASSERT_GT(script.jumps.size(), 30u);
  ASSERT_GT(script.labelStatement.size(), 10u);

  // The source's statements, then the END word of the pass loop.
  std::vector<std::int16_t> expectedOpcodes = script.opcodes;
  expectedOpcodes.push_back(1);
  std::vector<std::int16_t> walkedOpcodes;
  for (const testing::WalkedStatement& s : walk.statements) walkedOpcodes.push_back(s.opcode);
  ASSERT_EQ(walkedOpcodes, expectedOpcodes);

  ASSERT_EQ(walk.jumps.size(), script.jumps.size());
  for (std::size_t j = 0; j < script.jumps.size(); ++j) {
    SCOPED_TRACE(script.jumps[j].label);
    const auto label = script.labelStatement.find(script.jumps[j].label);
    ASSERT_NE(label, script.labelStatement.end());
    EXPECT_EQ(walk.jumps[j].opcode, script.jumps[j].opcode);
    EXPECT_TRUE(walk.isStatementStart(static_cast<std::size_t>(walk.jumps[j].target)));
    EXPECT_EQ(static_cast<std::size_t>(walk.jumps[j].target),
              walk.statements[label->second].position);
  }
}

}  // namespace
}  // namespace zolc
