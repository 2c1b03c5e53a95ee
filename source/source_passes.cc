// The two passes over a source file.
//
// Both passes compile every line; pass 1 also creates the variables and the
// labels, so pass 2 finds every jump target already recorded. Block statements
// talk to the pass loop through autoLabelPending (define the next generated
// label before the next statement text) and pendingRemainder (compile this
// text next, under the same line number).
#include "source/source_passes.h"

#include <array>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "context/compile_context.h"
#include "driver/console.h"
#include "driver/diagnostics.h"
#include "files/buffered_file.h"
#include "source/statement_dispatch.h"
#include "statements/declaration.h"
#include "statements/labels_and_jumps.h"
#include "values/value.h"

namespace zolc {

namespace {

constexpr std::string_view SpinnerMarks = "/-\\|";
// A spinner mark is shown before every 16th line.
constexpr int LinesPerSpinnerMark = 16;
// The END word closes the code of every program.
constexpr std::int16_t EndWord = 1;

// Defines the next "~LABEL~%d~" at the current code position. Returns 0 or 1.
int defineAutoLabel(CompileContext& context, int line) {
  ++context.autoLabelCounter;
  std::string name = "~LABEL~" + std::to_string(context.autoLabelCounter) + "~";
  context.autoLabelPending = false;
  return defineLabel(context, name, line, true);
}

}  // namespace

int compileSource(const std::string& sourceName, CompileContext& context) {
  if (context.codeBuffer.size() >= static_cast<std::size_t>(CodeBufferSize) &&
      context.source.openBuffered(sourceName) != 0) {
    context.source.closeBuffered();
    context.labels.flush(FlushExplicit);
    context.variables.dropNames();
    return 1;
  }
  return compileOpenSource(context);
}

int compileOpenSource(CompileContext& context) {
  int result = 1;
  if (context.codeBuffer.size() < static_cast<std::size_t>(CodeBufferSize)) {
    report(NoLineNumber, OutOfMemory, "SCRIPT BUFFER");
  } else if (context.source.isOpen()) {
    context.reset(1);
    result = runPass(1, context);
    if (result == 0) {
      const ReadDigest firstPass = context.source.readDigest();
      context.source.rewindFile();
      context.reset(2);
      result = runPass(2, context);
      // Pass 2 resolves jumps by the label positions of pass 1, which hold
      // only for the same bytes: a source rewritten between or during the
      // passes fails like a read error.
      if (result == 0 && context.source.readDigest() != firstPass) result = 1;
    }
    if (result != 0) report(NoLineNumber, CompileAborted);
  }
  context.source.closeBuffered();
  context.labels.flush(FlushExplicit);
  context.variables.dropNames();
  return result;
}

int runPass(int pass, CompileContext& context) {
  std::string lineBuffer;
  try {
    lineBuffer.reserve(LineBufferSize + 1);
  } catch (const std::bad_alloc&) {
    report(NoLineNumber, OutOfMemory, "FILE READ BUFFER");
    return 1;
  }
  int result = 0;

  if (pass == 1) {
    for (const PredeclaredList& list : predeclaredUserVariables) {
      std::string names(list.names);
      if (declareVariables(context, static_cast<int>(list.type), names, NoLineNumber, pass) != 0) {
        result = 1;
        break;
      }
    }
  }

  int line = 0;  // never 16-bit: sources of any length keep true line numbers
  std::size_t spinnerIndex = 0;
  newLine();
  newLine();
  printText(pass == 1 ? "Pass 1 ...  " : "Pass 2 ...  ");

  while (context.codeSize < CodeBufferSize) {
    LineResult read = context.source.readLine(lineBuffer, LineBufferSize + 1);
    if (read == LineResult::EndOfFile) break;
    if (read == LineResult::ReadError) {
      result = 1;  // a damaged read never passes for a short source
      break;
    }
    if (line % LinesPerSpinnerMark == 0) {
      printText("\b");
      printText(SpinnerMarks.substr(spinnerIndex, 1));
      spinnerIndex = (spinnerIndex + 1) % SpinnerMarks.size();
    }
    if (line < std::numeric_limits<int>::max()) ++line;  // the last number stays on a source that long

    do {
      if (pass == 1 && context.autoLabelPending && defineAutoLabel(context, line) != 0) {
        return 1;  // the pass ends at once, without its closing checks
      }
      if (compileLine(context, lineBuffer, line, pass) != 0) result = 1;
      if (context.pendingRemainder) {
        lineBuffer = std::move(*context.pendingRemainder);
      } else {
        lineBuffer.clear();
      }
      context.pendingRemainder.reset();
    } while (!lineBuffer.empty());
  }
  printText("\b ");

  if (pass == 1 && context.autoLabelPending && defineAutoLabel(context, line) != 0) result = 1;

  if (result == 0 && context.codeSize <= CodeBufferSize - 2) {
    // Stored without advancing: the size below counts it.
    context.codeBuffer[context.codeWritePointer] = static_cast<std::uint8_t>(EndWord & 0xFF);
    context.codeBuffer[context.codeWritePointer + 1] = static_cast<std::uint8_t>(EndWord >> 8);
  }

  if (!context.blockStack.empty()) {
    result = 1;
    while (!context.blockStack.empty()) {
      BlockEntry block = context.blockStack.pop();
      report(block.line, NoBlockEnd);
    }
  }

  context.codeSize += 2;
  if (context.codeSize > CodeBufferSize + 1) result = 1;
  return result;
}

}  // namespace zolc
