// The script model that compileBuffer records, against the compile itself:
// the lines and compiler lines as the reader ends them, statements whose
// spans hold the text the compile read for them, one place per diagnostic,
// and a compile that writes, prints and reports the same with a model as
// without one.
#include "context/script_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/buffer_compile.h"
#include "files/buffered_file.h"
#include "source/source_passes.h"
#include "statements/statement_dispatch.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_table.h"
#include "tests/support/feature_program.h"
#include "tests/support/random_program.h"
#include "tests/support/test_files.h"

namespace zolc {
namespace {

namespace fs = std::filesystem;

// Runs normaliseLine over a copy of the bytes, which it edits in place. quoteOpen and balance
// start afresh on each call, so the text is read as if it began outside quotes and brackets. That
// matters when only part of a line is passed: a piece cut from inside a string comes out
// differently than it does within its whole line.
std::string normalised(std::string_view raw) {
  std::string text(raw);
  bool quoteOpen = false;
  int balance = 0;
  normaliseLine(text, Country(), quoteOpen, balance);
  return text;
}

// Spans are byte offsets with an exclusive end, so {1, 6} in ":START" gives "START". The result is
// a view into source and holds only as long as those bytes do.
std::string_view bytesOf(std::string_view source, SourceSpan span) { return source.substr(span.begin, span.size()); }

// The source as the reader sees it: up to the first Ctrl-Z.
std::string_view readable(std::string_view source) { return source.substr(0, source.find('\x1a')); }

// The compiler lines as the reader hands them out, each up to its NUL.
std::vector<std::string> readerLines(std::string_view source) {
  // Reads the same bytes through BufferedFile itself, so the model's compiler lines are compared
  // with what the reader really returns and not with a second splitting rule written here. The
  // whole source goes in, Ctrl-Z included, and the reader finds the end by itself.
  BufferedFile file;
  file.openSource(std::make_unique<MemoryByteSource>(source));
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    const LineResult result = file.readLine(line, LineBufferSize + 1);
    // Only these two results end the loop; a line returned with any other result is kept, so one
    // physical line read in several pieces gives several entries.
    if (result == LineResult::EndOfFile || result == LineResult::ReadError) break;
    lines.push_back(line);
  }
  return lines;
}

// The end of compiler line n's piece (n from 1).
std::uint32_t pieceEnd(const ScriptModel& model, std::size_t n) {
  // Compiler lines are numbered from 1 but stored from 0, hence n - 1 for this piece and n for the
  // one after it.
  const CompilerLinePiece& piece = model.compilerLines[n - 1];
  const std::uint32_t lineEnd = model.lines[piece.physicalLine].text.end;
  // A piece stops where the next one begins if both come from the same physical line, otherwise at
  // the end of that line's text. For a line of 2108 bytes cut at 2048, the first piece ends 2048
  // bytes in and the second at text.end. A piece that begins at text.end is empty.
  if (n < model.compilerLines.size() && model.compilerLines[n].physicalLine == piece.physicalLine) {
    return model.compilerLines[n].begin;
  }
  return lineEnd;
}

// Everything the model says of the source's lines and statements holds of the bytes.
void checkModel(std::string_view source, const ScriptModel& model, const BufferCompileResult& result) {
  // The first 80 bytes of the source go into the failure messages, to tell which of many sources
  // failed.
  const std::string context(source.substr(0, 80));
  ASSERT_TRUE(model.complete) << context;
  const std::string_view bytes = readable(source);

  // Lines: one after the other over the whole source, each ended as the reader ends lines.
  std::uint32_t position = 0;
  // Runs along with the lines as the number of the next compiler line, counted from 1, while
  // physical lines are counted from 0.
  std::uint32_t compilerLine = 1;
  for (std::size_t index = 0; index < model.lines.size(); ++index) {
    const ModelLine& line = model.lines[index];
    // Each line must begin exactly where the one before it and its line end stopped. Together with
    // the check of position after the loop this leaves no gap, overlap or lost byte.
    ASSERT_EQ(line.text.begin, position) << context;
    const std::string_view text = bytesOf(bytes, line.text);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string_view::npos) << context;
    const std::string_view end = bytes.substr(line.text.end, line.lineEnd);
    // lineEnd is a count of bytes, 0 to 2. An empty end is allowed for the last line alone, where
    // the source stops without a line end.
    EXPECT_TRUE(end == "\r\n" || end == "\r" || end == "\n" || (end.empty() && index + 1 == model.lines.size()))
        << context;
    // A carriage return followed by a line feed has to be taken as one end of two bytes. Taken as
    // a lone "\r", it would leave the "\n" to make an extra empty line and shift every later line
    // number.
    if (end == "\r") {
      EXPECT_FALSE(line.text.end + 1 < bytes.size() && bytes[line.text.end + 1] == '\n');
    }
    // Blank means nothing but spaces and tabs, or nothing at all. A line that holds only a comment
    // is not blank.
    EXPECT_EQ(line.blank, text.find_first_not_of(" \t") == std::string_view::npos) << context;
    EXPECT_EQ(line.firstCompilerLine, compilerLine) << context;
    if (!line.comment.empty()) {
      EXPECT_TRUE(bytes[line.comment.begin] == ';' || bytes[line.comment.begin] == '\'') << context;
      EXPECT_TRUE(line.text.begin <= line.comment.begin && line.comment.end <= line.text.end) << context;
    }
    while (compilerLine <= model.compilerLines.size() && model.compilerLines[compilerLine - 1].physicalLine == index) {
      ++compilerLine;
    }
    position = line.text.end + line.lineEnd;
  }
  // bytes ends before the first Ctrl-Z, so the lines have to cover everything up to it and nothing
  // after it.
  EXPECT_EQ(position, bytes.size()) << context;

