#include "source/source_passes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "source/pass_two_plan.h"
#include "tests/support/compile_position.h"
#include "tests/support/random_program.h"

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
    context.source().openSource(std::make_unique<TextSource>(text, failAtEnd));
    context.reset(1);
  }

  Environment environment;

  CompileContext context{environment};
  std::string output;
};

TEST_F(PassTest, PassOneDeclaresTheUserVariablesAndClosesTheCode) {
  read("BEEP\r\nCLS\r\n");
  EXPECT_EQ(runPass(context), 0);
  EXPECT_EQ(context.nextVariableNumber(), 24);
  EXPECT_EQ(context.variableNamed("U_EXPERT")->number, 1);
  EXPECT_EQ(context.variableNamed("U_ADDR")->bound1, 5);
  EXPECT_EQ(context.variableNamed("U_PWDEXP")->number, 23);
  // Two statements and the END word.
  EXPECT_EQ(context.code().position(), 6);
  EXPECT_EQ(context.code().wordAt(0), 60);
  EXPECT_EQ(context.code().wordAt(2), 2);
  EXPECT_EQ(context.code().wordAt(4), 1);
  EXPECT_EQ(output, "\n\nPass 1 ...  \b/\b ");
}

TEST_F(PassTest, PendingAutoLabelFallsBeforeTheNextStatementText) {
  // The block IF (8 words) leaves BEEP as its remainder, which the label precedes.
  read("IF (U_SEC) THEN BEEP\nENDIF\n");
  EXPECT_EQ(runPass(context), 0);
  ASSERT_NE(context.labelNamed("~LABEL~1~"), nullptr);
  EXPECT_EQ(context.labelNamed("~LABEL~1~")->codePosition, 16);
  EXPECT_EQ(context.code().wordAt(16), 60);
  EXPECT_EQ(context.blocks().nextAutoLabel(), 2);  // one label given out
}

TEST_F(PassTest, PendingAutoLabelPassesOverLinesWithoutStatements) {
  // Empty and comment lines compile nothing: the label falls on CLS, once.
  read("IF (U_SEC) BEEP\n\n   \t\n; note\n  ' note\nCLS\n");
  EXPECT_EQ(runPass(context), 0);
  const LabelEntry* label = context.labelNamed("~LABEL~1~");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(context.code().wordAt(label->codePosition), 2);
  EXPECT_EQ(label->codePosition, context.code().position() - 4);
  EXPECT_EQ(context.blocks().nextAutoLabel(), 2);  // one label given out
  EXPECT_EQ(context.line(), 6);
}

TEST_F(PassTest, PendingAutoLabelAtTheEndFallsOnTheEndWord) {
  read("BEEP\nIF (U_SEC) BEEP\n");
  EXPECT_EQ(runPass(context), 0);
  const LabelEntry* label = context.labelNamed("~LABEL~1~");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->codePosition, context.code().position() - 2);
  EXPECT_EQ(context.code().wordAt(label->codePosition), 1);
}

TEST_F(PassTest, FailedAutoLabelEndsThePassAtOnce) {
  read("IF (U_SEC) BEEP\nCLS\n");
  ASSERT_TRUE(context.defineLabel(HashedName("~LABEL~1~"), true));
  EXPECT_EQ(runPass(context), 1);
  // Line 2 is not compiled, the spinner is not erased and no END word is written.
  EXPECT_EQ(context.code().position(), 12);
  EXPECT_EQ(output, "\n\nPass 1 ...  \b/\n\nError in line number 2  \nLabel already used (~LABEL~1~)  ");
}

TEST_F(PassTest, OpenBlocksAreReportedInnermostFirst) {
  read("BEEP\n");
  context.blocks().open(IfBlock, 3);
  context.blocks().open(WhileBlock, 7);
  testing::ContextAccess::setPass(context, 2);  // blocks left open, as at the end of a pass 2
  EXPECT_EQ(runPass(context), 1);
  EXPECT_FALSE(context.blocks().anyOpen());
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
  EXPECT_EQ(context.code().wordAt(408 * 2), 60);
  EXPECT_EQ(output.find("Error"), std::string::npos) << "the pass reports nothing itself";
}

TEST_F(PassTest, SameTextWithoutReadErrorSucceeds) {
  std::string text;
  for (int i = 0; i < 409; ++i) text += "BEEP\n";
  text += "\n\n\n";
  read(text, false);
  EXPECT_EQ(runPass(context), 0);
  EXPECT_EQ(context.code().position(), 410 * 2);
}

TEST_F(PassTest, FailedStatementsLeaveOutTheEndWord) {
  read("PRINT\nBEEP\n");
  EXPECT_EQ(runPass(context), 1);
  // PRINT wrote its opcode before failing; BEEP follows; no END word.
  EXPECT_EQ(context.code().wordAt(2), 60);
  EXPECT_EQ(context.code().wordAt(4), 0);
  EXPECT_EQ(context.code().position(), 4);
}

// A whole compile of text, pass 2 derived from pass 1 or compiled line by line.
struct CompileOutcome {
  int result = 0;
  std::vector<std::uint8_t> code;
  std::string console;
};

