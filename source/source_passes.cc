// The two passes over a source file.
//
// Pass 1 compiles every line and creates the variables and the labels; pass 2
// reads every line again and writes the jump targets, compiling the lines
// again only when a label is missing (see pass_two_plan.h). What a
// statement leaves (see StatementResult) is carried out here: the next
// generated label is defined before the next statement text, and a remainder
// is compiled next, under the same line number.
#include "source/source_passes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "files/buffered_file.h"
#include "statements/declaration.h"
#include "statements/labels_and_jumps.h"
#include "statements/statement_dispatch.h"
#include "values/value.h"

namespace zolc {

namespace {

constexpr std::string_view SpinnerMarks = "/-\\|";
// A spinner mark is shown before every 16th line.
constexpr int LinesPerSpinnerMark = 16;

// Defines the next "~LABEL~%d~" at the current code position. Returns 0 or 1.
int defineAutoLabel(CompileContext& context) {
  ++context.blocks.autoLabelCounter;
  return defineGeneratedLabel(context, "~LABEL~", context.blocks.autoLabelCounter);
}

// One pass; plan as the public runPass overloads describe it, or null.
int passOverSource(CompileContext& context, PassTwoPlan* plan);
int compilePass(CompileContext& context, PassTwoPlan* plan);

// The passes over the open source, as compileSource describes them; a read
// error or a change of the source is named on standard error under
// sourceName (not when it is empty).
int compilePasses(CompileContext& context, std::string_view sourceName);

}  // namespace

int compileSource(const std::string& sourceName, CompileContext& context, std::optional<FileIdentity>* compiledFile) {
  const WorkInProgress::Naming naming(context.environment.work, "FILE READ BUFFER", NoLineNumber);
  if (context.code.allocated() && context.source.openBuffered(sourceName, context.country()) != 0) {
    // The console shows nothing of it; standard error says why.
    std::fprintf(stderr, "zolc: cannot read %s: %s\n", sourceName.c_str(), context.source.openError().c_str());
    context.source.closeBuffered();
    context.labels.flush();
    context.variables.dropNames();
    return 1;
  }
  if (compiledFile != nullptr) *compiledFile = context.source.file();
  return compilePasses(context, sourceName);
}

int compileOpenSource(CompileContext& context) { return compilePasses(context, {}); }

namespace {

int compilePasses(CompileContext& context, std::string_view sourceName) {
  int result = 1;
  if (!context.code.allocated()) {
    context.diagnostics().report(NoLineNumber, OutOfMemory, "SCRIPT BUFFER");
  } else if (context.source.isOpen()) {
    PassTwoPlan plan;
    context.reset(1);
    result = runPass(context, plan);
    bool changed = false;
    if (result == 0) {
      const ReadDigest firstPass = context.source.readDigest();
      context.source.rewindFile();
      context.reset(2);
      result = runPass(context, plan);
      // Pass 2 resolves jumps by the label positions of pass 1, which hold
      // only for the same bytes: a source rewritten between or during the
      // passes fails like a read error. Equal digests are not enough: both
      // passes may have read the same half-written file.
      changed = result == 0 && (context.source.readDigest() != firstPass || context.source.changedSinceOpen());
      if (changed) result = 1;
    }
    if (!sourceName.empty()) {
      if (context.source.readFailed()) {
        std::fprintf(stderr, "zolc: cannot read %.*s: %s\n", static_cast<int>(sourceName.size()), sourceName.data(),
                     context.source.readError().c_str());
      } else if (changed) {
        std::fprintf(stderr, "zolc: %.*s changed while it was compiled\n", static_cast<int>(sourceName.size()),
                     sourceName.data());
      }
    }
    if (result != 0) context.diagnostics().report(NoLineNumber, CompileAborted);
  }
  context.source.closeBuffered();
  context.labels.flush();
  context.labelTargets.clear();
  context.variables.dropNames();
  return result;
}

}  // namespace

int runPass(CompileContext& context) { return passOverSource(context, nullptr); }

int runPass(CompileContext& context, PassTwoPlan& plan) { return passOverSource(context, &plan); }

namespace {

int passOverSource(CompileContext& context, PassTwoPlan* plan) {
  try {
    return compilePass(context, plan);
  } catch (const std::bad_alloc&) {
    // The pass ends at once, without its closing checks: whatever they or
    // later lines would report follows only from the work left undone.
    const WorkInProgress::Failure failure = context.environment.work.takeFailure({"FILE READ BUFFER", NoLineNumber});
    context.diagnostics().report(failure.line, OutOfMemory, failure.text);
    return 1;
  }
}

int compilePass(CompileContext& context, PassTwoPlan* plan) {
  const int pass = context.pass;
  PassTwoPlan* const recording = pass == 1 ? plan : nullptr;
  // When pass 1 knew every label it jumps to, the label targets are all that
  // pass 2 would write differently: it compiles no line.
  const bool targetsOnly = pass == 2 && plan != nullptr && plan->recorded &&
                           context.labelTargets.allFoundIn(context.labels);
  // The text of a remainder; the first text of a line is compiled from the normaliser.
  std::string lineBuffer;
  std::string rest;
  SourceLineNormaliser normaliser(context.country());
  normaliser.makeRoom(LineBufferSize + 1);
  int result = 0;

  if (pass == 1) {
    for (const PredeclaredList& list : predeclaredUserVariables) {
      std::string names(list.names);
      if (declareVariables(context, static_cast<int>(list.type), names) != 0) {
        result = 1;
        break;
      }
    }
  }

  int line = 0;  // never 16-bit: sources of any length keep true line numbers
  // A statement asked for the next generated label before the next text.
  bool labelPending = false;
  std::size_t spinnerIndex = 0;
  // Before every 16th line.
  const auto showSpinnerMark = [&context, &line, &spinnerIndex] {
    if (line % LinesPerSpinnerMark != 0) return;
    context.environment.console.printText("\b");
    context.environment.console.printText(SpinnerMarks.substr(spinnerIndex, 1));
    spinnerIndex = (spinnerIndex + 1) % SpinnerMarks.size();
  };
  context.environment.console.newLine();
  context.environment.console.newLine();
  context.environment.console.printText(pass == 1 ? "Pass 1 ...  " : "Pass 2 ...  ");

  if (targetsOnly && !context.code.full()) {
    // The lines pass 2 keeps from pass 1 are read past, their text not kept;
    // the spinner and the line number go as if each were compiled.
    std::uint64_t skipped = 0;
    if (context.source.skipLines(LineBufferSize + 1, skipped) == LineResult::ReadError) result = 1;
    while (skipped > 0 && line < std::numeric_limits<int>::max()) {
      showSpinnerMark();
      // Up to the line of the next mark at once.
      const auto step = std::min({skipped, static_cast<std::uint64_t>(LinesPerSpinnerMark - line % LinesPerSpinnerMark),
                                  static_cast<std::uint64_t>(std::numeric_limits<int>::max() - line)});
      line += static_cast<int>(step);
      skipped -= step;
      context.line = line;
    }
  }
  while (!targetsOnly && !context.code.full()) {
    normaliser.startLine();
    const LineResult read =
        context.source.readLineThrough(LineBufferSize + 1, [&normaliser](const char* first, const char* last) {
          return normaliser.feed(first, last);
        });
    if (read == LineResult::EndOfFile) break;
    if (read == LineResult::ReadError) {
      result = 1;  // a damaged read never passes for a short source
      break;
    }
    showSpinnerMark();
    if (line < std::numeric_limits<int>::max()) ++line;  // the last number stays on a source that long
    context.line = line;

    normaliser.finishLine();
    bool firstText = true;
    do {
      if (labelPending) {
        labelPending = false;
        if (defineAutoLabel(context) != 0) return 1;  // the pass ends at once, without its closing checks
      }
      if (firstText && normaliser.holdsNoStatement()) break;  // nothing to compile, nothing left
      StatementResult compiled =
          firstText ? compileSourceLine(context, normaliser, rest) : compileLine(context, lineBuffer);
      firstText = false;
      if (compiled.failed) result = 1;
      // Generated labels are entered in pass 1 only.
      labelPending = compiled.labelNext && pass == 1;
      if (compiled.remainder) {
        lineBuffer.assign(*compiled.remainder);
      } else {
        lineBuffer.clear();
      }
    } while (!lineBuffer.empty());
  }
  if (recording != nullptr) {
    recording->recorded = true;
    recording->endPosition = context.code.position();
  }
  if (targetsOnly) {
    if (!context.code.keepWrittenUpTo(plan->endPosition)) result = 1;
    context.labelTargets.writeInto(context.code, context.labels);
  }
  context.environment.console.printText("\b ");

  if (labelPending && defineAutoLabel(context) != 0) result = 1;

  if (result == 0 && !context.code.appendEnd()) result = 1;  // the code does not fit with it

  if (!context.blocks.blockStack.empty()) {
    result = 1;
    while (!context.blocks.blockStack.empty()) {
      BlockEntry block = context.blocks.blockStack.pop();
      context.diagnostics().report(block.line, NoBlockEnd);
    }
  }

  return result;
}

}  // namespace

}  // namespace zolc