  // Compiler lines: the reader's pieces, byte for byte up to a NUL.
  const std::vector<std::string> pieces = readerLines(source);
  // Fatal, because the loop below indexes both lists by the same n.
  ASSERT_EQ(model.compilerLines.size(), pieces.size()) << context;
  for (std::size_t n = 1; n <= pieces.size(); ++n) {
    std::string_view piece = bytes.substr(model.compilerLines[n - 1].begin, pieceEnd(model, n) - model.compilerLines[n - 1].begin);
    piece = piece.substr(0, piece.find('\0'));
    EXPECT_EQ(piece, pieces[n - 1]) << context << " compiler line " << n;
  }

  // Statements: inside their line, in order, each span's bytes normalising
  // to a tail of its piece's normalised text that begins with its keyword.
  for (std::size_t index = 0; index < model.statements.size(); ++index) {
    const ModelStatement& statement = model.statements[index];
    // These bounds are fatal since the indexes are used straight away; compilerLine counts from 1,
    // so 0 would wrap at the subtraction below.
    ASSERT_LT(statement.line, model.lines.size());
    ASSERT_GE(statement.compilerLine, 1u);
    ASSERT_LE(statement.compilerLine, model.compilerLines.size());
    EXPECT_EQ(model.compilerLines[statement.compilerLine - 1].physicalLine, statement.line);
    const std::uint32_t begin = model.compilerLines[statement.compilerLine - 1].begin;
    const std::uint32_t end = pieceEnd(model, statement.compilerLine);
    ASSERT_TRUE(begin <= statement.span.begin && statement.span.end <= end) << context << " statement " << index;
    ASSERT_FALSE(statement.span.empty()) << context << " statement " << index;
    // The reader's line stops at a NUL, so the piece is cut there before normalising. Otherwise
    // bytes the compile did not read would follow the statement and the comparison of tails would
    // fail.
    std::string_view pieceBytes = bytes.substr(begin, end - begin);
    pieceBytes = pieceBytes.substr(0, pieceBytes.find('\0'));
    const std::string line = normalised(pieceBytes);
    const std::string text = normalised(bytesOf(bytes, statement.span));
    // Must come before the substr below: with a longer text the unsigned difference would wrap to
    // a huge position and substr would throw instead of reporting a failure.
    ASSERT_GE(line.size(), text.size()) << context;
    // The piece's comment is cut from both.
    EXPECT_EQ(line.substr(line.size() - text.size()), text) << context << " statement " << index;
    // Statements are stored in source order, and their code is laid down in the same order. The
    // comparison allows equal values, since a statement may emit no code and share its codeBegin
    // with the next.
    if (index > 0) {
      EXPECT_GE(statement.span.begin, model.statements[index - 1].span.begin);
      EXPECT_GE(statement.codeBegin, model.statements[index - 1].codeBegin);
    }
    EXPECT_LE(statement.codeBegin, statement.codeEnd);
    // A carried statement is one that stands inside another on the same line. In "IF (A) GOTO X"
    // the GOTO begins later than its carrier, but both end at the same byte, so the begin is
    // compared strictly and the end is not. The carrier also has the lower index.
    if (statement.carrier != NoModelIndex) {
      ASSERT_LT(statement.carrier, index);
      const ModelStatement& carrier = model.statements[statement.carrier];
      EXPECT_EQ(carrier.line, statement.line);
      EXPECT_TRUE(carrier.span.begin < statement.span.begin && statement.span.end <= carrier.span.end)
          << context << " statement " << index;
    }
    switch (statement.form) {
      case StatementForm::Keyword: {
        // Row is an index into statementTable and is -1 for a label, so it is checked before the
        // cast to an unsigned type.
        ASSERT_GE(statement.row, 0);
        ASSERT_FALSE(statement.keyword.empty());
        EXPECT_EQ(statement.keyword.begin, statement.span.begin);
        std::string keyword(statementTable[static_cast<std::size_t>(statement.row)].keyword);
        EXPECT_EQ(normalised(bytesOf(bytes, statement.keyword)), keyword) << context;
        EXPECT_EQ(text.substr(0, keyword.size()), keyword) << context;
        break;
      }
      case StatementForm::ImplicitAssignment:
        // An assignment written without its keyword, such as "A = 1", takes the row of LET but has
        // an empty keyword span, since there are no bytes for it to cover.
        EXPECT_EQ(statementTable[static_cast<std::size_t>(statement.row)].keyword, "LET ");
        EXPECT_TRUE(statement.keyword.empty());
        break;
      case StatementForm::Label:
        EXPECT_EQ(statement.row, -1);
        EXPECT_EQ(text.front(), ':');
        break;
    }
  }
  for (std::size_t index = 0; index < model.lines.size(); ++index) {
    // The range is half open, first up to but not including last, so a line without statements
    // gives two equal numbers and the loop does not run.
    const auto [first, last] = model.statementsOfLine(static_cast<std::uint32_t>(index));
    for (std::uint32_t statement = first; statement < last; ++statement) EXPECT_EQ(model.statements[statement].line, index);
  }

