// The two passes over a source file.
//
// Pass 1 compiles every line and creates the variables and the labels; pass 2
// reads every line again, writes the jump targets and reports the missing
// labels, compiling no line (see pass_two_plan.h). What a
// statement leaves (see StatementResult) is carried out here: the next
// generated label is defined before the next statement text, and a remainder
// is compiled next, under the same line number.
#include "source/source_passes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "context/label_targets.h"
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
  return defineGeneratedLabel(context, "~LABEL~", context.blocks().nextAutoLabel());
}

// One pass; plan as the public runPass overloads describe it, or null.
int passOverSource(CompileContext& context, PassTwoPlan* plan);
int compilePass(CompileContext& context, PassTwoPlan* plan);

// The passes over the open source, as compileSource describes them; a read
// error or a change of the source is named on standard error under
// sourceName (not when it is empty).
int compilePasses(CompileContext& context, std::string_view sourceName, PassTwo passTwo);

// Pass 2 after a clean pass 1: derived from the plan, or (plan null)
// compiled line by line.
int secondPass(CompileContext& context, PassTwoPlan* plan) {
  context.source().rewindFile();
  context.reset(2);
  return plan != nullptr ? runPass(context, *plan) : runPass(context);
}

#ifdef ZOLC_CHECK_PASS_TWO
// Pass 2 as the plan derives it, checked against pass 2 compiled line by
// line: the two must agree on the console text, the result and (when it
// succeeds) the code, or the compile aborts. The context and the console
// are left as the derived pass leaves them.
int checkedPassTwo(CompileContext& context, PassTwoPlan& plan, const ReadDigest& firstPass) {
  Console& console = context.environment().console;
  std::string* const shownIn = console.capturedInto();
  std::string derivedText;
  console.captureInto(&derivedText);
  const int derived = secondPass(context, &plan);
  const bool derivedReadSame = context.source().readDigest() == firstPass;
  const auto code = context.code().bytes();
  const std::vector<std::uint8_t> derivedCode(code.begin(), code.end());

  // The check's own reports reach no observer.
  DiagnosticObserver observer = context.diagnostics().takeObserver();
  std::string compiledText;
  console.captureInto(&compiledText);
  const int compiled = secondPass(context, nullptr);
  const bool compiledReadSame = context.source().readDigest() == firstPass;
  const auto compiledCode = context.code().bytes();
  context.diagnostics().observe(std::move(observer));
  console.captureInto(shownIn);

  // A source that changed under the passes reads differently each time.
  if (derivedReadSame && compiledReadSame && !context.source().changedSinceOpen() &&
      (derived != compiled || derivedText != compiledText ||
       (derived == 0 && !std::equal(derivedCode.begin(), derivedCode.end(), compiledCode.begin(),
                                    compiledCode.end())))) {
    std::fprintf(stderr, "zolc: pass 2 derived from pass 1 (result %d) differs from pass 2 compiled (result %d)\n",
                 derived, compiled);
    std::abort();
  }
  console.printText(derivedText);
  return derived;
}
#else
int checkedPassTwo(CompileContext& context, PassTwoPlan& plan, const ReadDigest& /*firstPass*/) {
  return secondPass(context, &plan);
}
#endif

}  // namespace

int compileSource(const std::string& sourceName, CompileContext& context, std::optional<FileIdentity>* compiledFile) {
  return context.environment().work.during("FILE READ BUFFER", NoLineNumber, [&] {
    if (context.code().allocated() && context.source().openBuffered(sourceName, context.country()) != 0) {
      // The console shows nothing of it; standard error says why.
      std::fprintf(stderr, "zolc: cannot read %s: %s\n", sourceName.c_str(), context.source().openError().c_str());
      context.source().closeBuffered();
      context.keepOnlyProgram();
      return 1;
    }
    if (compiledFile != nullptr) *compiledFile = context.source().file();
    return compilePasses(context, sourceName, PassTwo::Derived);
  });
}

int compileOpenSource(CompileContext& context, PassTwo passTwo) { return compilePasses(context, {}, passTwo); }

