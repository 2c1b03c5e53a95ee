// Statement dispatch: every piece of statement text the compiler compiles
// passes through compileLine, which normalises it, treats label and empty
// lines, and hands the rest to the compile routine of its keyword. A source
// line is normalised as it is read (SourceLineNormaliser) and compiled by
// compileSourceLine, which does the same with it.
#include "statements/statement_dispatch.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "files/buffered_file.h"
#include "statements/argument_compiler.h"
#include "statements/assignment.h"
#include "statements/conditional.h"
#include "statements/counted_loop.h"
#include "statements/declaration.h"
#include "statements/labels_and_jumps.h"

namespace zolc {

namespace {

using namespace normalising;

// Trailing blanks go, those of an unclosed quote too; one blank ends the text.
std::size_t withOneTrailingBlank(char* data, std::size_t size) {
  while (size > 0 && data[size - 1] == ' ') --size;
  data[size] = ' ';
  return size + 1;
}

// The statement of a normalised, balanced text that is not a label line.
inline StatementResult compileStatement(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  StatementResult result = compileRoutineOf(entry.routine)(context, entry, rest);
  // A full code stream fails every later statement too: the overflow is
  // reported once, and the pass loop reads no further line.
  if (result.failed && context.code().firstOverflowNotice()) context.diagnostics().report(NoLineNumber, ZoxBufferOverflow);
  return result;
}

// The messages of a text left with an open quote or unbalanced parentheses;
// true when there was one.
bool reportUnbalanced(CompileContext& context, std::string_view text, bool quoteOpen, int parenBalance) {
  bool unbalanced = false;
  if (quoteOpen) {
    context.reportf(ClosingQuoteNotFound, "%s", excerpt(text).c_str());
    unbalanced = true;
  }
  if (parenBalance != 0) {
    context.reportf(parenBalance > 0 ? ClosingParenthesisNotFound : TooManyClosingParentheses, "%s",
                    excerpt(text).c_str());
    unbalanced = true;
  }
  return unbalanced;
}

}  // namespace

void normaliseLine(std::string& text, const Country& country, bool& quoteOpen, int& parenBalance) {
  // The kept characters are written over the text: a dropped blank costs
  // nothing, however long the run of blanks.
  char* const data = text.data();
  char* out = data;
  bool quoted = false;
  // The terminating NUL guards the loops.
  normaliseBytes<false>(country.sourceByteTable(), country.upperCaseTable().data(), data, data + text.size(),
                              data, out, quoted, parenBalance);
  const auto kept = static_cast<std::size_t>(out - data);
  if (kept < text.size()) {
    text.resize(withOneTrailingBlank(data, kept));
  } else {
    text += ' ';  // makes room for the blank
    text.resize(withOneTrailingBlank(text.data(), kept));
  }
  quoteOpen = quoted;
}

StatementResult compileLine(CompileContext& context, std::string& text) {
  bool quoteOpen = false;
  int parenBalance = 0;
  normaliseLine(text, context.country(), quoteOpen, parenBalance);
  if (reportUnbalanced(context, text, quoteOpen, parenBalance)) return StatementResult::failure();
  return compileNormalisedLine(context, text);
}

namespace {

// What a normalised text with balanced quotes and parentheses holds: a
// label line (in pass 1 the whole rest after ':' is the name), nothing to
// compile (an empty or comment line, or a label line in pass 2), or a
// statement, which the keyword's routine compiles (no keyword: an
// assignment); and where the rest that the label or routine gets begins.
struct TextKind {
  bool compiles = false;
  const StatementEntry* entry = nullptr;  // null for a label line
  std::size_t restStart = 0;
};

TextKind kindOf(const CompileContext& context, std::string_view text) {
  if (text.front() == ':') {
    // Labels are entered in pass 1 only.
    return TextKind{context.pass() == 1, nullptr, 1};
  }
  if (text.size() <= 1) return TextKind{};  // empty or comment only
  const StatementEntry* entry = findStatement(text);
  if (entry == nullptr) return TextKind{true, &implicitAssignmentEntry, 0};
  return TextKind{true, entry, entry->keyword.size()};
}


// The label or statement of a text of that kind, with its rest.
// Inline in both callers, as it was in the one before the model's: 0.5 M
// instructions on labels-l when it is called.
[[gnu::always_inline]] inline StatementResult compileText(CompileContext& context, const TextKind& kind,
                                                          std::string& rest) {
  if (kind.entry == nullptr) return StatementResult::fromStatus(defineLabel(context, rest, false));
  return compileStatement(context, *kind.entry, rest);
}

// The model's statement of a text of that kind (its whole text before the
// rest is cut from it) begins; where text begins in the normalised line.
std::size_t beginRecordedStatement(CompileContext& context, ModelRecorder& recorder, const TextKind& kind,
                                   std::string_view text) {
  if (kind.entry == nullptr) return recorder.beginStatement(text, StatementForm::Label, 0, -1, context.code().position());
  const bool implicit = kind.entry == &implicitAssignmentEntry;
  const StatementEntry* const row = implicit ? findStatement("LET ") : kind.entry;
  return recorder.beginStatement(text, implicit ? StatementForm::ImplicitAssignment : StatementForm::Keyword,
                                 implicit ? 0 : kind.restStart, static_cast<int>(row - statementTable.data()),
                                 context.code().position());
}

// compileText while a model is recorded: the statement and its rest.
StatementResult compileRecordedText(CompileContext& context, ModelRecorder& recorder, const TextKind& kind,
                                    std::size_t textOffset, std::string& rest) {
  StatementResult result;
  {
    const ModelRecorder::TextGuard restText(
        textOffset == std::string_view::npos ? nullptr : &recorder, rest, textOffset + kind.restStart);
    if (kind.entry == nullptr) {
      const ModelRecorder::PieceScope piece(&recorder, rest, PieceKind::Label, 0);
      result = StatementResult::fromStatus(defineRecordedLabel(context, rest));
    } else if (kind.entry->routine == StatementRoutine::JumpToLabel || kind.entry->routine == StatementRoutine::Assignment) {
      // The routines that record what they compile, in place of those that do not.
      result = kind.entry->routine == StatementRoutine::Assignment ? RecordedAssignment(context, *kind.entry, rest)
                                                                   : RecordedJumpToLabel(context, *kind.entry, rest);
      if (result.failed && context.code().firstOverflowNotice()) context.diagnostics().report(NoLineNumber, ZoxBufferOverflow);
    } else {
      result = compileText(context, kind, rest);
    }
  }
  recorder.endStatement(result.remainder.has_value(), context.code().position());
  return result;
}

}  // namespace

StatementResult compileNormalisedLine(CompileContext& context, std::string& text) {
  const TextKind kind = kindOf(context, text);
  if (!kind.compiles) return StatementResult::succeeded();
  if (auto* recorder = context.modelRecorder()) {
    const std::size_t offset = beginRecordedStatement(context, *recorder, kind, text);
    recorder->erasedFront(text.data(), kind.restStart);
    text.erase(0, kind.restStart);
    return compileRecordedText(context, *recorder, kind, offset, text);
  }
  // The caller does not use text afterwards: it becomes the rest.
  text.erase(0, kind.restStart);
  return compileText(context, kind, text);
}

StatementResult compileSourceLine(CompileContext& context, const SourceLineNormaliser& line, std::string& rest) {
  const std::string_view text = line.text();
  if (reportUnbalanced(context, text, line.quoteOpen(), line.parenBalance())) return StatementResult::failure();
  const TextKind kind = kindOf(context, text);
  if (!kind.compiles) return StatementResult::succeeded();
  rest.assign(text.substr(kind.restStart));
  return compileText(context, kind, rest);
}

StatementResult compileRecordedSourceLine(CompileContext& context, const SourceLineNormaliser& line,
                                          std::string& rest, ModelRecorder& recorder) {
  const std::string_view text = line.text();
  if (reportUnbalanced(context, text, line.quoteOpen(), line.parenBalance())) return StatementResult::failure();
  const TextKind kind = kindOf(context, text);
  if (!kind.compiles) return StatementResult::succeeded();
  rest.assign(text.substr(kind.restStart));
  const std::size_t offset = beginRecordedStatement(context, recorder, kind, text);
  return compileRecordedText(context, recorder, kind, offset, rest);
}

StatementCompiler compileRoutineOf(StatementRoutine routine) {
  switch (routine) {
    case StatementRoutine::ExpressionArguments:
      return &ExpressionArguments;
    case StatementRoutine::ResultVariableArguments:
      return &ResultVariableArguments;
    case StatementRoutine::VariableArguments:
      return &VariableArguments;
    case StatementRoutine::Assignment:
      return &Assignment;
    case StatementRoutine::JumpToLabel:
      return &JumpToLabel;
    case StatementRoutine::Conditional:
      return &Conditional;
    case StatementRoutine::BlockEnd:
      return &BlockEnd;
    case StatementRoutine::CountedLoop:
      return &CountedLoop;
    case StatementRoutine::Declaration:
      return &Declaration;
  }
  return &ExpressionArguments;
}

}  // namespace zolc