  // Pieces: inside their statement, each normalising to a piece of its text.
  for (std::size_t index = 0; index < model.statements.size(); ++index) {
    const ModelStatement& statement = model.statements[index];
    // A statement's pieces are a run in one shared list, given by first index and count. The sum
    // may equal the size of the list when the run ends it.
    ASSERT_LE(statement.firstPiece + statement.pieceCount, model.pieces.size());
    for (std::uint32_t p = statement.firstPiece; p < statement.firstPiece + statement.pieceCount; ++p) {
      const ModelPiece& piece = model.pieces[p];
      EXPECT_TRUE(statement.span.begin <= piece.span.begin && piece.span.end <= statement.span.end)
          << context << " statement " << index << " piece " << p;
      // Without blanks, and outside quotes: a piece that FOR cuts inside
      // quotes is normalised otherwise on its own.
      if (bytesOf(bytes, statement.span).find('"') != std::string_view::npos) continue;
      // Blanks are dropped from both sides because a piece normalised alone may keep or lose
      // blanks differently at its edges than it does within the statement.
      const auto squeezed = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; }), text.end());
        return text;
      };
      const std::string text = squeezed(normalised(bytesOf(bytes, statement.span)));
      const std::string pieceText = squeezed(normalised(bytesOf(bytes, piece.span)));
      EXPECT_NE(text.find(pieceText), std::string::npos) << context;
    }
  }

  // Names: in source order, apart, inside their statement, spelling what they name.
  for (std::size_t index = 0; index < model.names.size(); ++index) {
    const ModelName& name = model.names[index];
    ASSERT_LT(name.statement, model.statements.size());
    const ModelStatement& statement = model.statements[name.statement];
    EXPECT_TRUE(statement.span.begin <= name.span.begin && name.span.end <= statement.span.end)
        << context << " name " << index;
    ASSERT_FALSE(name.span.empty()) << context << " name " << index;
    // Names must not overlap, but they may touch: the end of one may equal the begin of the next,
    // as the ends are exclusive.
    if (index > 0) {
      EXPECT_LE(model.names[index - 1].span.end, name.span.begin) << context << " name " << index;
    }
    // A name that begins where the one before it ends is found at its second byte.
    if (index == 0 || model.names[index - 1].span.end < name.span.begin) {
      EXPECT_EQ(model.nameAt(name.span.begin), index);
    } else if (name.span.size() > 1) {
      EXPECT_EQ(model.nameAt(name.span.begin + 1), index);
    }
    // Brings the name to the form the variable table uses: normalised and without blanks, so "my
    // var" becomes "MYVAR". Both spellings of a name in a script then compare equal to one entry.
    std::string written = normalised(bytesOf(bytes, name.span));
    written.erase(std::remove(written.begin(), written.end(), ' '), written.end());
    switch (name.role) {
      case NameRole::Declaration:
        ASSERT_LT(name.target, model.variables.size());
        // The link holds both ways: the name points at its variable, and the variable points back
        // at this very name as its declaration.
        EXPECT_EQ(model.variables[name.target].declaration, index);
        // Variable names are kept to 32 characters, so a longer written name is cut before it is
        // compared.
        EXPECT_EQ(written.substr(0, 32), model.variables[name.target].name) << context;
        break;
      case NameRole::Read:
      case NameRole::Write:
      case NameRole::ReadWrite:
        // A name that stands for no known variable has no target, as with an undeclared name in a
        // source that fails to compile. Its spelling then has nothing to be compared with.
        if (name.target != NoModelIndex) {
          ASSERT_LT(name.target, model.variables.size());
          EXPECT_EQ(written.substr(0, 32), model.variables[name.target].name) << context << " name " << index;
        }
        break;
      case NameRole::LabelDefinition:
      case NameRole::JumpTarget:
        if (name.target != NoModelIndex) {
          ASSERT_LT(name.target, model.labels.size());
          // Label names can keep their blanks, unlike variable names, so they are taken out of a
          // copy here before the comparison.
          std::string label = model.labels[name.target].name;
          label.erase(std::remove(label.begin(), label.end(), ' '), label.end());
          // The name check cuts a plain name to 32 characters.
          EXPECT_TRUE(written == label || written.substr(0, 32) == label) << context << written << " " << label;
        }
        break;
      case NameRole::Function:
        // For this role target is an index into expressionTable, whose function names include the
        // opening bracket: "LEN" in the source matches "LEN(".
        EXPECT_EQ(written + "(", expressionTable[name.target].name) << context;
        break;
      case NameRole::Constant:
        EXPECT_EQ(written, predefinedConstants[name.target].name) << context;
        break;
    }
  }
  for (const ModelLabel& label : model.labels) {
    // Each label must lead back to a name with the role of a definition; a jump to a label does
    // not make one.
    ASSERT_LT(label.definition, model.names.size());
    EXPECT_EQ(model.names[label.definition].role, NameRole::LabelDefinition);
  }

  // Jumps: the target word holds the position of the label named.
  if (result.program) {
    const std::vector<std::uint8_t>& program = *result.program;
    ASSERT_GE(program.size(), model.codeSize);
    // Code positions in the model count from the start of the code, which is the last codeSize
    // bytes of the program. head is the distance to add: a program of 100 bytes with 60 of code
    // has its position 0 at byte 40.
    const std::size_t head = program.size() - model.codeSize;
    for (const ModelJump& jump : model.jumps) {
      ASSERT_LT(jump.name, model.names.size());
      EXPECT_EQ(model.names[jump.name].role, NameRole::JumpTarget);
      // With a program written, every jump must have found its label; elsewhere an unresolved jump
      // is allowed to hold NoModelIndex.
      ASSERT_NE(jump.label, NoModelIndex) << context;
      ASSERT_LT(head + jump.targetWord + 1, program.size());
      // Words are stored low byte first, so the bytes 0x34 0x12 read as 0x1234.
      const auto word = static_cast<std::uint16_t>(program[head + jump.targetWord] | program[head + jump.targetWord + 1] << 8);
      EXPECT_EQ(word, model.labels[jump.label].codePosition) << context;
    }
  }

  // Blocks: their statements name them, and the code's jumps agree.
  for (std::uint32_t index = 0; index < model.blocks.size(); ++index) {
    const ModelBlock& block = model.blocks[index];
    ASSERT_LT(block.opening, model.statements.size()) << context;
    const ModelStatement& opening = model.statements[block.opening];
    EXPECT_EQ(opening.block, index) << context << " block " << index;
    EXPECT_EQ(opening.blockRole, BlockRole::Opens) << context << " block " << index;
    // Blocks are numbered as they open, so an enclosing block has a lower index than those inside
    // it.
    EXPECT_TRUE(block.parent == NoModelIndex || block.parent < index);
    const bool singleLine = block.kind == BlockKind::SingleLineIf || block.kind == BlockKind::SingleLineWhile;
    if (singleLine) {
      // The single-line forms open and close with one statement, so both fields name it and the
      // checks of a separate closing statement are skipped below.
      EXPECT_EQ(block.closing, block.opening);
    }
    if (result.program && result.exitCode != 4) {
      EXPECT_NE(block.closing, NoModelIndex) << context << " block " << index;
    }
    // A block left open has no closing statement to look at. This is possible when the compile
    // failed, so it is passed over and not reported.
    if (block.closing == NoModelIndex || singleLine) continue;
    ASSERT_LT(block.closing, model.statements.size());
    const ModelStatement& closing = model.statements[block.closing];
    EXPECT_GT(block.closing, block.opening);
    EXPECT_EQ(closing.block, index);
    EXPECT_EQ(closing.blockRole, BlockRole::Closes);
    if (!result.program) continue;
    const std::vector<std::uint8_t>& program = *result.program;
    const std::size_t head = program.size() - model.codeSize;
    // The last two bytes of a statement's code, low byte first. For the block statements below
    // this word is a jump target, which lets the block structure be compared with the code
    // actually written.
    const auto lastWord = [&](const ModelStatement& statement) {
      return static_cast<std::uint16_t>(program[head + statement.codeEnd - 2] | program[head + statement.codeEnd - 1] << 8);
    };
    switch (block.kind) {
      case BlockKind::While:
        // The closing statement jumps back to the first byte of the WHILE, so that its condition
        // is worked out again on each round.
        EXPECT_EQ(lastWord(closing), opening.codeBegin) << context;
        break;
      case BlockKind::For:
        // The loop goes back to somewhere within the code of the FOR, from its begin up to but not
        // including its end. The exact place is left open, so only the range is checked.
        EXPECT_GE(lastWord(closing), opening.codeBegin) << context;
        EXPECT_LT(lastWord(closing), opening.codeEnd) << context;
        break;
      case BlockKind::If: {
        // Finds the next statement of this same block, which is a continuing one such as ELSE, or
        // the closing one. Statements of nested blocks carry their own block's index and are
        // stepped over.
        std::uint32_t next = block.opening + 1;
        while (next < model.statements.size() && model.statements[next].block != index) ++next;
        ASSERT_LT(next, model.statements.size());
        // The word that ends the opening statement is where control goes when the condition fails.
        // It must lead to that next statement of the block, either at its first byte or four bytes
        // further on.
        const std::uint16_t exit = lastWord(opening);
        EXPECT_TRUE(exit == model.statements[next].codeBegin || exit == model.statements[next].codeBegin + 4)
            << context << " block " << index;
        break;
      }
      default:
        break;
    }
  }

  // Diagnostics: one place for each, within the source and its line.
  ASSERT_EQ(model.diagnostics.size(), result.diagnostics.size()) << context;
  for (std::size_t index = 0; index < model.diagnostics.size(); ++index) {
    const ModelDiagnostic& diagnostic = model.diagnostics[index];
    EXPECT_LE(diagnostic.span.begin, diagnostic.span.end);
    EXPECT_LE(diagnostic.span.end, bytes.size());
    // An empty source has no lines, so a diagnostic there has no line to lie within.
    if (!model.lines.empty()) {
      ASSERT_LT(diagnostic.line, model.lines.size());
      const ModelLine& line = model.lines[diagnostic.line];
      // A diagnostic's span may reach into the line end, which a statement's span may not.
      EXPECT_TRUE(line.text.begin <= diagnostic.span.begin && diagnostic.span.end <= line.text.end + line.lineEnd)
          << context << " diagnostic " << index;
    }
    // Related places are a run in one shared list, like the pieces of a statement; most useful for
    // messages that point at a second place, such as a first definition.
    EXPECT_LE(diagnostic.firstRelated + diagnostic.relatedCount, model.related.size());
  }
}

