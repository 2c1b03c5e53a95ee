#include "context/variable_creation.h"

#include <utility>

#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "values/value.h"

namespace zolc {

int createVariable(CompileContext& context, std::string name, int typeCode, int dimensionCount,
                   const std::array<std::int16_t, 3>& bounds, const Value* initialValue) {
  if (context.variableCount >= MaxVariableNumber) {
    context.report(OutOfMemory, "VARIABLE DECLARATION");
    return 1;
  }
  ++context.variableCount;
  VariableRecord record(std::move(name), static_cast<std::int16_t>(context.variableCount), typeCode,
                        static_cast<unsigned>(dimensionCount), bounds[0], bounds[1], bounds[2]);
  if (!record.hasValues()) {
    context.report(OutOfMemory, "VARIABLE DECLARATION");
    return 1;
  }
  if (initialValue != nullptr &&
      (typeCode == static_cast<int>(TypeCode::Integer) ||
       typeCode == static_cast<int>(TypeCode::String))) {
    record.initialElement()->assignFrom(*initialValue, context.country().info());
  }
  if (context.variables.add(std::move(record)) == nullptr) return 1;
  return 0;
}

}  // namespace zolc
