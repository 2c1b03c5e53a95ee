// Expression conversion: infix text into postfix code words.
//
//   A+B*N  ->  1 0 2 0 3 0 -5 -8 0
// Operands are variable references (literals become hidden constant
// variables), operators and functions their opcodes, 0 ends the expression.
#pragma once

#include <string>
#include <string_view>

namespace zolc {

class CompileContext;

// Appends the code of the expression text (its blanks are removed in place).
// Returns 0, or 1 after reporting.
[[nodiscard]] int convertExpression(CompileContext& context, std::string& text);

// The same for a text that holds no blank outside quotes (as removeBlanks
// leaves it), which stays as it is.
[[nodiscard]] int convertBlankFreeExpression(CompileContext& context, std::string_view text);

}  // namespace zolc