// The compile with a model: the same as without, the model as checkModel
// wants it, and the same model a second time.
ScriptModel compileAndCheck(std::string_view source) {
  // Only EXPECT is used in this function, since ASSERT needs a function that returns void. A fatal
  // failure in checkModel leaves checkModel alone and the rest here still runs, so callers check
  // the sizes of lists themselves before they index them.
  ScriptModel model;
  const BufferCompileResult with = compileBuffer("TEST.ZOS", source, Country(), true, &model);
  const BufferCompileResult without = compileBuffer("TEST.ZOS", source);
  const std::string context(source.substr(0, 80));
  EXPECT_EQ(with.exitCode, without.exitCode) << context;
  EXPECT_EQ(with.program, without.program) << context;
  EXPECT_EQ(with.console, without.console) << context;
  EXPECT_EQ(with.diagnostics.size(), without.diagnostics.size()) << context;
  // Goes up to the shorter list, so that a difference in count is reported as a failure above and
  // does not lead to a read past the end here.
  for (std::size_t i = 0; i < std::min(with.diagnostics.size(), without.diagnostics.size()); ++i) {
    EXPECT_EQ(with.diagnostics[i].line, without.diagnostics[i].line);
    EXPECT_EQ(with.diagnostics[i].code, without.diagnostics[i].code);
    EXPECT_EQ(with.diagnostics[i].substitution, without.diagnostics[i].substitution);
  }
  checkModel(source, model, with);
  ScriptModel again;
  // The fourth argument differs from the first compile on purpose of comparison: the model must
  // come out equal whether it is true or false.
  compileBuffer("TEST.ZOS", source, Country(), false, &again);
  EXPECT_TRUE(model == again) << context;
  return model;
}

