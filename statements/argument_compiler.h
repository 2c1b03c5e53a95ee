// Argument compilation: the statements that are a keyword and a comma list.
//
//   KEYWORD a1, a2, ...  ->  opcode [n when variadic] arg1 arg2 ...
// Each argument is an expression or a variable reference, by the routine.
#pragma once

#include <string>

#include "statements/statement_table.h"

namespace zolc {

class CompileContext;

enum class ArgumentKind {
  Expressions,      // every argument an expression
  ResultVariable,   // the second argument a variable reference, the others expressions
  Variables,        // every argument a variable reference
};

[[nodiscard]] int compileArguments(CompileContext& context, const StatementEntry& entry, std::string& text,
                                   ArgumentKind kind);

StatementResult ExpressionArguments(CompileContext& context, const StatementEntry& entry, std::string& rest);
StatementResult ResultVariableArguments(CompileContext& context, const StatementEntry& entry,
                            std::string& rest);
StatementResult VariableArguments(CompileContext& context, const StatementEntry& entry, std::string& rest);

}  // namespace zolc
