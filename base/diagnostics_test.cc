/*
 * Checks the exact characters a report sends to the console, and the two text helpers behind it.
 * The fixture tests send one or more reports through a shared environment and compare everything
 * collected in output, so the order of the calls is part of the expectation. The table of report
 * cases builds a new environment for each row instead, since collected text and the warning flag
 * would carry over. The message table, formatText and excerpt are tested without a console.
 */
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include "tests/support/console_capture.h"

#include "base/console.h"

namespace zolc {
namespace {

class DiagnosticsTest : public testing::ConsoleCaptureTest {};

// Indexing by enumerator ties the codes to the texts: a row inserted in only one of the two lists
// shifts the later texts and shows up here.
TEST(MessageTable, HoldsTheSystemTexts) {
  ASSERT_EQ(messageTable.size(), 39u);
  EXPECT_EQ(messageTable[CompileAborted], "Error(s) encountered, compile aborted...");
  EXPECT_EQ(messageTable[OutOfMemory], "Unable to allocate memory (@OPTEXT@).");
  EXPECT_EQ(messageTable[ErrorLineHeader], "Error in line number @OPTEXT@");
  EXPECT_EQ(messageTable[ErrorSavingZox], "Error saving compiled ZOX (@OPTEXT@) to disk");
  EXPECT_EQ(messageTable[NoBlockEnd], "No end found for block control statement (IF/WHILE/FOR)");
  EXPECT_EQ(messageTable[WarningLineHeader], "Warning in line number @OPTEXT@");
}

TEST_F(DiagnosticsTest, ReportFormats) {
  struct Case {
    int line;
    int code;
    std::string_view substitution;
    std::string_view printed;
    bool warning;
  };
  // A report opens with two newlines and closes with two blanks. With a line number the header
  // takes the opening newlines and the message follows after one more. Code -26 prints message 26,
  // but under the warning header (38) instead of the error header (10). A message without
  // "@OPTEXT@" drops its substitution, and colour codes or "@OPTEXT@" inside a substitution come
  // out as plain text, not processed again.
  const Case cases[] = {
      {NoLineNumber, VariableNotFound, "XYZ", "\n\nVariable not found (XYZ)  ", false},
      {12, VariableNotFound, "XYZ", "\n\nError in line number 12  \nVariable not found (XYZ)  ", false},
      {3, -TooManyArguments, "PRINT A,B",
       "\n\nWarning in line number 3  \nToo many arguments passed (PRINT A,B)  ", true},
      {NoLineNumber, -TooManyArguments, "X", "\n\nToo many arguments passed (X)  ", true},
      {40000, NoBlockEnd, "", "\n\nError in line number 40000  \nNo end found for block control statement (IF/WHILE/FOR)  ",
       false},
      {NoLineNumber, CompileAborted, "ignored", "\n\nError(s) encountered, compile aborted...  ", false},
      {1, InvalidOperand, "A@X0C@OPTEXT@", "\n\nError in line number 1  \nInvalid/Missing Variable/Constant in expression  ",
       false},
      {NoLineNumber, IllegalLabel, "@X0C@OPTEXT@", "\n\nIllegal label (@X0C@OPTEXT@)  ", false},
  };
  for (const Case& c : cases) {
    testing::CapturedEnvironment run;
    run.environment.diagnostics.report(c.line, c.code, c.substitution);
    EXPECT_EQ(run.output, c.printed) << "code " << c.code;
    EXPECT_EQ(run.environment.diagnostics.warningsIssued(), c.warning) << "code " << c.code;
  }
}

// The second report has a positive code, so this fails if an error were to clear the flag.
TEST_F(DiagnosticsTest, WarningFlagStaysSetByLaterErrors) {
  environment.diagnostics.report(1, -TooManyArguments, "A");
  environment.diagnostics.report(2, VariableNotFound, "B");
  EXPECT_TRUE(environment.diagnostics.warningsIssued());
}

TEST_F(DiagnosticsTest, ConsecutiveReportsAreSeparatedByABlankLine) {
  environment.diagnostics.report(NoLineNumber, MissingLabel);
  environment.diagnostics.report(NoLineNumber, CompileAborted);
  // No report ends with a newline; the blank line comes from the two newlines that open the second
  // one.
  EXPECT_EQ(output, "\n\nMissing label  \n\nError(s) encountered, compile aborted...  ");
}

TEST_F(DiagnosticsTest, ReportfFormatsTheSubstitution) {
  // The message of InvalidOperand has no place for a substitution, so "unused" must not appear.
  environment.diagnostics.reportf(7, InvalidOperand, "%s", "unused");
  environment.diagnostics.reportf(NoLineNumber, OutOfMemory, "ARRAY:%d:%d", 2, 30);
  EXPECT_EQ(output,
            "\n\nError in line number 7  \nInvalid/Missing Variable/Constant in expression  "
            "\n\nUnable to allocate memory (ARRAY:2:30).  ");
}

TEST_F(DiagnosticsTest, LongSubstitutionsAreCutAt79Characters) {
  const std::string longText(500, 'Q');
  // The formatted text is 1000 characters long. The closing parenthesis still appears after 79 of
  // them, so the cut applies to the substitution and not to the whole message.
  environment.diagnostics.reportf(NoLineNumber, IllegalLabel, "%s%s", longText.c_str(), longText.c_str());
  EXPECT_EQ(output, "\n\nIllegal label (" + std::string(79, 'Q') + ")  ");
}

TEST_F(DiagnosticsTest, ReportingAnExcerptOrTheSubstitutionItself) {
  environment.diagnostics.report(4, VariableNotFound, excerpt("   NAME   "));
  // The explicit length, 4 + 1 + 4 = 9, carries the NUL and "REST" into the view; a plain literal
  // would already end at the NUL before report saw it.
  environment.diagnostics.report(5, LabelNotFound, std::string_view("NAME\0REST", 9));  // ends at its NUL
  EXPECT_EQ(output,
            "\n\nError in line number 4  \nVariable not found (NAME)  "
            "\n\nError in line number 5  \nLabel not found (NAME)  ");
}

TEST(FormatText, GrowsAsNeeded) {
  const std::string piece(3000, 'x');
  // The result has 3000 + 1 + 3000 + 3 = 6004 characters.
  const std::string text = formatText("%s-%s-%d", piece.c_str(), piece.c_str(), 42);
  EXPECT_EQ(text, piece + "-" + piece + "-42");
  EXPECT_EQ(formatText("%s", ""), "");
}

TEST(Excerpt, CutsTo40CharactersAndTrimsBlanks) {
  const std::string forty = "0123456789012345678901234567890123456789";
  struct Case {
    std::string text;
    std::string expected;
  };
  // A cut text keeps 37 characters plus "...", 40 in all. Three blanks and forty digits make 43,
  // so the cut keeps the blanks and 34 digits, and the trim then leaves 37 characters.
  const Case cases[] = {
      {forty, forty},
      {forty + "X", forty.substr(0, 37) + "..."},
      {forty + forty, forty.substr(0, 37) + "..."},
      {"   PRINT A", "PRINT A"},
      {"PRINT A   ", "PRINT A"},
      {"  A  B  ", "A  B"},
      {"", ""},
      {"     ", ""},
      {"   " + forty, forty.substr(0, 34) + "..."},  // the cut comes before the trim
      {std::string("AB\0CD", 5), "AB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(excerpt(c.text), c.expected) << "[" << c.text << "]";
  }
}

}  // namespace
}  // namespace zolc
