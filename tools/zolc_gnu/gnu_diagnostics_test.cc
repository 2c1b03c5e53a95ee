/*
 * Checks the text form from both ends: one test feeds hand-made diagnostics straight to gnuLines,
 * and the others compile small sources through linesOf and compare the finished lines. Those
 * comparisons cover placement, notes, ordering and the summary together, so a change in the
 * compiler's messages or in the formatting shows up here. The default text style is used
 * throughout, which means plain text without colours or caret lines.
 */
#include "tools/zolc_gnu/gnu_diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/buffer_compile.h"

namespace zolc::gnu {
namespace {

// Runs the whole path from source to text. The model has to be filled by the same compile that
// gives the diagnostics, since the columns and notes are looked up in it. A diagnostic with a note
// adds two lines, the note directly after its own diagnostic.
std::vector<std::string> linesOf(std::string_view source, const WarningPolicy& warnings = WarningPolicy()) {
  ScriptModel model;
  const BufferCompileResult compiled = compileBuffer("t.zos", source, Country(), false, &model);
  std::vector<std::string> lines;
  for (const GnuDiagnostic& d : gnuDiagnostics("t.zos", compiled.diagnostics, model, source, warnings)) {
    for (std::string& line : gnuLines(d)) lines.push_back(std::move(line));
  }
  return lines;
}

TEST(ZolcGnuLines, HaveTheFormOfGccAndClang) {
  struct Case {
    GnuDiagnostic diagnostic;
    std::vector<std::string> lines;
  };
  // The initialisers are positional: file, line, column, severity, code, rule, message, notes. A
  // field added or moved among these in GnuDiagnostic shifts the values after it; endColumn and
  // lint come later and keep their defaults.
  const std::vector<Case> cases = {
      {{"menu.zos", 12, 7, Severity::Error, 16, "", "Variable not found (CHOICE)", {}},
       {"menu.zos:12:7: error: Variable not found (CHOICE) [Z16]"}},
      {{"menu.zos", 3, 0, Severity::Warning, 26, "", "Too many arguments passed (ARRAY:2:3)", {}},
       {"menu.zos:3: warning: Too many arguments passed (ARRAY:2:3) [Z26]"}},
      {{"menu.zos", 0, 0, Severity::Error, 14, "", "ZOX buffer overflow, ZOX too large", {}},
       {"menu.zos: error: ZOX buffer overflow, ZOX too large [Z14]"}},
      {{"my scripts/menu.zos", 9, 1, Severity::Error, 7, "", "Label already used (START)", {{2, 2, "first defined here"}}},
       {"my scripts/menu.zos:9:1: error: Label already used (START) [Z7]",
        "my scripts/menu.zos:2:2: note: first defined here"}},
      {{"menu.zos", 0, 0, Severity::Error, std::nullopt, "program-not-written", "cannot write MENU.ZOX: Permission denied", {}},
       {"menu.zos: error: cannot write MENU.ZOX: Permission denied"}},
      {{"", 0, 0, Severity::Error, std::nullopt, "source-not-read", "nosuch: No such file or directory", {}},
       {"zolc-gnu: error: nosuch: No such file or directory"}},
      // Control bytes of the source or of a name never reach the terminal raw.
      {{"a\tb.zos", 1, 5, Severity::Error, 3, "", "Closing quote not found (PRINT \"\x1b[2J)", {}},
       {"a\\x09b.zos:1:5: error: Closing quote not found (PRINT \"\\x1B[2J) [Z3]"}},
  };
  // The first expected line is printed on failure to tell which case it was.
  for (const Case& c : cases) EXPECT_EQ(gnuLines(c.diagnostic), c.lines) << c.lines.front();
}

// One compile with a diagnostic of most kinds: physical lines, columns, codes,
// notes, no summary.
TEST(ZolcGnuDiagnostics, NameThePhysicalLineTheColumnAndTheCode) {
  const std::string longComment = "' " + std::string(5000, '-');
  const std::string source =
      "BEEP 5\r\n"                 // 1
      "INTEGER A\r\n"              // 2
      + longComment + "\r\n" +     // 3: three pieces for the compiler; the comment ends with the first
      "  PRNT A\r\n"               // 4
      ":START\r\n"                 // 5
      "\tGOTO NOWHERE\r\n"         // 6
      ":start\r\n"                 // 7
      "WHILE (A) DO\r\n"           // 8
      "  IF (A) THEN\r\n"          // 9
      "  ENDWHILE\r\n"             // 10
      "PRINT \"total: \", TOTL\r\n"  // 11
      "X = (1\r\n";                // 12
  const std::vector<std::string> expected = {
      "t.zos:1:1: warning: Too many arguments passed (BEEP:0:1) [Z26]",
      "t.zos:3:2049: error: Illegal variable name (" + std::string(37, '-') + "...) [Z11]",
      "t.zos:3:4097: error: Illegal variable name (" + std::string(37, '-') + "...) [Z11]",
      "t.zos:4:3: error: Variable not found (PRNTA) [Z16]",
      "t.zos:7:2: error: Label already used (START) [Z7]",
      "t.zos:5:2: note: first defined here",
      "t.zos:8:1: error: No end found for block control statement (IF/WHILE/FOR) [Z34]",
      "t.zos:10:3: error: Bad structure end statement (IF-ENDWHILE) [Z36]",
      "t.zos:9:3: note: the open IF block began here",
      "t.zos:11:18: error: Variable not found (TOTL) [Z16]",
      "t.zos:12:1: error: Closing parenthesis not found (X = (1) [Z4]",
  };
  EXPECT_EQ(linesOf(source), expected);
}

TEST(ZolcGnuDiagnostics, NoteTheBlockOpenAtAStrayEnd) {
  // The WHILE appears twice: first as a diagnostic of its own, because it is never closed, then as
  // the note that explains the stray ELSE. Column 3 comes from the two spaces of indentation.
  const std::vector<std::string> expected = {
      "t.zos:2:3: error: No end found for block control statement (IF/WHILE/FOR) [Z34]",
      "t.zos:3:1: error: Block start (IF/WHILE/FOR) must come before block end statement [Z35]",
      "t.zos:2:3: note: the innermost open block began here",
  };
  EXPECT_EQ(linesOf("INTEGER I\n  WHILE (I < 3) DO\nELSE\n"), expected);
  // With no block open there is nothing to point at.
  EXPECT_EQ(linesOf("ENDIF\n"), std::vector<std::string>{"t.zos:1:1: error: Block start (IF/WHILE/FOR) must come "
                                                          "before block end statement [Z35]"});
}

// Every stray block end gets its note, however many there are.
TEST(ZolcGnuDiagnostics, NoteEveryOpenBlock) {
  std::string source;
  for (int i = 0; i < 40; ++i) source += "IF (1) THEN\nENDWHILE\n";
  const std::vector<std::string> lines = linesOf(source);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "t.zos:79:1: note: the open IF block began here"), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.ends_with("note: the open IF block began here"); }),
            40);
}

