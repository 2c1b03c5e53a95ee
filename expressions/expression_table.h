// The expression table: every function and operator of the language.
//
// Rows 0..142 are the functions in ascending byte order of their names (each
// name ends with its "("), row 143 a terminator, rows 144..169 the operators
// in matching order (two-character forms before the one-character forms they
// begin with), row 170 a terminator. The opcodes are part of the program format.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zolc {

struct ExpressionRow {
  std::string_view name;      // written form; empty for a terminator
  std::int16_t opcode;        // the word the compiled code carries
  std::uint8_t precedence;    // binding strength; 8 for every function
  bool infix;                 // may only follow an operand
  std::int16_t argumentCount; // functions: 0..4; -1 for operators and terminators
};

inline constexpr int FunctionCount = 143;
inline constexpr int FunctionTerminatorRow = 143;
inline constexpr int FirstOperatorRow = 144;
inline constexpr int OperatorTerminatorRow = 170;
inline constexpr int ExpressionRowCount = 171;

// The rows the converter treats on their own, and the opcode of "!" that a
// block condition appends; expression_table.cc checks each against the rows.
inline constexpr int OpenParenthesisRow = 169;   // "(" where an operand is expected
inline constexpr int CloseParenthesisRow = 154;  // ")" after an operand
inline constexpr std::int16_t NotOpcode = -16;   // "!"

extern const std::array<ExpressionRow, ExpressionRowCount> expressionTable;

// The row that text begins with and that may stand here, or a terminator row.
int findRow(std::string_view text, bool afterOperand);
bool isTerminatorRow(int row);
bool isFunctionRow(int row);

}  // namespace zolc