std::vector<std::string> caseSources() {
  std::vector<std::string> sources;
  // The sources are taken as they are found, scripts that fail to compile included, since the
  // checks hold for both.
  for (const fs::path& path : testing::sourcesIn({"examples", "tests/cases", "tests/data"})) {
    sources.push_back(testing::contents(path.string()));
  }
  return sources;
}

TEST(ScriptModel, CaseFilesAndExamples) {
  for (const std::string& source : caseSources()) compileAndCheck(source);
}

TEST(ScriptModel, RandomPrograms) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) compileAndCheck(testing::randomProgram(seed));
}

TEST(ScriptModel, FeaturePrograms) {
  // Every third seed sets the second argument, which makes 13 of the 40 programs.
  for (std::uint32_t seed = 1; seed <= 40; ++seed) compileAndCheck(testing::featureProgram(seed, seed % 3 == 0).source);
}

TEST(ScriptModel, LineEndsOfEveryKind) {
  const std::string source = "INTEGER A\r\nA = 1\rPRINT A\n\n  \t \r\n' a comment\r\n\rPRINT A ; done";
  const ScriptModel model = compileAndCheck(source);
  ASSERT_EQ(model.lines.size(), 8u);
  EXPECT_EQ(model.lines[0].lineEnd, 2u);
  EXPECT_EQ(model.lines[1].lineEnd, 1u);
  EXPECT_EQ(model.lines[2].lineEnd, 1u);
  EXPECT_TRUE(model.lines[3].blank);
  EXPECT_TRUE(model.lines[4].blank);
  EXPECT_FALSE(model.lines[5].blank);
  EXPECT_EQ(bytesOf(source, model.lines[5].comment), "' a comment");
  EXPECT_TRUE(model.lines[6].blank);
  EXPECT_EQ(model.lines[7].lineEnd, 0u);
  EXPECT_EQ(bytesOf(source, model.lines[7].comment), "; done");
  // Four statements from eight lines: the three blank lines and the comment line add none.
  ASSERT_EQ(model.statements.size(), 4u);
  // The span stops at the last byte of the statement itself, so the blank before the comment is
  // outside it.
  EXPECT_EQ(bytesOf(source, model.statements[3].span), "PRINT A");
  EXPECT_EQ(bytesOf(source, model.statements[3].keyword), "PRINT");
  EXPECT_EQ(bytesOf(source, model.statements[1].span), "A = 1");
  EXPECT_EQ(model.statements[1].form, StatementForm::ImplicitAssignment);
}

TEST(ScriptModel, LongLinesCountOncePerPiece) {
  // 7 + 2100 + 1 = 2108 bytes, so the line is cut after 2048 and takes two compiler lines, 2 and
  // 3.
  const std::string longLine = "PRINT \"" + std::string(2100, 'x') + "\"";
  const std::string exact(2048, ' ');
  // The last 4096 bytes have no line end and make two full pieces, 7 and 8, with no empty one
  // after them, which gives the total of 8.
  const std::string source = "INTEGER A\n" + longLine + "\n" + exact + "\nPRINT A\n" + std::string(4096, 'A');
  const ScriptModel model = compileAndCheck(source);
  ASSERT_EQ(model.lines.size(), 5u);
  EXPECT_EQ(model.lines[1].firstCompilerLine, 2u);
  EXPECT_EQ(model.lines[2].firstCompilerLine, 4u);
  EXPECT_EQ(model.lines[3].firstCompilerLine, 6u);
  EXPECT_EQ(model.compilerLines.size(), 8u);
  EXPECT_EQ(model.compilerLines[2].begin, model.lines[1].text.begin + 2048);
}

TEST(ScriptModel, CommentsWhereverTheyStand) {
  // The comment's search steps over bytes in groups: a comment, a quote or a
  // NUL at every place in the first groups, with quoted comment characters before.
  for (std::size_t blanks = 0; blanks < 20; ++blanks) {
    const std::string padding(blanks, ' ');
    // The four lines each try one case: a comment after plain text, one after a string that holds
    // both comment characters, a comment character inside quotes, and one behind a NUL. The last
    // two have no comment, as a quoted character starts none and the line's text ends at the NUL.
    const std::string source = "PRINT 1" + padding + "' one\n" + "PRINT \"a;b'c\"" + padding + "; two\n" +
                               "PRINT \"" + padding + "'\"\n" + std::string("PRINT 2") + padding +
                               std::string(1, '\0') + "' three\n";
    const ScriptModel model = compileAndCheck(source);
    ASSERT_EQ(model.lines.size(), 4u);
    EXPECT_EQ(bytesOf(source, model.lines[0].comment), "' one") << blanks;
    EXPECT_EQ(bytesOf(source, model.lines[1].comment), "; two") << blanks;
    EXPECT_TRUE(model.lines[2].comment.empty()) << blanks;
    EXPECT_TRUE(model.lines[3].comment.empty()) << blanks;
  }
}

