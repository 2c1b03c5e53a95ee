#include "context/compile_context.h"

#include <cstdarg>


namespace zolc {

// Without a code buffer the context still exists; the pass step reports the
// shortage ("SCRIPT BUFFER") and compiles nothing.
CompileContext::CompileContext(Environment& environment) : environment(environment) {}

void CompileContext::reportf(int code, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  environment.diagnostics.vreportf(line, code, format, arguments);
  va_end(arguments);
}

CompileContext::~CompileContext() {
  labels.flush();
  variables.flush();
  while (!blocks.forIncrementStack.empty()) blocks.forIncrementStack.pop();
}

void BlockState::restart() {
  blockStack.clear();
  destStack.clear();
  endStack.clear();
  loopStack.clear();
  destCounter = 0;
  endCounter = 0;
  loopCounter = 0;
  autoLabelCounter = 0;
  conditionLabelCounter = 0;
  conditionDepth = 0;
}

void CompileContext::reset(int passNumber) {
  pass = passNumber;
  line = NoLineNumber;
  if (pass == 1) {
    labels.flush();
    labelTargets.clear();
    variables.flush();
    variableCount = 0;
  }
  blocks.restart();
  code.restart(pass == 1);
}

}  // namespace zolc
