// IF, ELSEIF, ELSE, ENDIF, WHILE and ENDWHILE.
//
// The compiled program only knows the conditional jump 11 (continue at the
// target when the expression is false) and the jump 7, so every block is
// rewritten into jumps to generated labels:
//   ~LABEL~n~    start of the statement text after an IF/WHILE/ELSEIF line,
//                defined by the pass loop (pass 1) at the routine's labelNext
//   ~DEST~d~     where a false block condition continues (ELSE, ELSEIF, ENDIF)
//   ~END~m~      the end of a whole IF ... ENDIF
//   ~LOOP~k~     the first word of a WHILE;  ~ENDLOOP~k~ after its ENDWHILE
// Labels are defined in pass 1 and looked up in pass 2; both passes take the
// counters in the same order, so the numbers agree. A block condition is
// negated (-16 before its final 0) so that a false condition falls through to
// the jump that leaves the block.
#include "statements/conditional.h"

#include <string_view>

#include "base/diagnostics.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "context/statement_opcodes.h"
#include "expressions/expression_converter.h"
#include "expressions/expression_table.h"
#include "expressions/text_routines.h"
#include "statements/counted_loop.h"
#include "statements/labels_and_jumps.h"
#include "statements/statement_dispatch.h"

namespace zolc {

namespace {

// Defines a generated label ("~DEST~3~") at the current code position (pass 1 only).
int defineBlockLabel(CompileContext& context, GeneratedNamePrefix family, int number) {
  if (context.pass() != 1) return 0;
  return defineGeneratedLabel(context, family, number);
}

// The target of a generated label: 0 in pass 1, the position in pass 2, -1 when missing.
int blockLabelTarget(CompileContext& context, GeneratedNamePrefix family, int number) {
  if (context.pass() == 1) return 0;
  return findGeneratedLabel(context, family, number);
}

// A jump to target, the position of the generated label family~number~.
int appendJump(CompileContext& context, int target, GeneratedNamePrefix family, int number,
               WhenMissing whenMissing) {
  if (!context.code().append(JumpOpcode)) return 1;
  if (context.pass() == 1) {
    context.recordJump(GeneratedName(family, number).hashed(), whenMissing);
  }
  return context.code().append(static_cast<std::int16_t>(target)) ? 0 : 1;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

enum class ConditionKind { If, While, ElseIf };

ConditionKind conditionKindOf(const StatementEntry& entry) {
  switch (entry.keyword.size()) {
    case 3:
      return ConditionKind::If;
    case 6:
      return ConditionKind::While;
    default:
      return ConditionKind::ElseIf;
  }
}

// The forms of Conditional (see there), compiled while Conditional counts
// this condition in conditionDepth. Recording: a model is recorded.
template <bool Recording>
StatementResult compileCondition(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  ModelRecorder* const recorder = Recording ? context.modelRecorder() : nullptr;
  const ConditionKind kind = conditionKindOf(entry);

  if (kind == ConditionKind::While) {
    const int loop = context.blocks().openLoop();
    context.blocks().open(WhileBlock, context.line());
    if constexpr (Recording) recorder->blockOpened(BlockKind::While);
    if (defineBlockLabel(context, "~LOOP~", loop) != 0) return StatementResult::failure();
  }

  if (!context.code().append(entry.opcode)) return StatementResult::failure();

  if (!startsWith(rest, "(")) {
    context.report(ConditionRequired);
    return StatementResult::failure();
  }
  // The condition is the whole first parenthesised group; what follows it is
  // the statement (single-line form) or THEN/DO and the block's first statement.
  std::string_view inside = std::string_view(rest).substr(1);
  std::size_t closing = 0;
  if (countBracketedItems(inside, &closing) != 1) {
    context.report(StatementRequired);
    return StatementResult::failure();
  }
  std::string condition(inside.substr(0, closing));
  const ModelScopeIf<Recording, ModelRecorder::TextGuard> copied(recorder, ModelRecorder::Copied{}, condition,
                                                                 inside.substr(0, closing));
  const ModelScopeIf<Recording, ModelRecorder::PieceScope> conditionPiece(recorder, inside.substr(0, closing),
                                                                          PieceKind::Condition, 0);
  // The tail of a normalised, balanced line is normalised and balanced but
  // for a leading blank: dropping that blank is all that normaliseLine would
  // do, and a chain of single-line IFs costs no pass over the rest of the
  // line at every level.
  const bool tailOfNormalisedLine = context.country().keepsNormalisedText();
  // rest is not used again: its buffer keeps the text after the condition.
  std::string afterText = std::move(rest);
  afterText.erase(0, 1 + closing + 1);
  if (tailOfNormalisedLine) {
    afterText.erase(0, afterText.find_first_not_of(' '));
    if (afterText.empty()) afterText.push_back(' ');
  } else {
    bool quoteOpen = false;
    int parenBalance = 0;
    normaliseLine(afterText, context.country(), quoteOpen, parenBalance);
  }

  if (convertExpression(context, condition) != 0) return StatementResult::failure();

  const bool blockForm = kind == ConditionKind::ElseIf || startsWith(afterText, DoWord) ||
                         startsWith(afterText, ThenWord);
  if (blockForm) {
    // The condition's final 0 becomes "!" and a new 0 ends the expression.
    context.code().patch(context.code().position() - 2, NotOpcode);
    if (!context.code().append(0)) return StatementResult::failure();
    if (kind != ConditionKind::While) context.blocks().openBranch();
    if (kind == ConditionKind::If) {
      context.blocks().openIf();
      context.blocks().open(IfBlock, context.line());
      if constexpr (Recording) recorder->blockOpened(BlockKind::If);
    }
  } else if (kind == ConditionKind::If) {
    if constexpr (Recording) recorder->singleLineIf();
  }

  // Every IF/WHILE nested on one line jumps to the label of the outermost one.
  int target = 0;
  const int nextText = context.blocks().conditionLabel();
  if (context.pass() != 1) {
    target = findGeneratedLabel(context, "~LABEL~", nextText);
    if (target < 0) return StatementResult::failure();
  } else {
    // A missing label here would end the condition before its statement and remainder.
    context.recordJump(GeneratedName("~LABEL~", nextText).hashed(), WhenMissing::BlocksChange);
  }
  if (!context.code().append(static_cast<std::int16_t>(target))) return StatementResult::failure();

  StatementResult result;
  if (!blockForm) {
    StatementResult statement = tailOfNormalisedLine ? compileNormalisedLine(context, afterText)
                                                     : compileLine(context, afterText);
    const bool statementFailed = statement.failed;
    result.takeWhatIsLeft(std::move(statement));
    if (kind == ConditionKind::While) {
      const int loop = context.blocks().closeLoop();
      context.blocks().closeInnermost();
      if constexpr (Recording) recorder->singleLineWhileClosed();
      const int loopStart = blockLabelTarget(context, "~LOOP~", loop);
      if (!statementFailed && loopStart >= 0) result.failed = appendJump(context, loopStart, "~LOOP~", loop, WhenMissing::StatementFails) != 0;
      if (loopStart < 0) result.failed = true;
    }
    if (statementFailed) result.failed = true;
  } else {
    const GeneratedNamePrefix exitFamily = kind == ConditionKind::While ? GeneratedNamePrefix("~ENDLOOP~")
                                                                         : GeneratedNamePrefix("~DEST~");
    const int exitNumber = kind == ConditionKind::While ? context.blocks().lastLoop() : context.blocks().lastBranch();
    const int exit = blockLabelTarget(context, exitFamily, exitNumber);
    result.failed = exit < 0 || appendJump(context, exit, exitFamily, exitNumber, WhenMissing::StatementFails) != 0;
    std::string_view blockStart = afterText;
    if (startsWith(blockStart, DoWord)) blockStart.remove_prefix(DoWord.size());
    if (startsWith(blockStart, ThenWord)) blockStart.remove_prefix(ThenWord.size());
    result.remainder = std::string(blockStart);
  }

  // The generated label falls where the code of the next text begins.
  result.labelNext = true;
  return result;
}

}  // namespace

void reportBadStructureEnd(CompileContext& context, const char* blockName, const StatementEntry& entry) {
  const std::string_view keyword = keywordWithoutBlank(entry);
  const int width = static_cast<int>(keyword.size());
  context.reportf(BadStructureEnd, "%s-%*.*s", blockName, width, width, keyword.data());
}

// IF (cond) stmt          ->  11 cond target(~LABEL~n~) stmt
// WHILE (cond) stmt       ->  [~LOOP~k~] 11 cond target(~LABEL~n~) stmt 7 target(~LOOP~k~)
// IF (cond) THEN [stmt]   ->  11 cond -16 0 target(~LABEL~n~) 7 target(~DEST~d~)
// WHILE (cond) DO [stmt]  ->  [~LOOP~k~] 11 cond -16 0 target(~LABEL~n~) 7 target(~ENDLOOP~k~)
// ELSEIF (cond) [THEN]    ->  (from BlockEnd) as IF ... THEN, without a new IF block
StatementResult Conditional(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  return context.environment().work.during("BLOCK CONTROL STATEMENT", context.line(), [&] {
    context.blocks().enterCondition();
    StatementResult result = context.modelRecorder() != nullptr ? compileCondition<true>(context, entry, rest)
                                                                : compileCondition<false>(context, entry, rest);
    context.blocks().leaveCondition();
    return result;
  });
}

// ELSE [stmt]        ->  7 target(~END~m~); ~DEST~d~ here; stmt starts the branch
// ELSEIF (cond) ...  ->  7 target(~END~m~); ~DEST~d~ here; then as Conditional
// ENDIF, END IF      ->  no words; ~DEST~d~ and ~END~m~ here
// ENDWHILE, END WHILE ->  7 target(~LOOP~k~); ~ENDLOOP~k~ after it
// NEXT, END FOR, ENDFOR  ->  closeCountedLoop
namespace {

StatementResult compileBlockEnd(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  const std::string_view keyword = entry.keyword;
  if (keyword == "NEXT " || keyword == "END FOR " || keyword == "ENDFOR ") {
    return closeCountedLoop(context, entry, rest);
  }

  const bool elseIf = keyword == "ELSEIF " || keyword == "ELSE IF ";
  const bool elseBranch = keyword == "ELSE ";
  const bool endIf = keyword == "ENDIF " || keyword == "END IF ";

  if (elseIf || elseBranch) {
    if (!context.blocks().ifOpen()) {
      context.report(BlockEndBeforeStart);
      return StatementResult::failure();
    }
    const int endNumber = context.blocks().innermostIf();
    const int end = blockLabelTarget(context, "~END~", endNumber);
    if (end < 0) return StatementResult::failure();
    // A missing ~END~ stops the branch before it takes its ~DEST~ and opens the next one.
    if (appendJump(context, end, "~END~", endNumber, WhenMissing::BlocksChange) != 0) return StatementResult::failure();
  }

  if (elseIf || elseBranch || endIf) {
    if (!context.blocks().branchOpen()) {
      context.report(BlockEndBeforeStart);
      return StatementResult::failure();
    }
    const int dest = context.blocks().closeBranch();
    if (defineBlockLabel(context, "~DEST~", dest) != 0) return StatementResult::failure();
    if (elseIf || elseBranch) {
      if (auto* recorder = context.modelRecorder()) recorder->blockContinued();
    }
  }

  if (endIf) {
    // An open IF is found through the number stacks: the block stack only
    // tells whether something else is open inside it.
    if (!context.blocks().ifOpen()) {
      context.report(BlockEndBeforeStart);
      return StatementResult::failure();
    }
    const BlockEntry block = context.blocks().closeInnermost();
    if (auto* recorder = context.modelRecorder()) recorder->blockClosed(block.kind == IfBlock);
    if (block.kind != IfBlock) {
      reportBadStructureEnd(context, block.kind == ForBlock ? "FOR" : "WHILE", entry);
      return StatementResult::failure();
    }
    const int end = context.blocks().closeIf();
    return StatementResult::fromStatus(defineBlockLabel(context, "~END~", end));
  }

  if (elseIf) return Conditional(context, entry, rest);

  if (elseBranch) {
    // ENDIF defines this branch's ~DEST~ label (where no ELSE follows).
    context.blocks().openBranch();
    StatementResult result;
    result.remainder = std::move(rest);
    return result;
  }

  // END WHILE and ENDWHILE; any text after them is ignored.
  if (!context.blocks().anyOpen()) {
    context.report(BlockEndBeforeStart);
    return StatementResult::failure();
  }
  const BlockEntry block = context.blocks().closeInnermost();
  if (auto* recorder = context.modelRecorder()) recorder->blockClosed(block.kind == WhileBlock);
  if (block.kind != WhileBlock) {
    reportBadStructureEnd(context, block.kind == ForBlock ? "FOR" : "IF", entry);
    return StatementResult::failure();
  }
  const int loop = context.blocks().closeLoop();
  const int loopStart = blockLabelTarget(context, "~LOOP~", loop);
  const int result = loopStart < 0 ? 1 : appendJump(context, loopStart, "~LOOP~", loop, WhenMissing::StatementFails);
  if (defineBlockLabel(context, "~ENDLOOP~", loop) != 0) return StatementResult::failure();
  return StatementResult::fromStatus(result);
}

}  // namespace

StatementResult BlockEnd(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  return context.environment().work.during("BLOCK CONTROL STATEMENT", context.line(),
                                           [&] { return compileBlockEnd(context, entry, rest); });
}

}  // namespace zolc