TEST(ScriptModel, NothingAfterControlZ) {
  const std::string source = std::string("PRINT 1\r\nPRINT 2\x1a\r\nPRINT 3\r\n", 28);
  const ScriptModel model = compileAndCheck(source);
  ASSERT_EQ(model.lines.size(), 2u);
  EXPECT_EQ(model.lines[1].lineEnd, 0u);
  EXPECT_EQ(model.statements.size(), 2u);
}

TEST(ScriptModel, NulEndsTheLinesText) {
  // The length is given because the literal holds a NUL; without it the string would stop after
  // the 7 bytes of "PRINT 1".
  const std::string source = std::string("PRINT 1\0 GARBAGE\nPRINT 2\n", 25);
  const ScriptModel model = compileAndCheck(source);
  ASSERT_EQ(model.statements.size(), 2u);
  EXPECT_EQ(bytesOf(source, model.statements[0].span), "PRINT 1");
}

TEST(ScriptModel, CarriedStatements) {
  const std::string source =
      "INTEGER A\n"
      "IF (A) GOTO X\n"
      "  if [a]  then   print  a ; c\n"
      "ELSE  PRINT \"a  b\"\n"
      "ENDIF\n"
      ":X\n"
      "FOR A = 1 TO 3\n"
      "NEXT\n";
  const ScriptModel model = compileAndCheck(source);
  // IF, IF and ELSE each carry one statement, so they count twice: 11 statements from 8 lines,
  // with the carried one directly after its carrier.
  ASSERT_EQ(model.statements.size(), 11u);
  EXPECT_EQ(bytesOf(source, model.statements[1].span), "IF (A) GOTO X");
  EXPECT_EQ(bytesOf(source, model.statements[2].span), "GOTO X");
  EXPECT_EQ(model.statements[2].carrier, 1u);
  // Spans keep the source's own case and blanks, and the outer one runs to the end of the
  // statement it carries, without the comment.
  EXPECT_EQ(bytesOf(source, model.statements[3].span), "if [a]  then   print  a");
  EXPECT_EQ(bytesOf(source, model.statements[4].span), "print  a");
  EXPECT_EQ(model.statements[4].carrier, 3u);
  EXPECT_EQ(bytesOf(source, model.statements[6].span), "PRINT \"a  b\"");
  EXPECT_EQ(model.statements[6].carrier, 5u);
  EXPECT_EQ(bytesOf(source, model.statements[7].keyword), "ENDIF");
  EXPECT_EQ(model.statements[8].form, StatementForm::Label);
  EXPECT_EQ(bytesOf(source, model.statements[9].span), "FOR A = 1 TO 3");
  // A FOR carries nothing, although NEXT belongs to it; that tie is held by the blocks and not by
  // carrier.
  EXPECT_EQ(model.statements[9].carrier, NoModelIndex);
  EXPECT_GT(model.statements[9].codeEnd, model.statements[9].codeBegin);
}

TEST(ScriptModel, DiagnosticsTakeTheirStatement) {
  const std::string source = "PRINT 1\n  PRINT B  ; x\nGOTO NOWHERE\n";
  ScriptModel model;
  const BufferCompileResult result = compileBuffer("TEST.ZOS", source, Country(), true, &model);
  checkModel(source, model, result);
  ASSERT_FALSE(result.diagnostics.empty());
  // The compile counts lines from 1 and the model from 0, so the same line is 2 here and 1 below.
  // The span is narrowed to the name at fault and does not cover the whole statement.
  EXPECT_EQ(result.diagnostics[0].line, 2);
  EXPECT_EQ(bytesOf(source, model.diagnostics[0].span), "B");
  EXPECT_EQ(model.diagnostics[0].line, 1u);
}

TEST(ScriptModel, NamesAsWritten) {
  const std::string source =
      "INTEGER MY VAR, B(3)\n"
      "my  var = b( 1 ) + LEN(\"x\") + TRUE\n"
      "IF (MY VAR) INTEGER LATE\n"
      "LATE = U_SEC\n"
      "PRINT NOBODY\n"
      "INPUT \"?\", MY VAR\n";
  const ScriptModel model = compileAndCheck(source);
  std::vector<std::string> seen;
  for (const ModelName& name : model.names) seen.push_back(std::string(bytesOf(source, name.span)));
  // Names in source order, as written. Keywords and the text within quotes are no names, so
  // neither x nor ? appears.
  const std::vector<std::string> expected = {"MY VAR", "B", "my  var", "b", "LEN", "TRUE", "MY VAR", "LATE",
                                             "LATE", "U_SEC", "NOBODY", "MY VAR"};
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(model.names.size(), expected.size());
  EXPECT_EQ(model.names[0].role, NameRole::Declaration);
  EXPECT_EQ(model.names[2].role, NameRole::Write);
  EXPECT_EQ(model.names[2].target, model.names[0].target);
  EXPECT_EQ(model.names[3].role, NameRole::Read);
  EXPECT_EQ(model.names[4].role, NameRole::Function);
  EXPECT_EQ(model.names[5].role, NameRole::Constant);
  EXPECT_EQ(model.names[7].role, NameRole::Declaration);
  // LATE is declared by the INTEGER that the IF carries. INTEGER and the assignment are statements
  // 0 and 1, so the IF is 2.
  EXPECT_EQ(model.statements[model.names[7].statement].carrier, 2u);
  EXPECT_EQ(model.names[8].target, model.names[7].target);
  EXPECT_TRUE(model.variables[model.names[9].target].predeclared);
  EXPECT_EQ(model.names[10].target, NoModelIndex);
  // INPUT both uses and sets its variable, hence the combined role.
  EXPECT_EQ(model.names[11].role, NameRole::ReadWrite);
  std::size_t predeclared = 0;
  for (const ModelVariable& variable : model.variables) predeclared += variable.predeclared ? 1 : 0;
  EXPECT_EQ(predeclared, 23u);
  // The 23 predeclared variables and the three from the source: MY VAR, B and LATE. NOBODY adds
  // none, although it is used.
  EXPECT_EQ(model.variables.size(), 26u);
}

