// Test support: splits compiled code into statements and collects its jumps.
//
// The walker knows only the shapes of the statements (opcode, optional count
// word, arguments as expressions or variable references, jump targets) and of
// expressions (a positive word starts a variable reference "number, s, s
// expressions", a negative word is an operator or function, 0 ends). It does
// not interpret anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolc::testing {

struct WalkedStatement {
  std::size_t position = 0;  // byte offset of the opcode
  std::int16_t opcode = 0;
};

// A target word of a jump (7), call (41) or conditional jump (11).
struct WalkedJump {
  std::size_t position = 0;  // byte offset of the statement holding the target
  std::int16_t opcode = 0;
  std::int16_t target = 0;  // byte offset it leads to
};

struct CodeWalk {
  std::vector<WalkedStatement> statements;
  std::vector<WalkedJump> jumps;
  // Set when the words do not decode: what went wrong and at which byte offset.
  std::optional<std::string> error;

  bool isStatementStart(std::size_t position) const;
  // The opcodes of all statements, in order ("11 9 7 ...").
  std::string opcodeList() const;
};

// Decodes words (as the program file holds them, END word included) from the start.
CodeWalk walkCode(const std::vector<std::int16_t>& words);

}  // namespace zolc::testing
