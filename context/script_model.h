// ScriptModel: what a compile learnt about a script, for the tools.
//
// The in-memory compile records it on request while pass 1 compiles (see
// compileBuffer); zolc itself never asks, and a compile that records nothing
// pays for no more than a test of a null pointer at each place that would.
// The model is a plain value that the caller owns. Every position in it is a
// byte offset into the caller's source bytes, counted from their start, so
// that a tool turns it into its own line and column (an editor's UTF-16, a
// terminal's columns) without reading the text again.
//
// Indexes into the model's vectors are 32-bit, and so are the offsets: a
// source of 4 GiB or more records no model (complete stays false).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "values/value.h"

namespace zolc {

// No index: a name that names nothing, a block never closed.
inline constexpr std::uint32_t NoModelIndex = 0xFFFFFFFFu;

// The bytes [begin, end) of the source.
struct SourceSpan {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;

  bool empty() const { return begin == end; }
  std::uint32_t size() const { return end - begin; }
  bool contains(std::uint32_t offset) const { return begin <= offset && offset < end; }
  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

// A physical line: as the source reader ends it (CR LF, a lone CR and a lone
// LF each end one; nothing after a Ctrl-Z counts).
struct ModelLine {
  SourceSpan text;          // the line without its line end
  std::uint32_t lineEnd = 0;  // bytes of its line end: 0 (the last line), 1 or 2
  // The line's statements are [firstStatement, the next line's firstStatement).
  std::uint32_t firstStatement = 0;
  // The compiler's line number of the line's first 2048-character piece; a
  // longer line counts once more for each further piece (see compilerLines).
  std::uint32_t firstCompilerLine = 0;
  // From the comment character to the end of the line; empty when the line
  // has none. On a line longer than 2048 characters the comment ends with
  // its 2048-character piece: the compiler reads the next piece as text.
  SourceSpan comment;
  // Nothing but blanks and TABs (an empty line is blank).
  bool blank = false;
  friend bool operator==(const ModelLine&, const ModelLine&) = default;
};

// Where each compiler line begins: compilerLines[n - 1] is compiler line n.
struct CompilerLinePiece {
  std::uint32_t physicalLine = 0;  // index into lines
  std::uint32_t begin = 0;         // source offset of the piece's first byte
  friend bool operator==(const CompilerLinePiece&, const CompilerLinePiece&) = default;
};

// What a statement is: a row of the statement table, an assignment without
// LET, or a label line.
enum class StatementForm : std::uint8_t { Keyword, ImplicitAssignment, Label };

// How a statement takes part in a block.
enum class BlockRole : std::uint8_t { None, Opens, Continues, Closes };

// One statement text the compiler compiled (pass 1). A line holds several
// when a statement carries another: `IF (A) GOTO X` is the IF and the GOTO,
// `IF (A) THEN PRINT` the IF and the PRINT, `ELSE PRINT` the ELSE and the PRINT.
struct ModelStatement {
  SourceSpan span;         // from its first byte (keyword or name) to its last, blanks and comment left out
  SourceSpan keyword;      // the keyword as written (two words for `END IF`); empty for the other forms
  StatementForm form = StatementForm::Keyword;
  std::int16_t row = -1;   // index into statementTable (Keyword and ImplicitAssignment), else -1
  std::uint32_t line = 0;  // index into lines
  std::uint32_t compilerLine = 0;
  // The statement that carries this one (the IF of `IF (A) GOTO X`), else NoModelIndex.
  std::uint32_t carrier = NoModelIndex;
  // The argument pieces are [firstPiece, firstPiece + pieceCount) of pieces.
  std::uint32_t firstPiece = 0;
  std::uint32_t pieceCount = 0;
  // The code bytes [codeBegin, codeEnd) that compiling it appended, as the
  // program file's code offsets; a carried statement's code lies inside its
  // carrier's. Equal for a statement that appends nothing (a label, ENDIF).
  std::uint32_t codeBegin = 0;
  std::uint32_t codeEnd = 0;
  // The block it opens, continues or closes (index into blocks), else NoModelIndex.
  std::uint32_t block = NoModelIndex;
  BlockRole blockRole = BlockRole::None;
  friend bool operator==(const ModelStatement&, const ModelStatement&) = default;
};

// What an argument piece is to its statement.
enum class PieceKind : std::uint8_t {
  Expression,        // a value: an argument, the right side of an assignment
  Variable,          // an argument that names a variable (read and set: the table cannot say which)
  AssignedVariable,  // the left side of an assignment
  Condition,         // the parenthesised condition of IF, WHILE, ELSEIF
  LoopVariable,      // FOR's variable, and NEXT's when written
  LoopStart,
  LoopLimit,
  LoopStep,
  Label,             // a label line's name, a jump's target
  Declared,          // one name of a declaration, with its dimensions
};

struct ModelPiece {
  SourceSpan span;  // the piece's bytes, blanks around it left out
  PieceKind kind = PieceKind::Expression;
  std::uint8_t index = 0;  // its place among the statement's arguments, from 0
  friend bool operator==(const ModelPiece&, const ModelPiece&) = default;
};

// What a name is where it stands.
enum class NameRole : std::uint8_t {
  Declaration,         // target: the variable
  Read,                // target: the variable; NoModelIndex when none is declared
  Write,               // the same, for a variable set (assignment, FOR)
  ReadWrite,           // the same, for a statement argument that names a variable
  LabelDefinition,     // target: the label
  JumpTarget,          // GOTO, GOSUB and their two-word forms; target: the label, or NoModelIndex
  Function,            // target: the row of expressionTable
  Constant,            // a predefined constant; target: its index in predefinedConstants
};

// One occurrence of a name, in source order.
struct ModelName {
  SourceSpan span;  // the name as written: `My Var` with its blank; no subscripts
  NameRole role = NameRole::Read;
  std::uint32_t statement = 0;  // index into statements
  std::uint32_t target = NoModelIndex;  // see NameRole
  friend bool operator==(const ModelName&, const ModelName&) = default;
};

// A variable the script can name: the predeclared ones first, then each
// declaration's, in the order the compile created them.
struct ModelVariable {
  std::string name;  // as the compiler keeps it: upper case, no blanks
  TypeCode type = TypeCode::Integer;
  std::uint8_t dimensionCount = 0;
  std::array<std::int16_t, 3> bounds{};
  std::int32_t number = 0;  // the variable number the code uses
  bool predeclared = false;
  std::uint32_t declaration = NoModelIndex;  // the Declaration name; NoModelIndex when predeclared
  friend bool operator==(const ModelVariable&, const ModelVariable&) = default;
};

// A label the script defines (generated labels are not in the model).
struct ModelLabel {
  std::string name;  // as the compiler keeps it
  std::uint32_t definition = 0;  // the LabelDefinition name of its first definition
  std::uint32_t codePosition = 0;
  friend bool operator==(const ModelLabel&, const ModelLabel&) = default;
};

enum class BlockKind : std::uint8_t { If, While, For, SingleLineIf, SingleLineWhile };

// A block from its opening statement to its closing one; its middle
// statements (ELSEIF, ELSE) name it with BlockRole::Continues. The
// single-line forms open and close on their own statement.
struct ModelBlock {
  BlockKind kind = BlockKind::If;
  std::uint32_t opening = 0;               // index into statements
  std::uint32_t closing = NoModelIndex;    // NoModelIndex when the block is never closed
  std::uint32_t parent = NoModelIndex;     // the block it lies in
  friend bool operator==(const ModelBlock&, const ModelBlock&) = default;
};

// A jump the code makes to a label the script names: the code offset of the
// word that holds the target, and the label (NoModelIndex when missing).
struct ModelJump {
  std::uint32_t targetWord = 0;
  std::uint32_t label = NoModelIndex;
  std::uint32_t name = 0;  // the JumpTarget name
  friend bool operator==(const ModelJump&, const ModelJump&) = default;
};

// Why a place is related to a diagnostic.
enum class RelatedReason : std::uint8_t { FirstDefinition, BlockOpening };

struct ModelRelated {
  SourceSpan span;
  RelatedReason reason = RelatedReason::FirstDefinition;
  friend bool operator==(const ModelRelated&, const ModelRelated&) = default;
};

// Where diagnostic i of the compile (BufferCompileResult::diagnostics[i])
// stands: diagnostics[i] here, one for each, in the same order.
struct ModelDiagnostic {
  // The text it is about, as the compile found it; empty at the start of its
  // line when there is no such text (a message about the whole script lies
  // at the source's end).
  SourceSpan span;
  std::uint32_t line = 0;  // index into lines
  // Its related places are [firstRelated, firstRelated + relatedCount) of related.
  std::uint32_t firstRelated = 0;
  std::uint32_t relatedCount = 0;
  friend bool operator==(const ModelDiagnostic&, const ModelDiagnostic&) = default;
};

struct ScriptModel {
  bool complete = false;  // the compile recorded the whole model
  // The bytes of the code the compile made, its END word included (the
  // program file's last bytes, after its head); 0 when it made none.
  std::uint32_t codeSize = 0;
  std::vector<ModelLine> lines;
  std::vector<CompilerLinePiece> compilerLines;
  std::vector<ModelStatement> statements;
  std::vector<ModelPiece> pieces;
  std::vector<ModelName> names;
  std::vector<ModelVariable> variables;
  std::vector<ModelLabel> labels;
  std::vector<ModelBlock> blocks;
  std::vector<ModelJump> jumps;
  std::vector<ModelDiagnostic> diagnostics;
  std::vector<ModelRelated> related;

  // The line (index into lines) that holds the offset; a line's end belongs
  // to it. The last line for offsets past the end.
  std::uint32_t lineAt(std::uint32_t offset) const;
  // The innermost statement whose span holds the offset, or NoModelIndex.
  std::uint32_t statementAt(std::uint32_t offset) const;
  // The name whose span holds the offset (its end included), or NoModelIndex.
  std::uint32_t nameAt(std::uint32_t offset) const;
  // The innermost statement whose code holds the code offset, or NoModelIndex.
  std::uint32_t statementAtCode(std::uint32_t codeOffset) const;
  // The statements of a line, [first, last).
  std::pair<std::uint32_t, std::uint32_t> statementsOfLine(std::uint32_t line) const;

  // Equal models: every part equal (two records of one compile are).
  friend bool operator==(const ScriptModel&, const ScriptModel&) = default;
};

}  // namespace zolc
