// The layout rules on hand-built models: what each line becomes, whatever a
// compile would say of it (the proof is tested with the compiler, in
// tests/formatter_test.cc).
#include "format/script_layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "statements/statement_table.h"

namespace zolc::format {
namespace {

// Builds a source and its model line by line; spans are found by searching
// the line for the text given, so that a case reads like the script.
class ModelBuilder {
 public:
  // A line ending in lineEnd; comment is where its comment starts ("" for none).
  ModelBuilder& line(std::string_view text, std::string_view comment = {}, std::string_view lineEnd = "\n") {
    // The line's offsets are taken before its text is appended, since offset() is the current
    // length of the source. For a second line after "beep" and a line feed, the span is [5, 5 +
    // text length), and the line end stays outside it.
    ModelLine modelLine;
    modelLine.text = {offset(), offset() + static_cast<std::uint32_t>(text.size())};
    modelLine.lineEnd = static_cast<std::uint32_t>(lineEnd.size());
    // Statements are added after their line, so the number recorded so far is the index the line's
    // first one will get. A line without statements holds the index of the next statement that
    // follows.
    modelLine.firstStatement = static_cast<std::uint32_t>(model_.statements.size());
    if (!comment.empty()) {
      // A comment runs from the first place its text occurs in the line to the line's end,
      // trailing blanks included.
      const auto at = static_cast<std::uint32_t>(text.find(comment));
      modelLine.comment = {modelLine.text.begin + at, modelLine.text.end};
    }
    // An empty line counts as blank too, as the search then finds nothing.
    modelLine.blank = text.find_first_not_of(" \t") == std::string_view::npos;
    source_ += text;
    source_ += lineEnd;
    model_.lines.push_back(modelLine);
    return *this;
  }
  // A statement of the last line: its text, its keyword inside it.
  ModelBuilder& statement(std::string_view text, std::string_view keyword, StatementForm form = StatementForm::Keyword,
                          BlockRole role = BlockRole::None, BlockKind kind = BlockKind::If) {
    // Belongs to the latest line, so line() must come first. Several statements may share a line
    // and may lie inside one another's text, as "PRINT 1" does in "IF (A) THEN PRINT 1".
    ModelStatement statement;
    statement.line = static_cast<std::uint32_t>(model_.lines.size() - 1);
    statement.span = span(text);
    statement.form = form;
    if (!keyword.empty()) {
      // Searched from the statement's own start, so that a carried statement does not pick up the
      // same word earlier on the line.
      statement.keyword = span(keyword, statement.span.begin);
      std::string upper(keyword);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // The lookup takes the keyword in capitals with a blank after it, whatever case the script
      // uses. The row is the entry's position in the table; when there is no entry, the row keeps
      // its default.
      if (const StatementEntry* entry = findStatement(upper + " ")) {
        statement.row = static_cast<std::int16_t>(entry - statementTable.data());
      }
    }
    // A statement's pieces are one contiguous run starting here, so all of them must be added
    // before the next statement begins.
    statement.firstPiece = static_cast<std::uint32_t>(model_.pieces.size());
    statement.blockRole = role;
    // The block and its opening statement refer to each other by index. Neither has been appended
    // yet, so each current size is the index the new element is about to take.
    if (role == BlockRole::Opens) {
      statement.block = static_cast<std::uint32_t>(model_.blocks.size());
      model_.blocks.push_back(ModelBlock{kind, static_cast<std::uint32_t>(model_.statements.size())});
      // A single-line form has no closing statement to take it off the stack. If it were pushed,
      // the next ELSE or ENDIF would be tied to it instead of to the enclosing block.
      if (kind != BlockKind::SingleLineIf && kind != BlockKind::SingleLineWhile) open_.push_back(statement.block);
    } else if (role != BlockRole::None && !open_.empty()) {
      // ELSE and its like take the innermost open block and leave it open; a closing statement
      // takes it and removes it, so the enclosing block is innermost again.
      statement.block = open_.back();
      if (role == BlockRole::Closes) open_.pop_back();
    }
    model_.statements.push_back(statement);
    return *this;
  }
  // Pieces must be given in source order, as each search starts where the last piece ended. In
  // "integer  grid(3,4) , i" the piece "i" is sought from offset 18 and found at 21, not at 0 in
  // "integer" or at 11 in "grid".
  ModelBuilder& piece(std::string_view text, PieceKind kind = PieceKind::Expression) {
    const ModelStatement& statement = model_.statements.back();
    // After the statement's keyword and its pieces so far.
    std::uint32_t from = std::max(statement.span.begin, statement.keyword.end);
    if (statement.pieceCount > 0) from = model_.pieces.back().span.end;
    model_.pieces.push_back(ModelPiece{span(text, from), kind});
    ++model_.statements.back().pieceCount;
    return *this;
  }
  // Names are also given in source order. The search starts at the end of the previous name or at
  // the start of the latest statement, whichever is later, so a name on an earlier line never
  // holds it back.
  ModelBuilder& name(std::string_view text, NameRole role, std::uint32_t target = NoModelIndex) {
    const SourceSpan found = span(text, model_.names.empty() ? model_.statements.back().span.begin
                                                            : std::max(model_.names.back().span.end,
                                                                       model_.statements.back().span.begin));
    model_.names.push_back(ModelName{found, role, static_cast<std::uint32_t>(model_.statements.size() - 1), target});
    return *this;
  }
  // A declared variable whose Declaration is the latest name.
  ModelBuilder& declares() {
    // Links the variable and its declaring name in both directions. The first variable declared
    // gets index 0, which is the target the tests pass for later uses of it.
    ModelVariable variable;
    variable.declaration = static_cast<std::uint32_t>(model_.names.size() - 1);
    model_.names.back().target = static_cast<std::uint32_t>(model_.variables.size());
    model_.variables.push_back(variable);
    return *this;
  }
  // Bytes after the last line (a Ctrl-Z and what follows it).
  ModelBuilder& tail(std::string_view bytes) {
    // Only the source grows; the model gets no line for these bytes. Call it last, because line()
    // appends at the end of the source.
    source_ += bytes;
    return *this;
  }

