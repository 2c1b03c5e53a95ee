#include "statements/assignment.h"

#include <span>
#include <string>
#include <string_view>

#include "context/code_stream.h"
#include "context/compile_context.h"
#include "expressions/expression_converter.h"
#include "expressions/text_routines.h"
#include "expressions/variable_reference.h"

namespace zolc {

StatementResult Assignment(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  if (!context.code().append(entry.opcode)) return StatementResult::failure();

  // Only the first '=' separates target and expression, wherever it stands:
  // X = A = B assigns the comparison. The expression stays in rest's buffer.
  const std::size_t equals = rest.find('=');
  const std::size_t expressionStart = equals == std::string::npos ? rest.size() : equals + 1;

  if (compileVariableReference(context, std::string_view(rest).substr(0, equals)) != 0) {
    return StatementResult::failure();
  }
  const std::string_view expression =
      removeBlanks(std::span<char>(rest.data() + expressionStart, rest.size() - expressionStart));
  return StatementResult::fromStatus(convertBlankFreeExpression(context, expression));
}

}  // namespace zolc