CompileOutcome compileWith(const std::string& text, PassTwo passTwo) {
  CompileOutcome outcome;
  Environment environment;
  environment.console.captureInto(&outcome.console);
  CompileContext context{environment};
  context.source().openSource(std::make_unique<TextSource>(text, false));
  outcome.result = compileOpenSource(context, passTwo);
  const auto bytes = context.code().bytes();
  outcome.code.assign(bytes.begin(), bytes.end());
  return outcome;
}

// The derived pass 2 is checked against the one that compiles every line:
// the same console text, the same result, and on success the same code.
// Returns whether pass 2 ran and reported a missing label.
bool expectSamePassTwo(const std::string& source) {
  const CompileOutcome derived = compileWith(source, PassTwo::Derived);
  const CompileOutcome compiled = compileWith(source, PassTwo::CompiledAgain);
  EXPECT_EQ(derived.result, compiled.result) << source;
  // A failed pass 2 writes no program: its code may differ where a label was missing.
  if (compiled.result == 0) {
    EXPECT_EQ(derived.code, compiled.code) << source;
  }
  EXPECT_EQ(derived.console, compiled.console) << source;
  return compiled.console.find("Pass 2") != std::string::npos &&
         compiled.console.find("Label not found") != std::string::npos;
}

TEST(PassTwo, DerivedAgreesWithCompilingEveryLine) {
  const char* const sources[] = {
      // forward jumps between plain statements
      "INTEGER I\nI = 1\nGOTO LATER\nPRINTLN I + 2\n:LATER\nPRINT \"X\", I\nGOSUB LATER\n",
      // blocks, a counted loop and single-line forms beside plain lines
      "INTEGER I, J\nFOR I = 1 TO 3\nJ = J + I\nIF (J > 2) THEN\nPRINT J\nELSE\nDEC J\nENDIF\nNEXT\n"
      "WHILE (J < 9) INC J\nIF (I = 1) PRINTLN \"ONE\"\n",
      // labels pass 2 does not find, reported between plain lines and beside spinner marks
      "INTEGER I\nI = 2\nGOTO NOWHERE\nPRINT I\nGOTO ALSONOT\nCLS\n",
      "INTEGER I\nIF (I) THEN\nPRINT I\nENDIF\n"
      "BEEP\nBEEP\nBEEP\nBEEP\nBEEP\nBEEP\nBEEP\nBEEP\nBEEP\nBEEP\nBEEP\nGOSUB AT17\nIF (I) GOTO AT18\n"
      "WHILE (I) GOTO AT19\nFOR I = 1 TO 2\nIF (I) GOTO AT21\nNEXT\n",
      // an unclosed block is reported at the end of pass 1
      "INTEGER I\nIF (I) THEN\nPRINT I\n",
      // a single-line WHILE that closes its own loop jumps back to ~LOOP~0~, never defined
      "INTEGER A\nWHILE (A) ENDWHILE\nPRINT A\n",
      // an inner block loop whose ENDWHILE the outer one took: ~ENDLOOP~2~ is missing
      "INTEGER A\nWHILE (A) WHILE (A) DO\nENDWHILE\nGOTO NOPE\n",
      // a missing ~END~ stops ELSE and ELSEIF before they change the blocks: the
      // statements after them compile otherwise than in pass 1
      "INTEGER A\nWHILE (A) IF (A) THEN\nENDWHILE\nELSE\nELSEIF (A) THEN\nIF (A) THEN\nPRINT A\nELSE\nENDIF\n",
  };
  for (const char* source : sources) expectSamePassTwo(source);
}

// Every other label line dropped: jumps to missing labels, the rest as generated.
std::string withoutSomeLabels(const std::string& source) {
  std::string kept;
  bool drop = false;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    end = end == std::string::npos ? source.size() : end + 1;
    const std::string_view line = std::string_view(source).substr(start, end - start);
    const std::size_t first = line.find_first_not_of(' ');
    const bool label = first != std::string_view::npos && line[first] == ':';
    if (label) drop = !drop;
    if (!(label && drop)) kept += line;
    start = end;
  }
  return kept;
}

// Every label target that pass 1 records, and every one it fails to record,
// shows in generated sources of every construct: as a target word the
// derived code lacks, or as a missing label it reports otherwise.
TEST(PassTwo, DerivedAgreesWithCompilingEveryLineOnGeneratedSources) {
  int withMissingLabels = 0;
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string source = ::zolc::testing::randomProgram(seed);
    expectSamePassTwo(source);
    if (expectSamePassTwo(withoutSomeLabels(source))) ++withMissingLabels;
    if (::testing::Test::HasFailure()) break;
  }
  // The sources reach pass 2 with missing labels often enough to matter.
  EXPECT_GT(withMissingLabels, 500);
}

TEST(CompileSource, WithoutCodeBufferNothingIsCompiled) {
  std::string output;
  Environment environment;
  environment.console.captureInto(&output);
  CompileContext context{environment, 0};  // as when its allocation failed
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
