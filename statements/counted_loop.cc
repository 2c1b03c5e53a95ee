// FOR and NEXT.
//
// A FOR writes no word of its own: it rewrites its text into an assignment and
// a block WHILE, compiles both through compileLine, and keeps the increment
// assignment as the loop's step until its NEXT. The WHILE's block entry is
// relabelled 'F' so that only NEXT (not ENDWHILE) closes it; NEXT turns it back
// into 'W' for the generated ENDWHILE. Limit and step stay expressions, which
// the program evaluates at every test and increment.
#include "statements/counted_loop.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "expressions/text_routines.h"
#include "statements/conditional.h"
#include "statements/statement_dispatch.h"

namespace zolc {

namespace {

// The recorder's offsets of a generated text, when a model is recorded.
template <bool Recording>
std::vector<std::uint32_t> generatedOffsetsIf(ModelRecorder* recorder, std::initializer_list<std::string_view> pieces,
                                              std::string_view source) {
  if constexpr (Recording) {
    return recorder->generatedOffsets(pieces, source);
  } else {
    return {};
  }
}

// The pieces one after the other, in one allocation.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

// FOR v = a TO b [STEP s]  ->  LET v=a ; WHILE (((s<0)&(v>=b))|((s>=0)&(v<=b))) DO
// Recording: a model is recorded.
template <bool Recording>
StatementResult compileCountedLoop(CompileContext& context, std::string& rest) {
  const std::string_view text = rest;
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return StatementResult::failure();
  const std::string_view variable = text.substr(0, equals);

  constexpr std::string_view To = " TO ";
  const std::size_t to = text.find(To, equals + 1);
  if (to == std::string_view::npos) return StatementResult::failure();
  const std::string_view start = text.substr(equals + 1, to - equals - 1);

  constexpr std::string_view Step = " STEP ";
  const std::size_t afterTo = to + To.size();
  const std::size_t step = text.find(Step, afterTo);
  std::string_view limit = text.substr(afterTo);
  std::string_view stepValue = "1";
  if (step != std::string_view::npos) {
    limit = text.substr(afterTo, step - afterTo);
    stepValue = text.substr(step + Step.size());
  }

  const std::string_view v = variable;
  const std::string_view a = start;
  const std::string_view b = limit;
  const std::string_view s = stepValue;

  // compileLine rewrites its text, so each generated statement has its own string.
  std::string assignment = joined({"LET ", v, "=", a, " "});
  std::string loopTest =
      joined({"WHILE (((", s, "<0)&(", v, ">=", b, "))|((", s, ">=0)&(", v, "<=", b, "))) DO "});
  // What the generated texts leave (the WHILE's remainder and label) is left
  // by the FOR, whatever fails after them.
  ModelRecorder* const recorder = Recording ? context.modelRecorder() : nullptr;
  if constexpr (Recording) {
    // Room for the blank that normalising adds, so that the registered texts stay where they are.
    assignment.reserve(assignment.size() + 1);
    loopTest.reserve(loopTest.size() + 1);
    const PieceKind kinds[] = {PieceKind::LoopVariable, PieceKind::LoopStart, PieceKind::LoopLimit, PieceKind::LoopStep};
    const std::string_view pieces[] = {v, a, b, s};
    for (int index = 0; index < (step != std::string_view::npos ? 4 : 3); ++index) {
      const ModelRecorder::PieceScope piece(recorder, pieces[index], kinds[index], index);
    }
  }
  StatementResult result;
  {
    // The names in the generated texts are those of the FOR's pieces.
    const ModelScopeIf<Recording, ModelRecorder::GeneratedTextScope> generated(recorder);
    {
      const ModelScopeIf<Recording, ModelRecorder::TextGuard> text(
          recorder, assignment,
          generatedOffsetsIf<Recording>(recorder, {"LET ", v, "=", a, " "}, rest));
      result = compileLine(context, assignment);
    }
    if (!result.failed) {
      const ModelScopeIf<Recording, ModelRecorder::TextGuard> text(
          recorder, loopTest,
          generatedOffsetsIf<Recording>(recorder, {"WHILE (((", s, "<0)&(", v, ">=", b, "))|((", s, ">=0)&(", v, "<=",
                                                  b, "))) DO "},
                                                 rest));
      result.add(compileLine(context, loopTest));
    }
  }

  // Normally the loop test's 'W' entry; after a failed assignment the entry
  // of an enclosing block (the pass has failed already).
  context.blocks().relabelInnermost(ForBlock);

  context.blocks().keepStep(joined({"LET ", v, "=", v, "+", s, " "}));
  return result;
}

}  // namespace

StatementResult CountedLoop(CompileContext& context, const StatementEntry& /*entry*/, std::string& rest) {
  return context.environment().work.during("BLOCK CONTROL STATEMENT", context.line(),
                                           [&] {
                                             return context.modelRecorder() != nullptr
                                                        ? compileCountedLoop<true>(context, rest)
                                                        : compileCountedLoop<false>(context, rest);
                                           });
}

// NEXT, END FOR, ENDFOR  ->  LET v=v+s ; ENDWHILE   (any text after the keyword is ignored)
StatementResult closeCountedLoop(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  if (auto* recorder = context.modelRecorder(); recorder != nullptr && rest.find_first_not_of(' ') != std::string::npos) {
    // NEXT's variable, when written, is the script's name of the loop's
    // variable, which the compile never looks up: the model does.
    const ModelRecorder::PieceScope variable(recorder, rest, PieceKind::LoopVariable, 0);
    std::string name = rest;
    removeBlanks(name);
    const VariableRecord* record = context.variableNamed(name);
    recorder->variableUsed(std::string_view(rest).substr(0, rest.find_last_not_of(' ') + 1),
                           record != nullptr ? record->number : -1);
  }
  if (!context.blocks().anyOpen()) {
    context.report(BlockEndBeforeStart);
    return StatementResult::failure();
  }
  const BlockEntry block = context.blocks().closeInnermost();
  // A FOR's block closes where its generated ENDWHILE closes the loop.
  if (block.kind != ForBlock) {
    if (auto* recorder = context.modelRecorder()) recorder->blockClosed(false);
    reportBadStructureEnd(context, block.kind == IfBlock ? "IF" : "WHILE", entry);
    return StatementResult::failure();
  }
  context.blocks().open(WhileBlock, block.line);

  // The step taken off is this routine's own now: compileLine may rewrite it.
  std::optional<std::string> increment = context.blocks().takeStep();
  if (!increment) return StatementResult::failure();
  const ModelRecorder::GeneratedTextScope generated(context.modelRecorder());
  StatementResult result = compileLine(context, *increment);
  if (!result.failed) {
    std::string loopEnd = "ENDWHILE ";
    result.add(compileLine(context, loopEnd));
  }
  return result;
}

}  // namespace zolc