  const std::string& source() const { return source_; }
  const ScriptModel& model() const { return model_; }

  // Formats with every line's entry set, so the result shows the layout alone, with no line held
  // back as written.
  std::string formatted(const FormatOptions& options = {}, bool keepLineCount = false) const {
    const ScriptLayout layout = layoutScript(source_, model_, options, keepLineCount);
    return assembleText(source_, model_, layout, options, std::vector<bool>(model_.lines.size(), true));
  }

 private:
  std::uint32_t offset() const { return static_cast<std::uint32_t>(source_.size()); }
  // Finds text at or after from, but never before the latest line, so the same text on earlier
  // lines is passed over. That is why two lines reading "beep" get separate spans.
  SourceSpan span(std::string_view text, std::uint32_t from = 0) const {
    const std::uint32_t lineBegin = model_.lines.back().text.begin;
    const auto at = static_cast<std::uint32_t>(source_.find(text, std::max(from, lineBegin)));
    // Both sides are cut to 32 bits; the uncut npos would never equal the narrowed offset. A
    // failure marks the test failed but does not stop it.
    EXPECT_NE(at, static_cast<std::uint32_t>(std::string::npos)) << text;
    return {at, at + static_cast<std::uint32_t>(text.size())};
  }

  std::string source_;
  ScriptModel model_;
  // Indexes of the blocks still open, innermost last.
  std::vector<std::uint32_t> open_;
};

// A comment inside a body takes the body's depth, while one just before ELSE lines up with the
// ELSE. The label leaves the depth of the lines after it unchanged, and a FOR with an empty body
// puts NEXT at its own depth.
TEST(ScriptLayout, IndentsBlockBodiesByDepthAndKeepsLabelsAtTheLeftEdge) {
  ModelBuilder script;
  script.line("if (a) then").statement("if (a) then", "if", StatementForm::Keyword, BlockRole::Opens).piece("a", PieceKind::Condition)
      .line("while (b) do").statement("while (b) do", "while", StatementForm::Keyword, BlockRole::Opens, BlockKind::While)
      .piece("b", PieceKind::Condition)
      .line("    ' counts down", "' counts down")
      .line("dec b").statement("dec b", "dec").piece("b", PieceKind::Variable)
      .line("  :again").statement(":again", "", StatementForm::Label)
      .line("endwhile").statement("endwhile", "endwhile", StatementForm::Keyword, BlockRole::Closes)
      .line("' the other branch", "' the other branch")
      .line("else").statement("else", "else", StatementForm::Keyword, BlockRole::Continues)
      .line("for i = 1 to 3").statement("for i = 1 to 3", "for", StatementForm::Keyword, BlockRole::Opens, BlockKind::For)
      .piece("i", PieceKind::LoopVariable).piece("1", PieceKind::LoopStart).piece("3", PieceKind::LoopLimit)
      .line("next").statement("next", "next", StatementForm::Keyword, BlockRole::Closes)
      .line("endif").statement("endif", "endif", StatementForm::Keyword, BlockRole::Closes);
  EXPECT_EQ(script.formatted(),
            "IF (a) THEN\n"
            "  WHILE (b) DO\n"
            "    ' counts down\n"
            "    DEC b\n"
            ":again\n"
            "  ENDWHILE\n"
            "' the other branch\n"
            "ELSE\n"
            "  FOR i = 1 TO 3\n"
            "  NEXT\n"
            "ENDIF\n");
  FormatOptions tabs;
  tabs.indentStyle = IndentStyle::Tabs;
  // The first 25 characters are 11 for the IF line, a line feed, a tab and 12 for the WHILE line.
  EXPECT_EQ(script.formatted(tabs).substr(0, 25), "IF (a) THEN\n\tWHILE (b) DO");
}

// The first IF opens a block although PRINT 1 follows on its line, so the next line is indented.
// The second IF is a single-line form and adds no depth, and ELSE returns to the edge as part of
// the first block.
TEST(ScriptLayout, SingleLineFormsAndBlockStatementsCarriedOnTheLineKeepTheDepth) {
  ModelBuilder script;
  script.line("IF (A) THEN PRINT 1").statement("IF (A) THEN PRINT 1", "IF", StatementForm::Keyword, BlockRole::Opens)
      .statement("PRINT 1", "PRINT").piece("1")
      .line("IF (B) GOTO X").statement("IF (B) GOTO X", "IF", StatementForm::Keyword, BlockRole::Opens, BlockKind::SingleLineIf)
      .statement("GOTO X", "GOTO")
      .line("ELSE PRINT 2").statement("ELSE PRINT 2", "ELSE", StatementForm::Keyword, BlockRole::Continues)
      .statement("PRINT 2", "PRINT").piece("2")
      .line("ENDIF").statement("ENDIF", "ENDIF", StatementForm::Keyword, BlockRole::Closes)
      .line("END").statement("END", "END");
  EXPECT_EQ(script.formatted(), "IF (A) THEN PRINT 1\n  IF (B) GOTO X\nELSE PRINT 2\nENDIF\nEND\n");
}

struct SpacingCase {
  const char* written;
  const char* keyword;
  std::vector<const char*> pieces;  // expressions of the statement
  // Without the line end, which the test adds.
  const char* expected;
};

class StatementSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(StatementSpacing, OneBlankAroundBinaryOperatorsAndAfterCommasNoneInsideParentheses) {
  const SpacingCase& spacing = GetParam();
  ModelBuilder script;
  // An empty keyword stands for an assignment that begins with its variable.
  script.line(spacing.written).statement(spacing.written, spacing.keyword,
                                         *spacing.keyword == 0 ? StatementForm::ImplicitAssignment : StatementForm::Keyword);
  for (const char* piece : spacing.pieces) script.piece(piece);
  EXPECT_EQ(script.formatted(), std::string(spacing.expected) + "\n");
}

// A minus or ! before an operand stays attached, and the sign in $-5.00 is part of the number.
// Blanks inside a string are kept, even at the line's end when the string is not closed. In the
// "if(a)then" case the words are passed as an expression, so they stay in lower case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementSpacing,
    ::testing::Values(
        SpacingCase{"x=1+2*3", "", {"x", "1+2*3"}, "x = 1 + 2 * 3"},
        SpacingCase{"x  =  ( a+b )  *  -c", "", {"x", "( a+b )  *  -c"}, "x = (a + b) * -c"},
        SpacingCase{"print  a ,b,  \"x  ,y\"", "print", {"a", "b", "\"x  ,y\""}, "PRINT a, b, \"x  ,y\""},
        SpacingCase{"println -1, !t, a<>b", "println", {"-1", "!t", "a<>b"}, "PRINTLN -1, !t, a <> b"},
        SpacingCase{"x=y>=z&&w", "", {"x", "y>=z&&w"}, "x = y >= z && w"},
        SpacingCase{"m = $-5.00+$1.50", "", {"m", "$-5.00+$1.50"}, "m = $-5.00 + $1.50"},
        SpacingCase{"if(a)then", "", {"if(a)then"}, "if(a) then"},
        SpacingCase{"end  if", "end  if", {}, "END IF"},
        SpacingCase{"x = \"open  ", "", {"x", "\"open  "}, "x = \"open  "}),
    [](const ::testing::TestParamInfo<SpacingCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ScriptLayout, DeclaredBoundsTakeNoBlanksAndCommentsKeepTheirTextAndGap) {
  ModelBuilder script;
  script.line("integer  grid(3,4) , i     ; the board  ", "; the board  ")
      .statement("integer  grid(3,4) , i", "integer")
      .piece("grid(3,4)", PieceKind::Declared)
      .piece("i", PieceKind::Declared);
  // The comma between bounds gets no blank, but the one between declared items does. The five
  // blanks before the comment stay, and those after it are trimmed.
  EXPECT_EQ(script.formatted(), "INTEGER grid(3,4), i     ; the board\n");
}

TEST(ScriptLayout, CaseOfKeywordsFunctionsAndConstantsAndSpellingOfNames) {
  ModelBuilder script;
  script.line("String MyName").statement("String MyName", "String").piece("MyName", PieceKind::Declared)
      .name("MyName", NameRole::Declaration).declares()
      .line("myname = u_name() + True").statement("myname = u_name() + True", "")
      .piece("myname", PieceKind::AssignedVariable).piece("u_name() + True")
      .name("myname", NameRole::Write, 0).name("u_name", NameRole::Function, 0).name("True", NameRole::Constant, 0)
      .line("Print my name, \"\xC3\xA4x\"").statement("Print my name, \"\xC3\xA4x\"", "Print").piece("my name").piece("\"\xC3\xA4x\"")
      .name("my name", NameRole::Read, 0);
  // By default functions and constants follow the keywords into capitals, while variables keep the
  // spelling of each use.
  EXPECT_EQ(script.formatted(), "STRING MyName\nmyname = U_NAME() + TRUE\nPRINT my name, \"\xC3\xA4x\"\n");

  FormatOptions declared;
  declared.names = NameSpelling::AsDeclared;
  declared.keywordCase = KeywordCase::Lower;
  // "my name" becomes MyName because its target is variable 0. The function and the constant also
  // carry target 0 but are not respelled from that variable; they follow the keyword case.
  EXPECT_EQ(script.formatted(declared), "string MyName\nMyName = u_name() + true\nprint MyName, \"\xC3\xA4x\"\n");

  FormatOptions keep;
  keep.keywordCase = KeywordCase::AsWritten;
  EXPECT_EQ(script.formatted(keep), "String MyName\nmyname = u_name() + True\nPrint my name, \"\xC3\xA4x\"\n");
}

TEST(ScriptLayout, RespellingNeverTouchesAByteAbove127) {
  ModelBuilder script;
  script.line("INTEGER \xC4X").statement("INTEGER \xC4X", "INTEGER").piece("\xC4X", PieceKind::Declared)
      .name("\xC4X", NameRole::Declaration).declares()
      .line("\xE4x = 1").statement("\xE4x = 1", "").piece("\xE4x", PieceKind::AssignedVariable).piece("1")
      .name("\xE4x", NameRole::Write, 0);
  // The second name points at the first one's variable, so respelling would otherwise replace it;
  // even its plain letter x stays as written.
  FormatOptions declared;
  declared.names = NameSpelling::AsDeclared;
  // The country's table may fold the two bytes together, but the formatter does not.
  EXPECT_EQ(script.formatted(declared), "INTEGER \xC4X\n\xE4x = 1\n");
}

TEST(ScriptLayout, BlankRunsShortenedButNeverAfterAComment) {
  ModelBuilder script;
  script.line("BEEP").statement("BEEP", "BEEP")
      .line("").line("   ").line("")
      .line("' note", "' note")
      .line("").line("")
      .line("BEEP").statement("BEEP", "BEEP");
  // The three blank lines before the comment shrink to one, while the two after it both stay.
  EXPECT_EQ(script.formatted(), "BEEP\n\n' note\n\n\nBEEP\n");
  FormatOptions two;
  two.maxBlankLines = 2;
  EXPECT_EQ(script.formatted(two), "BEEP\n\n\n' note\n\n\nBEEP\n");
  // With the line count kept, all three blank lines remain, though the one made of blanks is still
  // emptied.
  EXPECT_EQ(script.formatted({}, true), "BEEP\n\n\n\n' note\n\n\nBEEP\n");
}

TEST(ScriptLayout, LineEndsAsWrittenOrAllOneKindAndWhatFollowsCtrlZStays) {
  ModelBuilder script;
  script.line("beep  ", {}, "\r\n").statement("beep", "beep")
      .line("beep", {}, "\n").statement("beep", "beep")
      .line("beep", {}, "\r").statement("beep", "beep")
      .line("beep", {}, "").statement("beep", "beep")
      .tail("\x1A  junk\n");
  // A lone carriage return also ends a line, and the last line gains no line end.
  EXPECT_EQ(script.formatted(), "BEEP\r\nBEEP\nBEEP\rBEEP\x1A  junk\n");
  FormatOptions lf;
  lf.lineEnds = LineEnds::Lf;
  EXPECT_EQ(script.formatted(lf), "BEEP\nBEEP\nBEEP\nBEEP\x1A  junk\n");
  FormatOptions crlf;
  crlf.lineEnds = LineEnds::CrLf;
  crlf.trimTrailingBlanks = false;
  // The line feed after the Ctrl-Z is not converted, as it belongs to no line of the model.
  EXPECT_EQ(script.formatted(crlf), "BEEP  \r\nBEEP\r\nBEEP\r\nBEEP\x1A  junk\n");
}

TEST(ScriptLayout, OnlyTheLinesAskedForChange) {
  ModelBuilder script;
  script.line("beep").statement("beep", "beep").line("beep").statement("beep", "beep");
  const ScriptLayout layout = layoutScript(script.source(), script.model(), {}, false);
  EXPECT_EQ(assembleText(script.source(), script.model(), layout, {}, {false, true}), "beep\nBEEP\n");
  EXPECT_TRUE(lineChanges(script.source(), script.model(), layout, {}, 0));
}

}  // namespace
}  // namespace zolc::format
