// The statement table: the language's statement keywords, their opcodes and
// argument counts, and the routine that compiles each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "statements/statement_result.h"

namespace zolc {

class CompileContext;

enum class StatementRoutine : std::uint8_t {
  ExpressionArguments,
  ResultVariableArguments,
  VariableArguments,
  Assignment,
  JumpToLabel,
  Conditional,
  BlockEnd,
  CountedLoop,
  Declaration,
};

struct StatementEntry {
  std::string_view keyword;  // ends with exactly one blank ("ADJTIME ", "ELSE IF ")
  std::int16_t opcode;       // declarations: minus the type code
  std::uint8_t argumentCount;
  bool variadic;
  StatementRoutine routine;
};

inline constexpr std::size_t StatementCount = 134;
// The rows in search order: the first row whose keyword begins a text matches.
extern const std::array<StatementEntry, StatementCount> statementTable;
// Used for a text that begins with no keyword: "LET ", 8, 1, not variadic, Assignment.
extern const StatementEntry implicitAssignmentEntry;

// The first row whose keyword (trailing blank included) begins text, or null.
const StatementEntry* findStatement(std::string_view text);
// The keyword without its trailing blank.
std::string_view keywordWithoutBlank(const StatementEntry& entry);
// The routine's name as the language's documentation spells it ("ExpressionArguments").
std::string_view routineName(StatementRoutine routine);

// Signature of every statement compile routine: rest is the text after the
// keyword of a normalised text whose quotes and parentheses balance
// (modifiable). A failure is reported before the routine returns.
using StatementCompiler = StatementResult (*)(CompileContext& context, const StatementEntry& entry,
                                              std::string& rest);

}  // namespace zolc