// A source whose code fills the buffer exactly fails with only the summary,
// which then is the diagnostic that says so.
TEST(ZolcGnuDiagnostics, KeepTheSummaryWhenItIsTheOnlyError) {
  // The count matters: 20000 statements of two bytes make 40000 bytes, the exact fill this test
  // needs. The summary has no line, so the file name is followed directly by the severity.
  std::string source;
  for (int i = 0; i < 20000; ++i) source += "BEEP\n";  // two bytes each
  EXPECT_EQ(linesOf(source), std::vector<std::string>{"t.zos: error: Error(s) encountered, compile aborted... [Z0]"});
}

// Pass 1's warnings come before pass 2's errors from the compiler, but in
// line order from here.
TEST(ZolcGnuDiagnostics, ComeInSourceOrder) {
  // The columns show what each message is about: 6 is the label after "GOTO ", 1 the BEEP
  // statement itself.
  EXPECT_EQ(linesOf("INTEGER A\nGOTO NOWHERE\nPRINT A\nBEEP 1\n"),
            (std::vector<std::string>{"t.zos:2:6: error: Label not found (NOWHERE) [Z20]",
                                      "t.zos:4:1: warning: Too many arguments passed (BEEP:0:1) [Z26]"}));
}

}  // namespace
}  // namespace zolc::gnu
