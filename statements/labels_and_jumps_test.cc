/*
 * Checks label definitions and jumps at two levels. The table tests compile a whole source text
 * and compare either the finished code words or the console messages, while the fixture compiles
 * single lines in a pass the test chooses, so that placeholders and recorded positions can be seen
 * separately. Both rest on the same sequence: pass 1 records the labels and writes 0 as a jump's
 * target, and pass 2 looks up the recorded position. A position counts two for each code word, so
 * a label after seven words is at 14.
 */
#include "statements/labels_and_jumps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/compile_context.h"
#include "statements/statement_dispatch.h"
#include "tests/support/code_words.h"
#include "tests/support/compile_harness.h"
#include "tests/support/compile_position.h"

namespace zolc {
namespace {

using testing::compileText;
using Words = std::vector<std::int16_t>;

// The search resumes one character after the start of a match, so overlapping matches count too.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct JumpCase {
  const char* name;
  const char* source;
  Words code;
};

TEST(LabelsAndJumpsTest, JumpsCarryTheLabelPosition) {
  // In the first case GOTO takes 2 words and PRINT 5, which puts DONE at 7 * 2 = 14; the backward
  // GOSUB carries the same 14. The closing 1 in each list is the END word. Declarations, comments
  // and blank lines write no code, which is why A, B and C can share position 10.
  const std::vector<JumpCase> cases = {
      // PRINT 1 takes 5 words: 9, the count 1, then 24 0 0 (~I~1~ is variable 24).
      {"forward GOTO and GOSUB", "GOTO DONE\nPRINT 1\n:DONE\nGOSUB DONE\n",
       {7, 14, 9, 1, 24, 0, 0, 41, 14, 1}},
      {"GO TO and GO SUB", "PRINT 1\n:BACK\nGO TO BACK\nGO SUB BACK\n",
       {9, 1, 24, 0, 0, 7, 10, 41, 10, 1}},
      {"backward jump to the first word", ":TOP\nGOSUB TOP\nRETURN\n", {41, 0, 42, 1}},
      {"blanks inside label names", "PRINT 1\n:MY LOOP\nGOTO MY LOOP\n", {9, 1, 24, 0, 0, 7, 10, 1}},
      {"case and leading blanks", "PRINT 1\n   :start\ngoto Start\n", {9, 1, 24, 0, 0, 7, 10, 1}},
      {"labels with no statement between share a position",
       "PRINT 1\n:A\n:B\n; a comment\nINTEGER X\n\n:C\nGOTO A\nGOTO B\nGOTO C\n",
       {9, 1, 24, 0, 0, 7, 10, 7, 10, 7, 10, 1}},
      {"a label on the last line stands at the END word", "GOTO LAST\n:LAST\n", {7, 4, 1}},
      {"a label and a variable share a name", ":COUNT\nINTEGER COUNT\nCOUNT = 1\nGOTO COUNT\n",
       {8, 24, 0, 25, 0, 0, 7, 0, 1}},
      {"only 32 characters of a label name count",
       ":ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\nGOTO ABCDEFGHIJKLMNOPQRSTUVWXYZ012345XYZ\n",
       {7, 0, 1}},
      // Jumping to the first of eight labels after the later ones filled the
      // lookup cache still finds it.
      {"more labels than the lookup cache holds",
       ":L1\nBEEP\n:L2\nBEEP\n:L3\nBEEP\n:L4\nBEEP\n:L5\nBEEP\n:L6\nBEEP\n:L7\nBEEP\n:L8\n"
       "GOTO L8\nGOTO L7\nGOTO L6\nGOTO L5\nGOTO L4\nGOTO L3\nGOTO L2\nGOTO L1\n",
       {60, 60, 60, 60, 60, 60, 60, 7, 14, 7, 12, 7, 10, 7, 8, 7, 6, 7, 4, 7, 2, 7, 0, 1}},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::CompileOutcome outcome = compileText(c.source);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
    EXPECT_EQ(outcome.codeWords(), c.code);
  }
}

struct LabelFailureCase {
  const char* name;
  const char* source;
  std::vector<std::string> messages;  // each exactly once, in this order
};

TEST(LabelsAndJumpsTest, ReportsBadLabelsAndJumps) {
  // A colon without a name is a missing label, but GOTO without one is an illegal label with empty
  // parentheses: the jump reports a failed name check directly, without first testing for an empty
  // name.
  const std::vector<LabelFailureCase> cases = {
      {"starts with a digit", ":1START\n", {"Error in line number 1  \nIllegal label (1START)  "}},
      {"invalid character", ":A-B\n", {"Error in line number 1  \nIllegal label (A-B)  "}},
      {"predefined constant", ":TRUE\n", {"Error in line number 1  \nIllegal label (TRUE)  "}},
      {"generated-looking name", ":~LABEL~1~\n",
       {"Error in line number 1  \nIllegal label (~LABEL~1~)  "}},
      {"lone colon", "PRINT 1\n:\n", {"Error in line number 2  \nMissing label  "}},
      {"colon and blanks", ":   \n", {"Error in line number 1  \nMissing label  "}},
      {"defined twice", ":START\nPRINT 1\n:START\n",
       {"Error in line number 3  \nLabel already used (START)  "}},
      {"the same in its first 32 characters",
       ":ABCDEFGHIJKLMNOPQRSTUVWXYZ012345A\n:ABCDEFGHIJKLMNOPQRSTUVWXYZ012345B\n",
       {"Error in line number 2  \nLabel already used (ABCDEFGHIJKLMNOPQRSTUVWXYZ012345)  "}},
      {"GOTO without a name", "GOTO\n", {"Error in line number 1  \nIllegal label ()  "}},
      {"GOSUB to an invalid name", "GOSUB A-B\n", {"Error in line number 1  \nIllegal label (A-B)  "}},
      {"GOTO a constant", "GOTO TRUE\n", {"Error in line number 1  \nIllegal label (TRUE)  "}},
      // Missing labels are a pass-2 matter: once per use, none in pass 1.
      {"missing label, once per use", "GOTO NOWHERE\nPRINT 1\nGOSUB NOWHERE\n",
       {"Error in line number 1  \nLabel not found (NOWHERE)  ",
        "Error in line number 3  \nLabel not found (NOWHERE)  "}},
  };
  for (const LabelFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::CompileOutcome outcome = compileText(c.source);
    EXPECT_EQ(outcome.exitCode, 4) << outcome.console;
    EXPECT_FALSE(outcome.program.has_value());
    // Each search starts behind the message found before it, which checks the order. After a miss
    // the start stays put, so the remaining messages are still looked for.
    std::size_t from = 0;
    for (const std::string& message : c.messages) {
      EXPECT_EQ(occurrences(outcome.console, message), 1u) << message << "\n" << outcome.console;
      const std::size_t at = outcome.console.find(message, from);
      EXPECT_NE(at, std::string::npos) << "out of order: " << message;
      if (at != std::string::npos) from = at + message.size();
    }
    // Counting the common heading catches additional errors that the table does not list.
    EXPECT_EQ(occurrences(outcome.console, "Error in line number"), c.messages.size())
        << outcome.console;
  }
}

// The two passes seen one at a time.
class JumpPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.console.captureInto(&output);
    context.reset(1);
  }

  int compile(std::string text, int line, int pass) {
    return compileLine(testing::at(context, line, pass), text).failed ? 1 : 0;
  }

  Words words() const { return testing::codeWordsOf(context); }

  Environment environment;

  // Constructed from environment, so it has to be declared after it.
  CompileContext context{environment};
  std::string output;
};

