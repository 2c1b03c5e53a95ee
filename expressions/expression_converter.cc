#include "expressions/expression_converter.h"

#include "driver/diagnostics.h"

namespace zolc {

int convertExpression(CompileContext& /*context*/, std::string& /*text*/, int /*line*/,
                      int /*pass*/) {
  report(NoLineNumber, NoExpression);
  return 1;
}

}  // namespace zolc
