#include "statements/assignment.h"

#include <string>

#include "context/code_stream.h"
#include "context/compile_context.h"
#include "expressions/expression_converter.h"
#include "expressions/text_routines.h"
#include "expressions/variable_reference.h"

namespace zolc {

StatementResult Assignment(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  if (!context.code.append(entry.opcode)) return StatementResult::failure();

  // Only the first '=' separates target and expression, wherever it stands:
  // X = A = B assigns the comparison.
  std::string target;
  std::string expression;
  const std::size_t equals = rest.find('=');
  if (equals == std::string::npos) {
    target = rest;
  } else {
    target = rest.substr(0, equals);
    expression = rest.substr(equals + 1);
  }

  if (compileVariableReference(context, target, /*nameValidated=*/false) != 0) {
    return StatementResult::failure();
  }
  return StatementResult::fromStatus(convertExpression(context, expression));
}

}  // namespace zolc
