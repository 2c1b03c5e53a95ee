// Creating a variable: the next variable number, its record and its values.
//
// Declarations, the predeclared user variables and the hidden constants of
// literals all end here, once their name and shape are checked.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zolc {

class CompileContext;
class Value;

// Variable numbers are 16-bit: the last one a program can have.
inline constexpr int MaxVariableNumber = 32767;

// Adds a variable of typeCode with dimensionCount dimensions of the given
// bounds under the next number. initialValue, when given, is assigned to
// element 0 of an INTEGER or STRING variable. Reports message 1 ("VARIABLE
// DECLARATION") when the numbers run out or the values cannot be held.
// Returns 0 or 1. When memory runs out, throws std::bad_alloc with the work
// named "VARIABLE DECLARATION".
[[nodiscard]] int createVariable(CompileContext& context, std::string name, int typeCode, int dimensionCount,
                                 const std::array<std::int16_t, 3>& bounds, const Value* initialValue);
// createVariable for a name whose hash (hashText(name)) the caller has taken.
[[nodiscard]] int createVariable(CompileContext& context, std::string&& name, std::uint64_t nameHash, int typeCode,
                                 int dimensionCount, const std::array<std::int16_t, 3>& bounds,
                                 const Value* initialValue);

}  // namespace zolc
