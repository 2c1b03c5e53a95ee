#include "zoxdump/source_structure.h"

#include <algorithm>
#include <vector>

#include "context/statement_opcodes.h"
#include "zoxdump/counted_loop_pieces.h"
#include "zoxdump/expression_printer.h"

namespace zolc::zoxdump {

using namespace program;

namespace {

struct OpenBlock {
  char kind = 'I';          // 'I' IF, 'W' WHILE, 'F' FOR
  std::size_t opener = 0;   // statement of the IF's or WHILE's test, the FOR's start
  int dest = 0;             // IF: where the open branch's false condition continues
  std::optional<int> end;   // IF: end of the whole IF, once an ELSE or ELSEIF names it
  int loop = 0;             // WHILE, FOR: position of the test
  int endLoop = 0;          // WHILE, FOR: position after the jump back
  std::size_t increment = 0;  // FOR: the increment statement NEXT holds

  int limit() const { return kind == 'I' ? dest : endLoop; }
};

class Recovery {
 public:
  Recovery(const ProgramImage& image, const RecoveryChoices& choices)
      : image_(image), choices_(choices), statements_(image.statements) {}

  RecoveredStructure run() {
    RecoveredStructure result;
    if (statements_.empty() || statements_.back().opcode != EndOpcode ||
        statements_.back().endWord != image_.code.size() ||
        statements_.back().endWord - statements_.back().firstWord != 1) {
      result.failure = "the code does not end with the END word";
      return result;
    }
    n_ = statements_.size() - 1;
    std::size_t p = 0;
    for (;;) {
      // ENDIF: the open branch's false condition continues here.
      if (!stack_.empty() && stack_.back().kind == 'I' && stack_.back().dest == position(p)) {
        const OpenBlock& block = stack_.back();
        if (block.end && *block.end != position(p)) {
          return fail(result, p, "an ELSE jumps past its ENDIF");
        }
        StructuredLine line;
        line.kind = LineKind::EndIf;
        line.first = line.core = line.end = p;
        line.depth = static_cast<int>(stack_.size()) - 1;
        line.construct = block.opener;
        stack_.pop_back();
        result.lines.push_back(line);
        continue;
      }
      if (p == n_) {
        if (!stack_.empty()) return fail(result, p, "a block is not closed before the end");
        break;
      }
      if (!stack_.empty() && (stack_.back().kind == 'I' ? position(p) > stack_.back().dest
                                                        : position(p) >= stack_.back().endLoop)) {
        return fail(result, p, "a line runs past the end of its block");
      }
      std::optional<StructuredLine> line = nextLine(p);
      if (!line) return fail(result, p, "no line gives these words");
      p = line->end;
      result.lines.push_back(*line);
    }
    // Every jump no block explains needs its target at the start of a line.
    std::set<int> lineStarts;
    for (const StructuredLine& line : result.lines) lineStarts.insert(position(line.first));
    lineStarts.insert(position(n_));
    for (const StructuredLine& line : result.lines) {
      if (line.kind != LineKind::Plain) continue;
      const Statement& statement = statements_[line.core];
      if (!isUserJump(statement)) continue;
      const int target = statement.arguments.front().target;
      if (!lineStarts.contains(target)) {
        for (const StructuredLine& inside : result.lines) {
          if (position(inside.first) < target && target < position(inside.end)) {
            result.failedConstruct = inside.construct;
            break;
          }
        }
        result.failure = "a jump lands inside a line";
        collectLabelTargets(result);
        return result;
      }
      result.labelTargets.insert(target);
    }
    result.complete = true;
    return result;
  }

 private:
  RecoveredStructure& fail(RecoveredStructure& result, std::size_t p, std::string why) {
    if (!stack_.empty()) result.failedConstruct = stack_.back().opener;
    result.failure = std::move(why) + std::string(" (code position ") + std::to_string(position(p)) + ")";
    result.stoppedAt = position(p);
    collectLabelTargets(result);
    return result;
  }

  // The targets of the GOTO and GOSUB lines, for a source written as far as it goes.
  void collectLabelTargets(RecoveredStructure& result) const {
    for (const StructuredLine& line : result.lines) {
      if (line.kind == LineKind::Plain && isUserJump(statements_[line.core])) {
        result.labelTargets.insert(statements_[line.core].arguments.front().target);
      }
    }
  }

  int position(std::size_t index) const {
    if (index >= statements_.size()) return static_cast<int>(image_.code.size() * 2);
    return statements_[index].position();
  }
  const Statement& at(std::size_t index) const { return statements_[index]; }

