// IF, ELSEIF, ELSE, ENDIF, WHILE and ENDWHILE.
//
// The compiled program only knows the conditional jump 11 (continue at the
// target when the expression is false) and the jump 7, so every block is
// rewritten into jumps to generated labels:
//   ~LABEL~n~    start of the statement text after an IF/WHILE/ELSEIF line,
//                defined by the pass loop (pass 1) when autoLabelPending is set
//   ~DEST~d~     where a false block condition continues (ELSE, ELSEIF, ENDIF)
//   ~END~m~      the end of a whole IF ... ENDIF
//   ~LOOP~k~     the first word of a WHILE;  ~ENDLOOP~k~ after its ENDWHILE
// Labels are defined in pass 1 and looked up in pass 2; both passes take the
// counters in the same order, so the numbers agree. A block condition is
// negated (-16 before its final 0) so that a false condition falls through to
// the jump that leaves the block.
#include "statements/conditional.h"

#include <string_view>

#include "context/compile_context.h"
#include "driver/diagnostics.h"
#include "expressions/expression_converter.h"
#include "expressions/expression_table.h"
#include "source/statement_dispatch.h"
#include "statements/code_stream.h"
#include "statements/counted_loop.h"
#include "statements/labels_and_jumps.h"
#include "statements/text_routines.h"

