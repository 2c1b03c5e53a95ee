/*
 * Both overloads end in the context's declareVariable and return its result; they differ only in
 * who hashes the name.
 */
#include "context/variable_creation.h"

#include <new>
#include <utility>

#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "values/value.h"

namespace zolc {

int createVariable(CompileContext& context, std::string name, int typeCode, int dimensionCount,
                   const std::array<std::int16_t, 3>& bounds, const Value* initialValue) {
  // Taken while name still holds its text, before it is handed on as an rvalue.
  const std::uint64_t nameHash = hashText(name);
  return createVariable(context, std::move(name), nameHash, typeCode, dimensionCount, bounds, initialValue);
}

int createVariable(CompileContext& context, std::string&& name, std::uint64_t nameHash, int typeCode,
                   int dimensionCount, const std::array<std::int16_t, 3>& bounds, const Value* initialValue) {
  // The hash goes on unchecked, so it must be this name's.
  return context.declareVariable(std::move(name), nameHash, typeCode, dimensionCount, bounds, initialValue);
}

}  // namespace zolc