TEST(ScriptModel, LabelsAndJumps) {
  const std::string source = ":START\nGOTO  my label\n: My Label\n:START\nGOSUB NOWHERE\nIF (1) GOTO START\n";
  ScriptModel model;
  const BufferCompileResult result = compileBuffer("TEST.ZOS", source, Country(), true, &model);
  checkModel(source, model, result);
  // The second START is reported and adds no entry, so the labels are START at 0 and My Label at
  // 1.
  ASSERT_EQ(model.labels.size(), 2u);
  EXPECT_EQ(model.labels[0].name, "START");
  ASSERT_EQ(model.jumps.size(), 3u);
  // The first jump stands before its label, so the link can only be made once the label has been
  // read. Case and the number of blanks do not matter: "my label" finds "My Label".
  EXPECT_EQ(model.jumps[0].label, 1u);
  EXPECT_EQ(bytesOf(source, model.names[model.jumps[0].name].span), "my label");
  EXPECT_EQ(model.jumps[1].label, NoModelIndex);
  EXPECT_EQ(model.jumps[2].label, 0u);
  // The second START: message 7, with the first definition related.
  ASSERT_GE(result.diagnostics.size(), 2u);
  EXPECT_EQ(result.diagnostics[0].code, 7);
  EXPECT_EQ(bytesOf(source, model.diagnostics[0].span), "START");
  EXPECT_EQ(model.diagnostics[0].line, 3u);
  ASSERT_EQ(model.diagnostics[0].relatedCount, 1u);
  // Byte 0 is the colon, so START covers bytes 1 to 5 and its exclusive end is 6.
  EXPECT_EQ(model.related[model.diagnostics[0].firstRelated].span, (SourceSpan{1, 6}));
  EXPECT_EQ(model.related[model.diagnostics[0].firstRelated].reason, RelatedReason::FirstDefinition);
}

TEST(ScriptModel, MissingLabelTakesItsJumpsName) {
  const std::string source = ":A\nGOTO A\nGOSUB  NOWHERE \nGOTO ELSEWHERE\n";
  ScriptModel model;
  const BufferCompileResult result = compileBuffer("TEST.ZOS", source, Country(), true, &model);
  checkModel(source, model, result);
  ASSERT_GE(result.diagnostics.size(), 2u);
  // Both missing labels are reported in the order of their jumps, each at the jump's own name
  // without the blanks around it. GOTO A finds its label and gives no message.
  EXPECT_EQ(result.diagnostics[0].code, 20);
  EXPECT_EQ(bytesOf(source, model.diagnostics[0].span), "NOWHERE");
  EXPECT_EQ(result.diagnostics[1].code, 20);
  EXPECT_EQ(bytesOf(source, model.diagnostics[1].span), "ELSEWHERE");
}

TEST(ScriptModel, Blocks) {
  const std::string source =
      "INTEGER I\n"
      "IF (I) THEN\n"
      "  WHILE (I) DO\n"
      "    FOR I = 1 TO 3\n"
      "    NEXT I\n"
      "  ENDWHILE\n"
      "ELSEIF (1)\n"
      "ELSE\n"
      "  IF (I) PRINT I\n"
      "  WHILE (I) I = 0\n"
      "END IF\n";
  const ScriptModel model = compileAndCheck(source);
  // Blocks are listed in the order they open: If 0, While 1, For 2, then the single-line IF and
  // WHILE as 3 and 4. A closed block is no parent any more, so block 3 belongs to block 0 and not
  // to the WHILE before it.
  ASSERT_EQ(model.blocks.size(), 5u);
  EXPECT_EQ(model.blocks[0].kind, BlockKind::If);
  EXPECT_EQ(bytesOf(source, model.statements[model.blocks[0].closing].span), "END IF");
  EXPECT_EQ(model.blocks[1].kind, BlockKind::While);
  EXPECT_EQ(model.blocks[1].parent, 0u);
  EXPECT_EQ(model.blocks[2].kind, BlockKind::For);
  EXPECT_EQ(model.blocks[2].parent, 1u);
  EXPECT_EQ(bytesOf(source, model.statements[model.blocks[2].closing].span), "NEXT I");
  const std::uint32_t next = model.nameAt(static_cast<std::uint32_t>(source.find("NEXT I") + 5));
  ASSERT_NE(next, NoModelIndex);
  EXPECT_EQ(model.names[next].role, NameRole::Write);
  EXPECT_EQ(model.variables[model.names[next].target].name, "I");
  EXPECT_EQ(model.blocks[3].kind, BlockKind::SingleLineIf);
  EXPECT_EQ(model.blocks[3].parent, 0u);
  EXPECT_EQ(model.blocks[4].kind, BlockKind::SingleLineWhile);
  std::size_t continuing = 0;
  for (const ModelStatement& statement : model.statements) {
    if (statement.blockRole == BlockRole::Continues) {
      EXPECT_EQ(statement.block, 0u);
      ++continuing;
    }
  }
  // ELSEIF and ELSE both continue block 0; they neither open a block of their own nor close it.
  EXPECT_EQ(continuing, 2u);
}