  bool isConditional(std::size_t i) const {
    return i < n_ && at(i).opcode == ConditionalJumpOpcode && at(i).arguments.size() == 2;
  }
  bool isJump(std::size_t i) const {
    return i < n_ && at(i).opcode == JumpOpcode && at(i).arguments.size() == 1;
  }
  bool isAssignment(std::size_t i) const {
    return i < n_ && at(i).opcode == AssignmentOpcode && at(i).arguments.size() == 2;
  }
  static bool isUserJump(const Statement& statement) {
    return statement.entry != nullptr && statement.entry->routine == StatementRoutine::JumpToLabel &&
           statement.arguments.size() == 1;
  }
  int targetOf(std::size_t i) const { return at(i).arguments.back().target; }

  // 11 c ! target(lineEnd) followed by 7: the words a block IF, ELSEIF or WHILE writes.
  bool isBlockTest(std::size_t i, int lineEnd) const {
    return isConditional(i) && isJump(i + 1) && targetOf(i) == lineEnd &&
           endsWithNot(image_, at(i).arguments.front().node);
  }

  // An ELSEIF branch that leaves for dest ends the IF there or jumps to its
  // end just before; otherwise the test opens an IF of its own in an ELSE.
  bool branchEndsAt(int dest, int end) const {
    if (dest == end) return true;
    const std::optional<std::size_t> after = statementAt(image_, dest);
    return after && *after > 0 && isJump(*after - 1) && targetOf(*after - 1) == end;
  }

  // A block test whose leaving jump lands after a jump back to it: a WHILE.
  bool isLoopTest(std::size_t i) const {
    const std::optional<std::size_t> after = statementAt(image_, targetOf(i + 1));
    return after && *after >= i + 3 && *after <= n_ && isJump(*after - 1) &&
           targetOf(*after - 1) == position(i);
  }

  std::optional<StructuredLine> nextLine(std::size_t p) {
    // A line without condition: the block statements first, a plain statement last.
    if (std::optional<StructuredLine> line = core(p, p, {}, std::nullopt)) return line;
    if (!isConditional(p)) return std::nullopt;
    const int lineEnd = targetOf(p);
    const std::optional<std::size_t> endIndex = statementAt(image_, lineEnd);
    if (!endIndex || *endIndex <= p || *endIndex > n_) return std::nullopt;
    // Single-line conditions in a row share the label at the line's end.
    std::size_t run = 0;
    while (isConditional(p + run) && targetOf(p + run) == lineEnd && p + run < *endIndex) ++run;
    for (std::size_t count = 1; count <= run; ++count) {
      std::vector<LinePrefix> prefixes;
      std::size_t last = *endIndex;  // one past the core
      for (std::size_t j = 0; j < count; ++j) {
        LinePrefix prefix{p + j, false};
        // The outermost WHILE's jump back comes last.
        if (last > p + count && isJump(last - 1) && targetOf(last - 1) == position(p + j)) {
          prefix.loop = true;
          --last;
        }
        prefixes.push_back(prefix);
      }
      const std::size_t coreStart = p + count;
      if (last == coreStart && prefixes.back().loop) {
        // WHILE (c) with nothing after it reads better as IF (c) GOTO back.
        prefixes.back().loop = false;
        ++last;
      }
      if (std::optional<StructuredLine> line = core(p, coreStart, prefixes, last)) {
        if (line->end == *endIndex) return line;
      }
    }
    return std::nullopt;
  }

