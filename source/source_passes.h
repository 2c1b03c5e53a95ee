// The two passes over a source file.
#pragma once

#include <string>

namespace zolc {

class CompileContext;

// The longest line the reader hands to the dispatcher; longer lines are split.
inline constexpr std::size_t LineBufferSize = 2048;

// Opens the source, runs pass 1 and (after a clean pass 1) pass 2, reports a
// failed compile with message 0, closes the source, empties the label table and
// drops the variable names. Returns 0 when both passes succeeded, else 1.
int compileSource(const std::string& sourceName, CompileContext& context);

// One pass over the (open) source. Returns 0 or 1.
int runPass(int pass, CompileContext& context);

}  // namespace zolc
