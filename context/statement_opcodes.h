// The statement opcodes that the compiler writes on its own or combines into
// the code of a block, and that readers of the code recognise. Every other
// opcode is data of the statement table only.
#pragma once

#include <cstdint>

namespace zolc {

// END: closes the code of every program.
inline constexpr std::int16_t EndOpcode = 1;
// GOTO target: continues at the target.
inline constexpr std::int16_t JumpOpcode = 7;
// LET reference expression: the assignment, with or without its keyword.
inline constexpr std::int16_t AssignmentOpcode = 8;
// IF and WHILE: expression target; continues at the target when the
// expression is false, otherwise after the target.
inline constexpr std::int16_t ConditionalJumpOpcode = 11;
// GOSUB target: the target in the same form as the jump's.
inline constexpr std::int16_t GosubOpcode = 41;

}  // namespace zolc
