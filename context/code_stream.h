// The code stream: the one way compile routines write code words.
#pragma once

#include <cstdint>

namespace zolc {

class CompileContext;

// Appends one little-endian 16-bit word at codeWritePointer. Returns 0, or 1
// when fewer than 2 bytes remain (then nothing is written and codeSize is at
// least 32766; a codeSize of 32767 set by the dispatcher is never lowered).
int appendCodeWord(CompileContext& context, std::int16_t word);

// The word at a byte position of the code buffer (for the in-place rewrite of a block condition).
std::int16_t codeWordAt(const CompileContext& context, std::size_t position);
void setCodeWordAt(CompileContext& context, std::size_t position, std::int16_t word);

}  // namespace zolc