namespace zolc {

namespace {

constexpr std::int16_t JumpOpcode = 7;

std::string labelName(std::string_view family, int number) {
  std::string name = "~";
  name += family;
  name += '~';
  name += std::to_string(number);
  name += '~';
  return name;
}

// Defines a generated label at the current code position (pass 1 only).
int defineGeneratedLabel(CompileContext& context, std::string_view family, int number, int line,
                         int pass) {
  if (pass != 1) return 0;
  std::string name = labelName(family, number);
  return defineLabel(context, name, line, true);
}

// The target of a generated label: 0 in pass 1, the position in pass 2, -1 when missing.
int generatedTarget(CompileContext& context, std::string_view family, int number, int line,
                    int pass) {
  if (pass == 1) return 0;
  return findLabel(context, labelName(family, number), line, pass);
}

int appendJump(CompileContext& context, int target) {
  if (appendCodeWord(context, JumpOpcode) != 0) return 1;
  return appendCodeWord(context, static_cast<std::int16_t>(target));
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

void reportBadStructureEnd(int line, const char* blockName, const StatementEntry& entry) {
  const std::string_view keyword = keywordWithoutBlank(entry);
  const int width = static_cast<int>(keyword.size());
  reportf(line, BadStructureEnd, "%s-%*.*s", blockName, width, width, keyword.data());
}

// Steps 2 to 13 of a Conditional call; the caller keeps conditionDepth.
int compileCondition(CompileContext& context, const StatementEntry& entry, std::string& rest,
                     int line, int pass) {
  const ConditionKind kind = conditionKindOf(entry);

  if (kind == ConditionKind::While) {
    const int loop = ++context.loopCounter;
    if (context.loopStack.push(static_cast<std::int16_t>(loop)) != 0) return 1;
    if (context.blockStack.push(BlockEntry{WhileBlock, line}) != 0) return 1;
    if (defineGeneratedLabel(context, "LOOP", loop, line, pass) != 0) return 1;
  }

  if (appendCodeWord(context, entry.opcode) != 0) return 1;

  if (!startsWith(rest, "(")) {
    report(line, ConditionRequired);
    return 1;
  }
  // The condition is the whole first parenthesised group; what follows it is
  // the statement (single-line form) or THEN/DO and the block's first statement.
  std::string_view inside = std::string_view(rest).substr(1);
  std::size_t closing = 0;
  if (countBracketedItems(inside, &closing) != 1) {
    report(line, StatementRequired);
    return 1;
  }
  std::string condition(inside.substr(0, closing));
  // The tail of a normalised, balanced line is normalised and balanced but
  // for a leading blank: dropping that blank is all that normaliseLine would
  // do, and a chain of single-line IFs costs no pass over the rest of the
  // line at every level.
  const bool tailOfNormalisedLine = isNormalisedStatementText(context, rest) && normalisingAgainChangesNothing();
  // rest is not used again: its buffer keeps the text after the condition.
  std::string afterText = std::move(rest);
  afterText.erase(0, 1 + closing + 1);
  if (tailOfNormalisedLine) {
    afterText.erase(0, afterText.find_first_not_of(' '));
    if (afterText.empty()) afterText.push_back(' ');
  } else {
    bool quoteOpen = false;
    int parenBalance = 0;
    normaliseLine(afterText, quoteOpen, parenBalance);
  }

  if (convertExpression(context, condition, line, pass) != 0) return 1;

  const bool blockForm = kind == ConditionKind::ElseIf || startsWith(afterText, DoWord) ||
                         startsWith(afterText, ThenWord);
  if (blockForm) {
    // The condition's final 0 becomes "!" and a new 0 ends the expression.
    setCodeWordAt(context, static_cast<std::size_t>(context.codeSize - 2), NotOpcode);
    if (appendCodeWord(context, 0) != 0) return 1;
    if (kind != ConditionKind::While) {
      const int dest = ++context.destCounter;
      if (context.destStack.push(static_cast<std::int16_t>(dest)) != 0) return 1;
    }
    if (kind == ConditionKind::If) {
      const int end = ++context.endCounter;
      if (context.endStack.push(static_cast<std::int16_t>(end)) != 0) return 1;
      if (context.blockStack.push(BlockEntry{IfBlock, line}) != 0) return 1;
    }
  }

  // Every IF/WHILE nested on one line jumps to the label of the outermost one.
  int target = 0;
  if (pass != 1) {
    if (context.conditionDepth == 1) ++context.autoLabelCounter;
    target = findLabel(context, labelName("LABEL", context.autoLabelCounter), line, pass);
    if (target < 0) return 1;
  }
  if (appendCodeWord(context, static_cast<std::int16_t>(target)) != 0) return 1;

  int result = 0;
  if (!blockForm) {
    const int statementResult = tailOfNormalisedLine ? compileNormalisedLine(context, afterText, line, pass)
                                                     : compileLine(context, afterText, line, pass);
    if (kind == ConditionKind::While) {
      const int loop = context.loopStack.pop();
      context.blockStack.pop();
      const int loopStart = generatedTarget(context, "LOOP", loop, line, pass);
      if (statementResult == 0 && loopStart >= 0) result = appendJump(context, loopStart);
      if (loopStart < 0) result = 1;
    }
    if (statementResult != 0) result = 1;
  } else {
    const int exit = kind == ConditionKind::While
                         ? generatedTarget(context, "ENDLOOP", context.loopCounter, line, pass)
                         : generatedTarget(context, "DEST", context.destCounter, line, pass);
    result = exit < 0 ? 1 : appendJump(context, exit);
    std::string_view blockStart = afterText;
    if (startsWith(blockStart, DoWord)) blockStart.remove_prefix(DoWord.size());
    if (startsWith(blockStart, ThenWord)) blockStart.remove_prefix(ThenWord.size());
    context.pendingRemainder = std::string(blockStart);
  }

  if (pass == 1) context.autoLabelPending = true;
  return result;
}

}  // namespace

// IF (cond) stmt          ->  11 cond target(~LABEL~n~) stmt
// WHILE (cond) stmt       ->  [~LOOP~k~] 11 cond target(~LABEL~n~) stmt 7 target(~LOOP~k~)
// IF (cond) THEN [stmt]   ->  11 cond -16 0 target(~LABEL~n~) 7 target(~DEST~d~)
// WHILE (cond) DO [stmt]  ->  [~LOOP~k~] 11 cond -16 0 target(~LABEL~n~) 7 target(~ENDLOOP~k~)
// ELSEIF (cond) [THEN]    ->  (from BlockEnd) as IF ... THEN, without a new IF block
int Conditional(CompileContext& context, const StatementEntry& entry, std::string& rest, int line,
                int pass) {
  ++context.conditionDepth;
  const int result = compileCondition(context, entry, rest, line, pass);
  --context.conditionDepth;
  return result;
}

// ELSE [stmt]        ->  7 target(~END~m~); ~DEST~d~ here; stmt starts the branch
// ELSEIF (cond) ...  ->  7 target(~END~m~); ~DEST~d~ here; then as Conditional
// ENDIF, END IF      ->  no words; ~DEST~d~ and ~END~m~ here
// ENDWHILE, END WHILE ->  7 target(~LOOP~k~); ~ENDLOOP~k~ after it
// NEXT, END FOR, ENDFOR  ->  closeCountedLoop
int BlockEnd(CompileContext& context, const StatementEntry& entry, std::string& rest, int line,
             int pass) {
  const std::string_view keyword = entry.keyword;
  if (keyword == "NEXT " || keyword == "END FOR " || keyword == "ENDFOR ") {
    return closeCountedLoop(context, entry, rest, line, pass);
  }

  const bool elseIf = keyword == "ELSEIF " || keyword == "ELSE IF ";
  const bool elseBranch = keyword == "ELSE ";
  const bool endIf = keyword == "ENDIF " || keyword == "END IF ";

  if (elseIf || elseBranch) {
    if (context.endStack.empty()) {
      report(line, BlockEndBeforeStart);
      return 1;
    }
    const int end = generatedTarget(context, "END", context.endStack.peek(), line, pass);
    if (end < 0) return 1;
    if (appendJump(context, end) != 0) return 1;
  }

  if (elseIf || elseBranch || endIf) {
    if (context.destStack.empty()) {
      report(line, BlockEndBeforeStart);
      return 1;
    }
    const int dest = context.destStack.pop();
    if (defineGeneratedLabel(context, "DEST", dest, line, pass) != 0) return 1;
  }

  if (endIf) {
    // An open IF is found through the number stacks: the block stack only
    // tells whether something else is open inside it.
    if (context.endStack.empty()) {
      report(line, BlockEndBeforeStart);
      return 1;
    }
    const BlockEntry block = context.blockStack.pop();
    if (block.kind != IfBlock) {
      reportBadStructureEnd(line, block.kind == ForBlock ? "FOR" : "WHILE", entry);
      return 1;
    }
    const int end = context.endStack.pop();
    return defineGeneratedLabel(context, "END", end, line, pass);
  }

  if (elseIf) return Conditional(context, entry, rest, line, pass);

  if (elseBranch) {
    // ENDIF defines this branch's ~DEST~ label (where no ELSE follows).
    const int dest = ++context.destCounter;
    if (context.destStack.push(static_cast<std::int16_t>(dest)) != 0) return 1;
    context.pendingRemainder = rest;
    return 0;
  }

  // END WHILE and ENDWHILE; any text after them is ignored.
  if (context.blockStack.empty()) {
    report(line, BlockEndBeforeStart);
    return 1;
  }
  const BlockEntry block = context.blockStack.pop();
  if (block.kind != WhileBlock) {
    reportBadStructureEnd(line, block.kind == ForBlock ? "FOR" : "IF", entry);
    return 1;
  }
  const int loop = context.loopStack.pop();
  const int loopStart = generatedTarget(context, "LOOP", loop, line, pass);
  const int result = loopStart < 0 ? 1 : appendJump(context, loopStart);
  if (defineGeneratedLabel(context, "ENDLOOP", loop, line, pass) != 0) return 1;
  return result;
}

}  // namespace zolc
