#include "context/compile_context.h"

#include <algorithm>
#include <new>

namespace zolc {

CompileContext::CompileContext() {
  // Without a code buffer the context still exists; the pass step reports the
  // shortage ("SCRIPT BUFFER") and compiles nothing.
  try {
    codeBuffer.assign(CodeBufferSize, 0);
  } catch (const std::bad_alloc&) {
    codeBuffer.clear();
  }
}

CompileContext::~CompileContext() {
  codeBuffer.clear();
  codeBuffer.shrink_to_fit();
  labels.flush(FlushExplicit);
  variables.flush(FlushExplicit);
  // Suspended conversions: each saved work stack is destroyed in turn.
  while (!savedConversionStacks.empty()) conversionStack = savedConversionStacks.pop();
  conversionStack.reset();
  while (!forIncrementStack.empty()) forIncrementStack.pop();
}

void CompileContext::reset(int pass) {
  if (pass == 1) {
    std::fill(codeBuffer.begin(), codeBuffer.end(), std::uint8_t{0});
    labels.flush(FlushExplicit);
    variables.flush(FlushExplicit);
    variableCount = 0;
  }
  blockStack.clear();
  destStack.clear();
  endStack.clear();
  loopStack.clear();
  destCounter = 0;
  endCounter = 0;
  loopCounter = 0;
  autoLabelCounter = 0;
  autoLabelPending = false;
  codeWritePointer = 0;
  codeSize = 0;
  // Leftovers of an interrupted line never reach the next pass.
  pendingRemainder.reset();
  conditionDepth = 0;
}

}  // namespace zolc
