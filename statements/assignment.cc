#include "statements/assignment.h"

#include <string>

#include "context/compile_context.h"
#include "expressions/expression_converter.h"
#include "statements/code_stream.h"
#include "statements/text_routines.h"

namespace zolc {

int Assignment(CompileContext& context, const StatementEntry& entry, std::string& rest, int line,
               int pass) {
  if (appendCodeWord(context, entry.opcode) != 0) return 1;

  // Only the first '=' separates target and expression, wherever it stands:
  // X = A = B assigns the comparison. The expression keeps rest's buffer.
  const std::size_t equals = rest.find('=');
  std::string target = rest.substr(0, equals);
  if (equals == std::string::npos) {
    rest.clear();
  } else {
    rest.erase(0, equals + 1);
  }

  if (compileVariableReference(context, target, line, pass, /*nameValidated=*/false) != 0) {
    return 1;
  }
  return convertExpression(context, rest, line, pass);
}

}  // namespace zolc
