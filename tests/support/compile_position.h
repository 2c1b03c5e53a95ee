// Test support: putting a context at a line of a pass before calling a routine.
#pragma once

#include "context/compile_context.h"

namespace zolc::testing {

// The context, standing at `line` of pass `pass` (as the pass loop puts it).
inline CompileContext& at(CompileContext& context, int line, int pass) {
  context.line = line;
  context.pass = pass;
  return context;
}

}  // namespace zolc::testing