  // The core of a line beginning at statement first; coreEnd: where it must
  // end (after conditions), nullopt for a line of its own.
  std::optional<StructuredLine> core(std::size_t first, std::size_t c,
                                     const std::vector<LinePrefix>& prefixes,
                                     std::optional<std::size_t> coreEnd) {
    StructuredLine line;
    line.first = first;
    line.core = c;
    line.prefixes = prefixes;
    line.depth = static_cast<int>(stack_.size());
    if (!stack_.empty()) line.construct = stack_.back().opener;
    std::size_t suffixes = 0;
    for (const LinePrefix& prefix : prefixes) suffixes += prefix.loop ? 1 : 0;
    const auto fits = [&](std::size_t count) {
      return !coreEnd || *coreEnd == c + count;
    };
    const auto finish = [&](LineKind kind, std::size_t count) {
      line.kind = kind;
      line.end = c + count + suffixes;
      return line;
    };
    // With conditions, the line ends where their jumps land; alone, after the core.
    const auto lineEndAfter = [&](std::size_t count) { return position(c + count + suffixes); };
    const bool canOpen = !choices_.flatOpeners.contains(c) && prefixesAllowOpen(prefixes);

    if (!stack_.empty()) {
      OpenBlock& top = stack_.back();
      // ELSE and ELSEIF: the jump to the IF's end, then its DEST.
      if (top.kind == 'I' && isJump(c) && position(c + 1) == top.dest &&
          targetOf(c) >= top.dest && (!top.end || *top.end == targetOf(c)) &&
          targetOf(c) <= outerLimit(1)) {
        const int end = targetOf(c);
        if (fits(3) && isBlockTest(c + 1, lineEndAfter(3)) && targetOf(c + 2) >= lineEndAfter(3) &&
            targetOf(c + 2) <= end && !isLoopTest(c + 1) && branchEndsAt(targetOf(c + 2), end)) {
          top.end = end;
          top.dest = targetOf(c + 2);
          line.depth -= 1;
          line.construct = top.opener;
          return finish(LineKind::ElseIf, 3);
        }
        if (fits(1)) {
          top.end = end;
          top.dest = end;  // ENDIF defines the ELSE's DEST with the END
          line.depth -= 1;
          line.construct = top.opener;
          return finish(LineKind::Else, 1);
        }
      }
      if (top.kind == 'W' && isJump(c) && targetOf(c) == top.loop &&
          position(c + 1) == top.endLoop && fits(1)) {
        line.depth -= 1;
        line.construct = top.opener;
        stack_.pop_back();
        return finish(LineKind::EndWhile, 1);
      }
      if (top.kind == 'F' && c == top.increment && isJump(c + 1) && targetOf(c + 1) == top.loop &&
          position(c + 2) == top.endLoop && fits(2)) {
        line.depth -= 1;
        line.construct = top.opener;
        stack_.pop_back();
        return finish(LineKind::Next, 2);
      }
    }
    if (canOpen && fits(3) && !choices_.flatLoops.contains(c) && isAssignment(c) &&
        isBlockTest(c + 1, lineEndAfter(3))) {
      const int endLoop = targetOf(c + 2);
      const std::optional<std::size_t> after = statementAt(image_, endLoop);
      if (after && *after >= c + 5 && *after <= n_ && isJump(*after - 1) &&
          targetOf(*after - 1) == position(c + 1) && endLoop <= outerLimit() &&
          countedLoopParts(image_, c, *after - 2)) {
        stack_.push_back(OpenBlock{'F', c, 0, std::nullopt, position(c + 1), endLoop, *after - 2});
        line.construct = c;
        line.increment = *after - 2;
        return finish(LineKind::ForOpen, 3);
      }
    }
    if (canOpen && fits(2) && isBlockTest(c, lineEndAfter(2))) {
      const int leave = targetOf(c + 1);
      const std::optional<std::size_t> after = statementAt(image_, leave);
      if (after && leave >= lineEndAfter(2) && leave <= outerLimit() && *after <= n_) {
        if (*after >= c + 3 && isJump(*after - 1) && targetOf(*after - 1) == position(c)) {
          stack_.push_back(OpenBlock{'W', c, 0, std::nullopt, position(c), leave, 0});
          line.construct = c;
          return finish(LineKind::WhileOpen, 2);
        }
        stack_.push_back(OpenBlock{'I', c, leave, std::nullopt, 0, 0, 0});
        line.construct = c;
        return finish(LineKind::IfOpen, 2);
      }
    }
    if (coreEnd && *coreEnd == c) return finish(LineKind::Empty, 0);
    if (fits(1) && c < n_ && at(c).opcode != ConditionalJumpOpcode) {
      return finish(LineKind::Plain, 1);
    }
    return std::nullopt;
  }

  // A block opened after single-line WHILE conditions would take its body
  // label after their jumps back; only IF conditions keep it in place.
  static bool prefixesAllowOpen(const std::vector<LinePrefix>& prefixes) {
    return std::none_of(prefixes.begin(), prefixes.end(),
                        [](const LinePrefix& prefix) { return prefix.loop; });
  }

  // The limit of the block `skip` levels below the top (0: the top), or the code's end.
  int outerLimit(std::size_t skip = 0) const {
    return stack_.size() <= skip ? position(n_) : stack_[stack_.size() - 1 - skip].limit();
  }

  const ProgramImage& image_;
  const RecoveryChoices& choices_;
  const std::vector<Statement>& statements_;
  std::size_t n_ = 0;
  std::vector<OpenBlock> stack_;
};

}  // namespace

RecoveredStructure recoverStructure(const ProgramImage& image, const RecoveryChoices& choices) {
  return Recovery(image, choices).run();
}

std::optional<std::size_t> statementAt(const ProgramImage& image, int position) {
  if (position < 0 || position % 2 != 0) return std::nullopt;
  const std::size_t word = static_cast<std::size_t>(position) / 2;
  const auto found = std::lower_bound(
      image.statements.begin(), image.statements.end(), word,
      [](const Statement& statement, std::size_t w) { return statement.firstWord < w; });
  if (found == image.statements.end() || found->firstWord != word) return std::nullopt;
  return static_cast<std::size_t>(found - image.statements.begin());
}

}  // namespace zolc::zoxdump
