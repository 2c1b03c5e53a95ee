// Test support: seeded random scripts that use the whole language.
//
// Nested blocks of every form (IF/ELSEIF/ELSE/ENDIF, WHILE/ENDWHILE,
// FOR/NEXT), block statements carried by single-line IFs, single-line IF and
// WHILE, FOR with negative, computed and unbalanced pieces, GOTO and GOSUB to
// labels, arrays of one to three dimensions, every statement with arguments of
// its kinds, literals of every form (with repeats), surplus values and
// arguments, and now and then a line near the length limit. Most scripts
// compile; the rest are dropped by whoever uses them.
#pragma once

#include <cstdint>
#include <string>

namespace zolc::testing {

std::string randomProgram(std::uint32_t seed);

}  // namespace zolc::testing
