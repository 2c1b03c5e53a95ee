// Decoding a compiled program file (.ZOX) into a structure.
//
// The reader trusts nothing in the bytes: it decodes as far as the layout can
// be followed and stops with a located failure where it cannot (the file ends
// early, an unknown type code or statement opcode, a negative count). Every
// other rule of the format is left to the checker, which judges the decoded
// structure; the reader only keeps what the checker needs for that, such as
// operators that found too few operands.
#pragma once

#include <array>
#include <map>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "statements/statement_table.h"

namespace zolc::program {

inline constexpr std::size_t HeaderSize = 48;
inline constexpr std::size_t VariableCountOffset = 48;
inline constexpr std::size_t FirstRecordOffset = 50;

// A located finding: the byte offset in the file and what is wrong there.
struct ProgramProblem {
  std::size_t offset = 0;
  std::string message;
  // "offset 530: jump target 13 is odd"
  std::string line() const;
};

// One variable record as it stands in the file.
struct VariableRecordImage {
  std::size_t offset = 0;  // of the record's first byte
  std::size_t size = 0;    // bytes the record takes
  std::int16_t number = 0;
  std::uint8_t dimensionCount = 0;
  std::array<std::int16_t, 3> bounds{};
  std::int16_t typeCode = 0;
  // Non-STRING records: the 8-byte value image.
  std::uint16_t kindWord = 0;
  std::int16_t imageTypeCode = 0;
  std::array<std::uint8_t, 4> payload{};
  // STRING records: the length word and the bytes it covers, NUL included.
  std::uint16_t textLength = 0;
  std::string textBytes;

  bool isString() const;
  // The payload read as a signed 32-bit little-endian number.
  std::int32_t payloadNumber() const;
  // The STRING's text: the bytes before the terminating NUL (or all of them
  // when the NUL is missing).
  std::string_view text() const;
  // The element count, the product of (bound + 1) over the dimensions in use;
  // nullopt when the dimension count or a bound is out of range.
  std::optional<std::int64_t> elementCount() const;
  // True when the initial value differs from its type's default (only literal
  // constants get such values).
  bool hasNonDefaultValue() const;
};

enum class NodeKind : std::uint8_t {
  Variable,  // word = variable number; operands = subscript expressions
  Operator,  // word = opcode -2..-18; row = its expression table row
  Function,  // word = opcode -20..-161; row = its expression table row
  Unknown,   // a negative word that no row of the expression table carries
  Missing,   // an operand that was not there (no word of its own)
  Values,    // an expression that left zero or several values: operands = them
};

struct ExpressionNode {
  NodeKind kind = NodeKind::Missing;
  std::int16_t word = 0;
  std::size_t offset = 0;  // file offset of the word (Values: of the end word)
  int row = -1;            // expression table row, for operators and functions
  std::vector<int> operands;  // node indexes, in written order
};

enum class ArgumentKind : std::uint8_t { Expression, Variable, Target };

struct Argument {
  ArgumentKind kind = ArgumentKind::Expression;
  std::size_t firstWord = 0;  // index into ProgramImage::code
  std::size_t endWord = 0;    // one past the last word
  int node = -1;              // Expression, Variable: the root node
  std::int16_t target = 0;    // Target: the code position it names
};

struct Statement {
  std::size_t firstWord = 0;
  std::size_t endWord = 0;
  std::int16_t opcode = 0;
  const StatementEntry* entry = nullptr;  // the row the statement decodes by
  std::optional<std::int16_t> count;      // the count word of a variadic statement
  std::vector<Argument> arguments;
  int position() const { return static_cast<int>(firstWord * 2); }
};

struct ProgramImage {
  std::size_t fileSize = 0;
  std::string header;  // up to 48 bytes, as read
  std::optional<std::int16_t> variableCount;
  std::vector<VariableRecordImage> variables;
  // number -> 1 + the first record with it (0: none), for the numbers 1 and
  // up that occur; the other numbers, which only a damaged file holds, in a map.
  std::vector<std::uint32_t> positiveVariableIndex;
  std::map<int, std::size_t> otherVariableIndex;
  std::size_t codeSizeOffset = 0;
  std::optional<std::int16_t> codeSize;
  std::size_t codeOffset = 0;       // file offset of code position 0
  std::vector<std::int16_t> code;   // the whole code words the code size covers
  std::vector<Statement> statements;
  std::vector<ExpressionNode> nodes;
  // Set when decoding had to stop; everything before it is decoded.
  std::optional<ProgramProblem> failure;

  bool complete() const { return !failure.has_value(); }
  std::size_t wordOffset(std::size_t word) const { return codeOffset + word * 2; }
  // The first record with that number, or null.
  const VariableRecordImage* findVariable(int number) const;
  // True when a decoded statement begins at that code position.
  bool isStatementStart(int position) const;
};

ProgramImage readProgram(std::span<const std::uint8_t> bytes);
// The header, the code size and the code words, the variable records only
// measured (none in variables) and no statement decoded: for readers that
// walk the code themselves.
ProgramImage readProgramCode(std::span<const std::uint8_t> bytes);

// The statement table row that decodes and names a statement opcode: the
// first row with that opcode whose routine writes a statement of its own, with
// the one-word spellings GOTO and GOSUB for 7 and 41. Null for unknown opcodes.
const StatementEntry* decodingEntry(std::int16_t opcode);

// The expression table row that names an operator or function opcode (the
// first row carrying it), or -1; -1 also for the parenthesis rows, whose
// opcodes never belong in code.
int expressionRowOfOpcode(std::int16_t opcode);

// How many operands an operator or function row takes.
int operandCount(int row);

}  // namespace zolc::program
