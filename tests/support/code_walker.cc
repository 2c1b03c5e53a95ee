/*
 * Splits a list of code words into statements in one forward pass, with one cursor that the
 * mutually recursive readers share. Each statement's opcode selects the readers for what follows
 * it, and jump targets are collected without being checked. The first failure is stored in the
 * result and stops the loops, so a failed walk still holds what was read up to that point.
 */
#include "tests/support/code_walker.h"

#include <algorithm>

#include "context/statement_opcodes.h"
#include "statements/statement_table.h"

namespace zolc::testing {

namespace {

class Walker {
 public:
  // Keeps a reference to the words, so the vector must outlive the walker.
  explicit Walker(const std::vector<std::int16_t>& words) : words_(words) {}

  // Moves the result out, so a walker is good for one run.
  CodeWalk run() {
    while (!failed() && index_ < words_.size()) statement();
    return std::move(walk_);
  }

 private:
  bool failed() const { return walk_.error.has_value(); }

  // Keeps the first error only. The offset comes from the cursor, which counts 16-bit words: word
  // 5 is byte 10.
  void fail(const std::string& what) {
    if (!failed()) walk_.error = what + " at byte " + std::to_string(index_ * 2);
  }

  bool next(std::int16_t& word) {
    if (index_ >= words_.size()) {
      fail("code ends inside a statement");
      return false;
    }
    word = words_[index_++];
    return true;
  }

  // number, s, then s expressions
  void variableReference() {
    std::int16_t number = 0;
    std::int16_t subscripts = 0;
    if (!next(number) || !next(subscripts)) return;
    if (number <= 0) return fail("variable reference without a variable number");
    if (subscripts < 0 || subscripts > 3) return fail("bad subscript count");
    for (int i = 0; i < subscripts && !failed(); ++i) expression();
  }

  // Postfix items up to the end word 0.
  void expression() {
    std::int16_t word = 0;
    while (!failed() && next(word)) {
      if (word == 0) return;
      // The positive word is already the variable number, so the cursor steps back for
      // variableReference() to read it again. Negative words take no operands here and are passed
      // over.
      if (word > 0) {
        --index_;
        variableReference();
      }
    }
  }

  void target(std::size_t statementPosition, std::int16_t opcode) {
    std::int16_t word = 0;
    if (next(word)) walk_.jumps.push_back(WalkedJump{statementPosition, opcode, word});
  }

  void arguments(const StatementEntry& entry) {
    int count = entry.argumentCount;
    if (entry.variadic) {
      std::int16_t given = 0;
      if (!next(given)) return;
      // For a variadic statement the table's count is the minimum, and the count word gives the
      // real number.
      if (given < entry.argumentCount) return fail("count word below the minimum");
      count = given;
    }
    for (int i = 0; i < count && !failed(); ++i) {
      const bool reference =
          entry.routine == StatementRoutine::VariableArguments ||
          (entry.routine == StatementRoutine::ResultVariableArguments && i == 1);
      if (reference) {
        variableReference();
      } else {
        expression();
      }
    }
  }

  void statement() {
    const std::size_t position = index_ * 2;
    std::int16_t opcode = 0;
    // Cannot fail, because run() calls this only while words remain. The statement is recorded
    // before its arguments are read, so one that breaks off is still listed.
    next(opcode);
    walk_.statements.push_back(WalkedStatement{position, opcode});
    switch (opcode) {
      case JumpOpcode:
      case GosubOpcode:
        return target(position, opcode);
      case ConditionalJumpOpcode:
        expression();
        return target(position, opcode);
      case AssignmentOpcode:
        variableReference();
        return expression();
      case EndOpcode:
        return;
      default:
        break;
    }
    const auto entry = std::find_if(statementTable.begin(), statementTable.end(), [&](const auto& e) {
      return e.opcode == opcode && (e.routine == StatementRoutine::ExpressionArguments ||
                                    e.routine == StatementRoutine::ResultVariableArguments ||
                                    e.routine == StatementRoutine::VariableArguments);
    });
    if (opcode <= 0 || entry == statementTable.end()) {
      // Puts the cursor back on the opcode, so that the error names its byte and not the one after
      // it.
      index_ = position / 2;
      return fail("no statement has opcode " + std::to_string(opcode));
    }
    arguments(*entry);
  }

  const std::vector<std::int16_t>& words_;
  std::size_t index_ = 0;
  CodeWalk walk_;
};

}  // namespace

bool CodeWalk::isStatementStart(std::size_t position) const {
  return std::any_of(statements.begin(), statements.end(),
                     [&](const WalkedStatement& s) { return s.position == position; });
}

std::string CodeWalk::opcodeList() const {
  std::string list;
  for (const WalkedStatement& s : statements) {
    if (!list.empty()) list += ' ';
    list += std::to_string(s.opcode);
  }
  return list;
}

CodeWalk walkCode(const std::vector<std::int16_t>& words) { return Walker(words).run(); }

}  // namespace zolc::testing
