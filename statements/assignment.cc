/*
 * Compiles an assignment by appending the entry's opcode, then the target's reference, then the
 * expression, and gives up at the first step that fails; the recording variant takes the same
 * steps with recorder scopes held around them.
 */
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

// An assignment while a model is recorded: its target and expression are pieces.
StatementResult RecordedAssignment(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  if (!context.code().append(entry.opcode)) return StatementResult::failure();
  const std::size_t equals = rest.find('=');
  // For "A=B=C" equals is 1 and expressionStart 2, giving target "A" and expression "B=C".
  const std::size_t expressionStart = equals == std::string::npos ? rest.size() : equals + 1;
  ModelRecorder& recorder = *context.modelRecorder();
  {
    const std::string_view target = std::string_view(rest).substr(0, equals);
    // The enclosing braces end the target's piece before the expression's begins.
    const ModelRecorder::PieceScope piece(&recorder, target, PieceKind::AssignedVariable, 0);
    if (compileVariableReference(context, target) != 0) return StatementResult::failure();
  }
  const std::string_view expression =
      removeBlanks(std::span<char>(rest.data() + expressionStart, rest.size() - expressionStart));
  // Both scopes must outlive the conversion in the return statement; piece, declared last, is
  // destroyed first.
  const ModelRecorder::TextGuard compacted(&recorder, ModelRecorder::Compacted{}, expression.data(), expression.size());
  const ModelRecorder::PieceScope piece(&recorder, expression, PieceKind::Expression, 1);
  return StatementResult::fromStatus(convertBlankFreeExpression(context, expression));
}

StatementResult Assignment(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  if (!context.code().append(entry.opcode)) return StatementResult::failure();

  // Only the first '=' separates target and expression, wherever it stands:
  // X = A = B assigns the comparison. The expression stays in rest's buffer.
  const std::size_t equals = rest.find('=');
  // Without '=', npos + 1 would wrap to 0 and make the whole text the expression; rest.size()
  // leaves it empty, while substr(0, npos) takes everything as target.
  const std::size_t expressionStart = equals == std::string::npos ? rest.size() : equals + 1;

  if (compileVariableReference(context, std::string_view(rest).substr(0, equals)) != 0) {
    return StatementResult::failure();
  }
  // Compacting starts at expressionStart, so the target's characters keep their place.
  const std::string_view expression =
      removeBlanks(std::span<char>(rest.data() + expressionStart, rest.size() - expressionStart));
  return StatementResult::fromStatus(convertBlankFreeExpression(context, expression));
}

}  // namespace zolc