namespace {

int compilePasses(CompileContext& context, std::string_view sourceName, PassTwo passTwo) {
  int result = 1;
  if (!context.code().allocated()) {
    context.diagnostics().report(NoLineNumber, OutOfMemory, "SCRIPT BUFFER");
  } else if (context.source().isOpen()) {
    PassTwoPlan plan;
    context.reset(1);
    result = runPass(context, plan);
    bool changed = false;
    if (result == 0) {
      const ReadDigest firstPass = context.source().readDigest();
      result = passTwo == PassTwo::Derived ? checkedPassTwo(context, plan, firstPass) : secondPass(context, nullptr);
      // Pass 2 resolves jumps by the label positions of pass 1, which hold
      // only for the same bytes: a source rewritten between or during the
      // passes fails like a read error. Equal digests are not enough: both
      // passes may have read the same half-written file.
      changed = result == 0 &&
                (context.source().readDigest() != firstPass || context.source().changedSinceOpen());
      if (changed) result = 1;
    }
    if (!sourceName.empty()) {
      if (context.source().readFailed()) {
        std::fprintf(stderr, "zolc: cannot read %.*s: %s\n", static_cast<int>(sourceName.size()), sourceName.data(),
                     context.source().readError().c_str());
      } else if (changed) {
        std::fprintf(stderr, "zolc: %.*s changed while it was compiled\n", static_cast<int>(sourceName.size()),
                     sourceName.data());
      }
    }
    if (result != 0) context.diagnostics().report(NoLineNumber, CompileAborted);
  }
  context.source().closeBuffered();
  context.keepOnlyProgram();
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
    const WorkInProgress::Failure failure =
        context.environment().work.takeFailure({"FILE READ BUFFER", NoLineNumber});
    context.diagnostics().report(failure.line, OutOfMemory, failure.text);
    return 1;
  }
}

// The pass heading, then a spinner mark before every 16th line read.
class PassProgress {
 public:
  PassProgress(Console& console, int pass) : console_(console) {
    console_.newLine();
    console_.newLine();
    console_.printText(pass == 1 ? "Pass 1 ...  " : "Pass 2 ...  ");
  }
  // Before the line that follows linesRead lines.
  void beforeLine(int linesRead) {
    if (linesRead % LinesPerSpinnerMark != 0) return;
    console_.printText("\b");
    console_.printText(SpinnerMarks.substr(spinnerIndex_, 1));
    spinnerIndex_ = (spinnerIndex_ + 1) % SpinnerMarks.size();
  }
  // Erases the last mark.
  void finish() { console_.printText("\b "); }

 private:
  Console& console_;
  std::size_t spinnerIndex_ = 0;
};

// Pass 2 derived from pass 1 (see PassTwoPlan): it reads past every line,
// the spinner and the line number going as if each were compiled, reports
// each missing label at the line of its jump, keeps pass 1's code and writes
// the labels' positions into its targets.
int derivePassTwo(CompileContext& context, const PassTwoPlan& plan, const std::vector<MissingTarget>& missing) {
  SourceLineNormaliser normaliser(context.country());
  normaliser.makeRoom(LineBufferSize + 1);  // as a pass that compiles the lines has it
  int result = 0;
  PassProgress progress(context.console(), 2);
  int line = 0;
  std::uint64_t skipped = 0;
  if (context.source().skipLines(LineBufferSize + 1, skipped) == LineResult::ReadError) result = 1;
  const auto readPast = [&](std::uint64_t lastLine) {
    while (static_cast<std::uint64_t>(line) < lastLine && line < std::numeric_limits<int>::max()) {
      progress.beforeLine(line);
      // Up to the line of the next mark at once.
      const auto step = std::min({lastLine - static_cast<std::uint64_t>(line),
                                  static_cast<std::uint64_t>(LinesPerSpinnerMark - line % LinesPerSpinnerMark),
                                  static_cast<std::uint64_t>(std::numeric_limits<int>::max() - line)});
      line += static_cast<int>(step);
      context.moveToLine(line);
    }
  };
  for (const MissingTarget& target : missing) {
    // A read error ends the pass before the lines it did not reach.
    if (static_cast<std::uint64_t>(target.line) > skipped) break;
    readPast(static_cast<std::uint64_t>(target.line));
    context.moveToLine(target.line);
    reportLabelNotFound(context, target.name);
    result = 1;
  }
  readPast(skipped);
  if (!context.code().keepWrittenUpTo(plan.endPosition)) result = 1;
  context.writeJumpTargets();
  progress.finish();
  if (result == 0 && !context.code().appendEnd()) result = 1;  // the code does not fit with it
  return result;
}

