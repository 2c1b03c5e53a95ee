// Test support: putting a context at a line of a pass before calling a routine.
#pragma once

#include "context/compile_context.h"

namespace zolc::testing {

struct ContextAccess {
  // As if the context were in pass `pass`, its tables and code as they are.
  static void setPass(CompileContext& context, int pass) { context.pass_ = pass; }
  // As if number variables had been declared.
  static void setLastVariableNumber(CompileContext& context, int number) { context.variableCount_ = number; }
};

// The context, standing at `line` of pass `pass` (as the pass loop puts it).
inline CompileContext& at(CompileContext& context, int line, int pass) {
  context.moveToLine(line);
  ContextAccess::setPass(context, pass);
  return context;
}

}  // namespace zolc::testing