TEST_F(JumpPassTest, ForwardJumpIsAPlaceholderInPassOne) {
  EXPECT_EQ(compile("GOTO DONE", 1, 1), 0);
  EXPECT_EQ(compile("GOSUB ELSEWHERE", 2, 1), 0);
  EXPECT_EQ(compile(":DONE", 3, 1), 0);
  // Neither target is looked up in pass 1, so even the undefined ELSEWHERE compiles, with 0
  // holding the place of its position.
  EXPECT_EQ(words(), (Words{7, 0, 41, 0}));
  EXPECT_EQ(output, "");

  // The labels recorded in pass 1 must survive this reset, since the next GOTO finds DONE at 8,
  // behind two jumps of two words each.
  context.reset(2);
  EXPECT_EQ(compile("GOTO DONE", 1, 2), 0);
  EXPECT_EQ(compile("GOSUB ELSEWHERE", 2, 2), 1);
  EXPECT_EQ(compile(":DONE", 3, 2), 0);
  // The failed GOSUB has already appended its 41 when the lookup fails, but no target follows.
  // With the two words of GOTO that makes three words, position 6.
  EXPECT_EQ(context.code().position(), 6);
  EXPECT_EQ(words()[0], 7);
  EXPECT_EQ(words()[1], 8);
  EXPECT_EQ(output, "\n\nError in line number 2  \nLabel not found (ELSEWHERE)  ");
}

TEST_F(JumpPassTest, TheFirstDefinitionStands) {
  EXPECT_EQ(compile(":START", 1, 1), 0);
  EXPECT_EQ(compile("BEEP", 2, 1), 0);
  EXPECT_EQ(compile(":START", 3, 1), 1);
  const LabelEntry* entry = context.labelNamed("START");
  ASSERT_NE(entry, nullptr);
  // BEEP takes one word, so the second START stood at position 2; a 0 here shows that the refused
  // definition did not overwrite the first.
  EXPECT_EQ(entry->codePosition, 0);
}

TEST_F(JumpPassTest, GeneratedNamesSkipTheNameChecks) {
  std::string name = "~LABEL~1~";
  EXPECT_EQ(defineLabel(testing::at(context, 4, 1), name, /*generated=*/true), 0);
  // Pass 1 answers 0 without searching, so this result would be the same for an undefined name.
  EXPECT_EQ(findLabel(testing::at(context, 4, 1), "~LABEL~1~"), 0);
  ASSERT_EQ(compile("BEEP", 5, 1), 0);
  std::string second = "~END~1~";
  EXPECT_EQ(defineLabel(testing::at(context, 6, 1), second, /*generated=*/true), 0);
  // The lookup in pass 2 gives the real position: 2, after the single word of BEEP.
  EXPECT_EQ(findLabel(testing::at(context, 6, 2), "~END~1~"), 2);
  EXPECT_EQ(output, "");

  std::string again = "~LABEL~1~";
  // Skipping the name checks does not allow duplicates: the entry is refused when the name is
  // already taken, and the message is the one a user label gets.
  EXPECT_EQ(defineLabel(testing::at(context, 7, 1), again, /*generated=*/true), 1);
  EXPECT_EQ(output, "\n\nError in line number 7  \nLabel already used (~LABEL~1~)  ");
  EXPECT_EQ(findLabel(testing::at(context, 8, 2), "~DEST~9~"), -1);
}

}  // namespace
}  // namespace zolc