// A pass that compiles every line: pass 1 (recording where its code ends
// when recording is given), or pass 2 compiled again.
// Recording: a model is recorded (context.modelRecorder() set); the pass
// without one has no test for it at all (comments-l 0.3 M instructions, 1 %).
template <bool Recording>
int compileLinesOf(CompileContext& context, PassTwoPlan* recording) {
  const int pass = context.pass();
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
  ModelRecorder* const recorder = Recording ? context.modelRecorder() : nullptr;
  // A statement asked for the next generated label before the next text.
  bool labelPending = false;
  PassProgress progress(context.console(), pass);

  while (!context.code().full()) {
    normaliser.startLine();
    const LineResult read =
        context.source().readLineThrough(LineBufferSize + 1, [&normaliser](const char* first, const char* last) {
          return normaliser.feed(first, last);
        });
    if (read == LineResult::EndOfFile) break;
    if (read == LineResult::ReadError) {
      result = 1;  // a damaged read never passes for a short source
      break;
    }
    progress.beforeLine(line);
    if (line < std::numeric_limits<int>::max()) ++line;  // the last number stays on a source that long
    context.moveToLine(line);

    normaliser.finishLine();
    if constexpr (Recording) recorder->sourceLine(line, normaliser.text());
    bool firstText = true;
    do {
      if (labelPending) {
        labelPending = false;
        if (defineAutoLabel(context) != 0) return 1;  // the pass ends at once, without its closing checks
      }
      if (firstText && normaliser.holdsNoStatement()) break;  // nothing to compile, nothing left
      if constexpr (Recording) {
        if (!firstText) recorder->beforeRemainder();
      }
      StatementResult compiled = !firstText ? compileLine(context, lineBuffer)
                                 : Recording ? compileRecordedSourceLine(context, normaliser, rest, *recorder)
                                             : compileSourceLine(context, normaliser, rest);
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
    recording->endPosition = context.code().position();
  }
  progress.finish();

  if (labelPending && defineAutoLabel(context) != 0) result = 1;

  if (result == 0 && !context.code().appendEnd()) result = 1;  // the code does not fit with it

  if (context.blocks().anyOpen()) {
    result = 1;
    while (context.blocks().anyOpen()) {
      const BlockEntry block = context.blocks().closeInnermost();
      if constexpr (Recording) recorder->unclosedBlockReported();
      context.diagnostics().report(block.line, NoBlockEnd);
    }
  }

  return result;
}

int compileEveryLine(CompileContext& context, PassTwoPlan* recording) {
  return context.modelRecorder() != nullptr ? compileLinesOf<true>(context, recording)
                                            : compileLinesOf<false>(context, recording);
}

int compilePass(CompileContext& context, PassTwoPlan* plan) {
  if (context.pass() == 1) return compileEveryLine(context, plan);
  // Pass 2 derived from pass 1: the label targets are all that it would
  // write differently, and the missing ones all that it would report.
  if (plan == nullptr || !plan->recorded || !context.allJumpsRecorded()) return compileEveryLine(context, nullptr);
  if (context.allJumpTargetsFound()) return derivePassTwo(context, *plan, {});
  const std::vector<MissingTarget> missing = context.missingJumpTargets();
  // Where a missing label changes what the block statements after it do,
  // pass 2 compiles every line.
  const bool blocksChange = std::any_of(missing.begin(), missing.end(), [](const MissingTarget& target) {
    return target.whenMissing == WhenMissing::BlocksChange;
  });
  return blocksChange ? compileEveryLine(context, nullptr) : derivePassTwo(context, *plan, missing);
}

}  // namespace

}  // namespace zolc
