#include "context/variable_creation.h"

#include <new>
#include <utility>

#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "values/value.h"

namespace zolc {

int createVariable(CompileContext& context, std::string name, int typeCode, int dimensionCount,
                   const std::array<std::int16_t, 3>& bounds, const Value* initialValue) {
  const std::uint64_t nameHash = hashText(name);
  return createVariable(context, std::move(name), nameHash, typeCode, dimensionCount, bounds, initialValue);
}

int createVariable(CompileContext& context, std::string&& name, std::uint64_t nameHash, int typeCode,
                   int dimensionCount, const std::array<std::int16_t, 3>& bounds, const Value* initialValue) {
  if (context.variableCount >= MaxVariableNumber) {
    context.report(OutOfMemory, "VARIABLE DECLARATION");
    return 1;
  }
  const WorkInProgress::Naming naming(context.environment.work, "VARIABLE DECLARATION", context.line);
  ++context.variableCount;
  bool considered = false;
  const VariableRecord* record = context.variables.create(
      std::move(name), nameHash, static_cast<std::int16_t>(context.variableCount), typeCode,
      static_cast<unsigned>(dimensionCount), bounds[0], bounds[1], bounds[2], [&](VariableRecord& made) {
        considered = true;
        if (!made.hasValues()) {
          context.report(OutOfMemory, "VARIABLE DECLARATION");
          return false;
        }
        if (initialValue != nullptr &&
            (typeCode == static_cast<int>(TypeCode::Integer) ||
             typeCode == static_cast<int>(TypeCode::String))) {
          made.initialElement()->assignFrom(*initialValue, context.country().info());
        }
        return true;
      });
  // Not considered: the table had no room for the record.
  if (!considered) throw std::bad_alloc();
  return record != nullptr ? 0 : 1;
}

}  // namespace zolc
