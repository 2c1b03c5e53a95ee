#include "source/source_passes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "source/pass_two_plan.h"

namespace zolc {
namespace {

// Hands out its text, then fails every read when failAtEnd is set (a damaged
// disk) or reports the end of the file.
class TextSource : public ByteSource {
 public:
  TextSource(std::string text, bool failAtEnd) : text_(std::move(text)), failAtEnd_(failAtEnd) {}
  long read(char* destination, std::size_t count) override {
    if (position_ == text_.size()) return failAtEnd_ ? -1 : 0;
    const std::size_t n = std::min(count, text_.size() - position_);
    text_.copy(destination, n, position_);
    position_ += n;
    return static_cast<long>(n);
  }
  bool rewind() override {
    position_ = 0;
    return true;
  }

 private:
  std::string text_;
  bool failAtEnd_;
  std::size_t position_ = 0;
};

// A context reset for pass 1 reading the given text; the console is captured.
class PassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.console.captureInto(&output);
  }

  void read(const std::string& text, bool failAtEnd = false) {
    context.source.openSource(std::make_unique<TextSource>(text, failAtEnd));
    context.reset(1);
  }

  Environment environment;

  CompileContext context{environment};
  std::string output;
};

TEST_F(PassTest, PassOneDeclaresTheUserVariablesAndClosesTheCode) {
  read("BEEP\r\nCLS\r\n");
  EXPECT_EQ(runPass(context), 0);
  EXPECT_EQ(context.variableCount, 23);
  EXPECT_EQ(context.variables.variableNamed("U_EXPERT")->number, 1);
  EXPECT_EQ(context.variables.variableNamed("U_ADDR")->bound1, 5);
  EXPECT_EQ(context.variables.variableNamed("U_PWDEXP")->number, 23);
  // Two statements and the END word.
  EXPECT_EQ(context.code.position(), 6);
  EXPECT_EQ(context.code.wordAt(0), 60);
  EXPECT_EQ(context.code.wordAt(2), 2);
  EXPECT_EQ(context.code.wordAt(4), 1);
  EXPECT_EQ(output, "\n\nPass 1 ...  \b/\b ");
}

TEST_F(PassTest, PendingAutoLabelFallsBeforeTheNextStatementText) {
  // The block IF (8 words) leaves BEEP as its remainder, which the label precedes.
  read("IF (U_SEC) THEN BEEP\nENDIF\n");
  EXPECT_EQ(runPass(context), 0);
  ASSERT_NE(context.labels.labelNamed("~LABEL~1~"), nullptr);
  EXPECT_EQ(context.labels.labelNamed("~LABEL~1~")->codePosition, 16);
  EXPECT_EQ(context.code.wordAt(16), 60);
  EXPECT_EQ(context.blocks.autoLabelCounter, 1);
}

TEST_F(PassTest, PendingAutoLabelPassesOverLinesWithoutStatements) {
  // Empty and comment lines compile nothing: the label falls on CLS, once.
  read("IF (U_SEC) BEEP\n\n   \t\n; note\n  ' note\nCLS\n");
  EXPECT_EQ(runPass(context), 0);
  const LabelEntry* label = context.labels.labelNamed("~LABEL~1~");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(context.code.wordAt(label->codePosition), 2);
  EXPECT_EQ(label->codePosition, context.code.position() - 4);
  EXPECT_EQ(context.blocks.autoLabelCounter, 1);
  EXPECT_EQ(context.line, 6);
}

TEST_F(PassTest, PendingAutoLabelAtTheEndFallsOnTheEndWord) {
  read("BEEP\nIF (U_SEC) BEEP\n");
  EXPECT_EQ(runPass(context), 0);
  const LabelEntry* label = context.labels.labelNamed("~LABEL~1~");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->codePosition, context.code.position() - 2);
  EXPECT_EQ(context.code.wordAt(label->codePosition), 1);
}

TEST_F(PassTest, FailedAutoLabelEndsThePassAtOnce) {
  read("IF (U_SEC) BEEP\nCLS\n");
  context.labels.add("~LABEL~1~", 0, 1, true);
  EXPECT_EQ(runPass(context), 1);
  // Line 2 is not compiled, the spinner is not erased and no END word is written.
  EXPECT_EQ(context.code.position(), 12);
  EXPECT_EQ(output, "\n\nPass 1 ...  \b/\n\nError in line number 2  \nLabel already used (~LABEL~1~)  ");
}

TEST_F(PassTest, OpenBlocksAreReportedInnermostFirst) {
  read("BEEP\n");
  context.blocks.blockStack.push(BlockEntry{IfBlock, 3});
  context.blocks.blockStack.push(BlockEntry{WhileBlock, 7});
  context.pass = 2;  // blocks left open, as at the end of a pass 2
  EXPECT_EQ(runPass(context), 1);
  EXPECT_TRUE(context.blocks.blockStack.empty());
  EXPECT_EQ(output,
            "\n\nPass 2 ...  \b/\b "
            "\n\nError in line number 7  \nNo end found for block control statement (IF/WHILE/FOR)  "
            "\n\nError in line number 3  \nNo end found for block control statement (IF/WHILE/FOR)  ");
}

