#include "source/source_passes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "context/compile_context.h"
#include "driver/console.h"
#include "driver/diagnostics.h"
#include "statements/code_stream.h"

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
    resetDiagnosticState();
    console().captureInto(&output);
  }
  void TearDown() override { console().captureInto(nullptr); }

  void read(const std::string& text, bool failAtEnd = false) {
    context.source.openSource(std::make_unique<TextSource>(text, failAtEnd));
    context.reset(1);
  }

  CompileContext context;
  std::string output;
};

TEST_F(PassTest, PassOneDeclaresTheUserVariablesAndClosesTheCode) {
  read("BEEP\r\nCLS\r\n");
  EXPECT_EQ(runPass(1, context), 0);
  EXPECT_EQ(context.variableCount, 23);
  EXPECT_EQ(context.variables.variableNamed("U_EXPERT")->number, 1);
  EXPECT_EQ(context.variables.variableNamed("U_ADDR")->bound1, 5);
  EXPECT_EQ(context.variables.variableNamed("U_PWDEXP")->number, 23);
  // Two statements and the END word, counted but not passed by the write pointer.
  EXPECT_EQ(context.codeSize, 6);
  EXPECT_EQ(context.codeWritePointer, 4u);
  EXPECT_EQ(codeWordAt(context, 0), 60);
  EXPECT_EQ(codeWordAt(context, 2), 2);
  EXPECT_EQ(codeWordAt(context, 4), 1);
  EXPECT_EQ(output, "\n\nPass 1 ...  \b/\b ");
}

TEST_F(PassTest, PendingAutoLabelFallsBeforeTheNextStatementText) {
  read("BEEP\n");
  context.autoLabelPending = true;
  EXPECT_EQ(runPass(1, context), 0);
  ASSERT_NE(context.labels.labelNamed("~LABEL~1~"), nullptr);
  EXPECT_EQ(context.labels.labelNamed("~LABEL~1~")->codePosition, 0);
  EXPECT_FALSE(context.autoLabelPending);
  EXPECT_EQ(context.autoLabelCounter, 1);
}

TEST_F(PassTest, PendingAutoLabelAtTheEndFallsOnTheEndWord) {
  read("BEEP\nIF (U_SEC) BEEP\n");
  EXPECT_EQ(runPass(1, context), 0);
  const LabelEntry* label = context.labels.labelNamed("~LABEL~1~");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->codePosition, context.codeSize - 2);
  EXPECT_EQ(codeWordAt(context, static_cast<std::size_t>(label->codePosition)), 1);
}

TEST_F(PassTest, FailedAutoLabelEndsThePassAtOnce) {
  read("BEEP\nCLS\n");
  context.labels.add("~LABEL~1~", 0, 1, true);
  context.autoLabelPending = true;
  EXPECT_EQ(runPass(1, context), 1);
  // No line was compiled, the spinner is not erased and no END word is counted.
  EXPECT_EQ(context.codeSize, 0);
  EXPECT_EQ(output, "\n\nPass 1 ...  \b/\n\nError in line number 1  \nLabel already used (~LABEL~1~)  ");
}

TEST_F(PassTest, OpenBlocksAreReportedInnermostFirst) {
  read("BEEP\n");
  context.blockStack.push(BlockEntry{IfBlock, 3});
  context.blockStack.push(BlockEntry{WhileBlock, 7});
  EXPECT_EQ(runPass(2, context), 1);
  EXPECT_TRUE(context.blockStack.empty());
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
  EXPECT_EQ(runPass(1, context), 1);
  EXPECT_EQ(codeWordAt(context, 408 * 2), 60);
  EXPECT_EQ(output.find("Error"), std::string::npos) << "the pass reports nothing itself";
}

TEST_F(PassTest, SameTextWithoutReadErrorSucceeds) {
  std::string text;
  for (int i = 0; i < 409; ++i) text += "BEEP\n";
  text += "\n\n\n";
  read(text, false);
  EXPECT_EQ(runPass(1, context), 0);
  EXPECT_EQ(context.codeSize, 410 * 2);
}

TEST_F(PassTest, FailedStatementsLeaveOutTheEndWord) {
  read("PRINT\nBEEP\n");
  EXPECT_EQ(runPass(1, context), 1);
  // PRINT wrote its opcode before failing; BEEP follows; no END word.
  EXPECT_EQ(codeWordAt(context, 2), 60);
  EXPECT_EQ(codeWordAt(context, 4), 0);
  EXPECT_EQ(context.codeSize, 6);
}

TEST(CompileSource, WithoutCodeBufferNothingIsCompiled) {
  resetDiagnosticState();
  std::string output;
  console().captureInto(&output);
  CompileContext context;
  context.codeBuffer.clear();
  EXPECT_EQ(compileSource("NOWHERE.ZOS", context), 1);
  console().captureInto(nullptr);
  EXPECT_EQ(output, "\n\nUnable to allocate memory (SCRIPT BUFFER).  ");
}

TEST(CompileSource, SourceThatDoesNotOpenFailsSilently) {
  resetDiagnosticState();
  std::string output;
  console().captureInto(&output);
  CompileContext context;
  EXPECT_EQ(compileSource("/NO/SUCH/DIRECTORY/X.ZOS", context), 1);
  console().captureInto(nullptr);
  EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace zolc