TEST(ScriptModel, BlockMessagesRelateTheOpening) {
  const std::string source = "INTEGER I\nWHILE (I) DO\n  ELSE\nIF (I) THEN\nENDWHILE\nFOR I = 1 TO 2\n";
  ScriptModel model;
  const BufferCompileResult result = compileBuffer("TEST.ZOS", source, Country(), true, &model);
  checkModel(source, model, result);
  // The flags make sure that each message was really seen; without them the loop would pass if a
  // message were missing.
  bool sawBadEnd = false;
  bool sawEarlyEnd = false;
  bool sawNoEnd = false;
  for (std::size_t index = 0; index < result.diagnostics.size(); ++index) {
    const ModelDiagnostic& diagnostic = model.diagnostics[index];
    // At ENDWHILE the innermost open block is the IF, so the message points at that IF as the
    // related place and not at the WHILE further out.
    if (result.diagnostics[index].code == 36) {
      sawBadEnd = true;
      EXPECT_EQ(bytesOf(source, diagnostic.span), "ENDWHILE");
      ASSERT_EQ(diagnostic.relatedCount, 1u);
      EXPECT_EQ(bytesOf(source, model.related[diagnostic.firstRelated].span), "IF (I) THEN");
      EXPECT_EQ(model.related[diagnostic.firstRelated].reason, RelatedReason::BlockOpening);
    }
    // ELSE comes while the WHILE is the innermost open block, so the WHILE is the related place.
    if (result.diagnostics[index].code == 35) {
      sawEarlyEnd = true;
      EXPECT_EQ(bytesOf(source, diagnostic.span), "ELSE");
      ASSERT_EQ(diagnostic.relatedCount, 1u);
      EXPECT_EQ(bytesOf(source, model.related[diagnostic.firstRelated].span), "WHILE (I) DO");
    }
    if (result.diagnostics[index].code == 34 && !sawNoEnd) {
      sawNoEnd = true;
      EXPECT_EQ(bytesOf(source, diagnostic.span), "FOR I = 1 TO 2");
      EXPECT_EQ(diagnostic.line, 5u);
    }
  }
  EXPECT_TRUE(sawBadEnd);
  EXPECT_TRUE(sawEarlyEnd);
  EXPECT_TRUE(sawNoEnd);
}

// Sources of keywords, names and stray characters in any order: the model
// holds of them what it holds of scripts that compile.
std::string soup(std::uint32_t seed) {
  // A small generator of its own with 32-bit wrapping arithmetic, so a seed gives the same source
  // on every platform and a failing one can be run again.
  std::uint32_t state = seed * 2654435761u + 1;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    // The low 8 bits are dropped since they repeat after few steps in a generator of this kind.
    // The result is 0 to bound - 1, so bound must not be 0.
    return (state >> 8) % bound;
  };
  static const char* const pieces[] = {
      "IF ", "THEN ", "ELSE ", "ELSEIF ", "ENDIF", "END IF", "WHILE ", "DO ", "ENDWHILE", "FOR ", " TO ", " STEP ",
      "NEXT", "GOTO ", "GOSUB ", "PRINT ", "PRINTLN ", "INTEGER ", "STRING ", "LET ", ":", "A", "B", "MY VAR", "I",
      "(", ")", "[", "]", "{", "}", "\"", ",", "=", "+", "-", "*", "<", ">", "&", "|", "!", "1", "12", "$3.50",
      " ", "  ", "\t", ";", "'", "\r", "\n", "\r\n", "@NUL@", "LEN(", "TRUE", "U_SEC", "\xe9",
  };
  std::string source;
  const std::uint32_t count = next(200);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t which = next(sizeof pieces / sizeof pieces[0]);
    // A NUL cannot stand in the list itself, because a C string would end at it and add nothing.
    // The marker is swapped for the real byte here.
    if (std::string_view(pieces[which]) == "@NUL@") {
      source.push_back('\0');
    } else {
      source += pieces[which];
    }
    if (next(40) == 0) source += "\r\n";
    // Now and then a run of 2040 to 2059 bytes, so that lines fall just short of, on and just over
    // the 2048 at which they are cut.
    if (next(400) == 0) source += std::string(2040 + next(20), 'X');
  }
  // Text behind a Ctrl-Z, which must leave no trace in the model.
  if (next(50) == 0) source += "\x1a PRINT";
  return source;
}

TEST(ScriptModel, SourcesOfAnyShape) {
  for (std::uint32_t seed = 1; seed <= 10000; ++seed) {
    const std::string source = soup(seed);
    ScriptModel model;
    const BufferCompileResult result = compileBuffer("TEST.ZOS", source, Country(), false, &model);
    checkModel(source, model, result);
    // A fatal failure in checkModel returns from that function only, so the loop has to ask for
    // it. It stops at the first bad source and names the seed, from which soup builds that source
    // again.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      break;
    }
  }
}

TEST(ScriptModel, EmptySource) {
  // No bytes give no lines at all, not one empty line.
  const ScriptModel model = compileAndCheck("");
  EXPECT_TRUE(model.lines.empty());
  EXPECT_TRUE(model.statements.empty());
}

}  // namespace
}  // namespace zolc