TEST_F(PassTest, ReadErrorFailsThePass) {
  // One full buffer of good lines (a short read would mean the end), then a failing read.
  std::string text;
  for (int i = 0; i < 409; ++i) text += "BEEP\n";
  text += "\n\n\n";
  ASSERT_EQ(text.size(), ReadBufferSize);
  read(text, true);
  EXPECT_EQ(runPass(context), 1);
  EXPECT_EQ(context.code.wordAt(408 * 2), 60);
  EXPECT_EQ(output.find("Error"), std::string::npos) << "the pass reports nothing itself";
}

TEST_F(PassTest, SameTextWithoutReadErrorSucceeds) {
  std::string text;
  for (int i = 0; i < 409; ++i) text += "BEEP\n";
  text += "\n\n\n";
  read(text, false);
  EXPECT_EQ(runPass(context), 0);
  EXPECT_EQ(context.code.position(), 410 * 2);
}

TEST_F(PassTest, FailedStatementsLeaveOutTheEndWord) {
  read("PRINT\nBEEP\n");
  EXPECT_EQ(runPass(context), 1);
  // PRINT wrote its opcode before failing; BEEP follows; no END word.
  EXPECT_EQ(context.code.wordAt(2), 60);
  EXPECT_EQ(context.code.wordAt(4), 0);
  EXPECT_EQ(context.code.position(), 4);
}

// Both passes over text, pass 2 following pass 1's plan or compiling every line.
struct TwoPassOutcome {
  int result = 0;
  std::vector<std::uint8_t> code;
  std::string console;
};

TwoPassOutcome compileBothPasses(const std::string& text, bool withPlan) {
  TwoPassOutcome outcome;
  Environment environment;
  environment.console.captureInto(&outcome.console);
  CompileContext context{environment};
  context.source.openSource(std::make_unique<TextSource>(text, false));
  PassTwoPlan plan;
  context.reset(1);
  outcome.result = withPlan ? runPass(context, plan) : runPass(context);
  if (outcome.result == 0) {
    context.source.rewindFile();
    context.reset(2);
    outcome.result = withPlan ? runPass(context, plan) : runPass(context);
  }
  const auto bytes = context.code.bytes();
  outcome.code.assign(bytes.begin(), bytes.end());
  return outcome;
}

TEST(PassTwoPlan, AgreesWithCompilingEveryLineInPassTwo) {
  const char* const sources[] = {
      // forward jumps between plain statements
      "INTEGER I\nI = 1\nGOTO LATER\nPRINTLN I + 2\n:LATER\nPRINT \"X\", I\nGOSUB LATER\n",
      // blocks, a counted loop and single-line forms beside plain lines
      "INTEGER I, J\nFOR I = 1 TO 3\nJ = J + I\nIF (J > 2) THEN\nPRINT J\nELSE\nDEC J\nENDIF\nNEXT\n"
      "WHILE (J < 9) INC J\nIF (I = 1) PRINTLN \"ONE\"\n",
      // a label pass 2 does not find: reported in pass 2 between plain lines
      "INTEGER I\nI = 2\nGOTO NOWHERE\nPRINT I\nGOTO ALSONOT\nCLS\n",
      // an unclosed block is reported at the end of pass 1
      "INTEGER I\nIF (I) THEN\nPRINT I\n",
  };
  for (const char* source : sources) {
    const TwoPassOutcome planned = compileBothPasses(source, true);
    const TwoPassOutcome full = compileBothPasses(source, false);
    EXPECT_EQ(planned.result, full.result) << source;
    // A failed pass 2 writes no program: its code may differ where a label was missing.
    if (full.result == 0) {
      EXPECT_EQ(planned.code, full.code) << source;
    }
    EXPECT_EQ(planned.console, full.console) << source;
  }
}

TEST(CompileSource, WithoutCodeBufferNothingIsCompiled) {
  std::string output;
  Environment environment;
  environment.console.captureInto(&output);
  CompileContext context{environment};
  context.code = CodeStream(0);
  EXPECT_EQ(compileSource("NOWHERE.ZOS", context), 1);
  EXPECT_EQ(output, "\n\nUnable to allocate memory (SCRIPT BUFFER).  ");
}

TEST(CompileSource, SourceThatDoesNotOpenFailsSilently) {
  std::string output;
  Environment environment;
  environment.console.captureInto(&output);
  CompileContext context{environment};
  EXPECT_EQ(compileSource("/NO/SUCH/DIRECTORY/X.ZOS", context), 1);
  EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace zolc
