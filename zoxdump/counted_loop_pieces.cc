#include "zoxdump/counted_loop_pieces.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "context/statement_opcodes.h"
#include "expressions/expression_table.h"
#include "values/value.h"

namespace zolc::zoxdump {

using namespace program;

namespace {

// Tokens tried for one FOR line before the search gives up. The pieces
// scripts write are found within a few hundred; the budget bounds what a
// long or contrived piece can cost.
constexpr int SearchBudget = 20000;
// Parentheses a piece may hold beyond those inside its operands, tried in
// this order: most pieces need none, and each pair more widens the search.
constexpr int PieceParentheses[] = {0, 2, 4, 8};

const ExpressionNode& nodeAt(const ProgramImage& image, int index) {
  return image.nodes[static_cast<std::size_t>(index)];
}

bool sameTree(const ProgramImage& image, int a, int b) {
  // Iterative: operands can nest deeply.
  std::vector<std::pair<int, int>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    const ExpressionNode& left = nodeAt(image, x);
    const ExpressionNode& right = nodeAt(image, y);
    if (left.kind != right.kind || left.word != right.word ||
        left.operands.size() != right.operands.size()) {
      return false;
    }
    for (std::size_t i = 0; i < left.operands.size(); ++i) {
      pending.emplace_back(left.operands[i], right.operands[i]);
    }
  }
  return true;
}

// One item of an expression's postfix words as the converter appends them:
// an operand (a variable reference or a function call, each written in one
// go when the converter meets it) or an operator.
struct Item {
  int node = -1;            // operand: its node
  std::int16_t opcode = 0;  // operator
  bool operand() const { return node >= 0; }
};

std::optional<std::vector<Item>> postfixItems(const ProgramImage& image, int root) {
  std::vector<Item> items;
  std::vector<std::pair<int, bool>> pending{{root, false}};  // (node, operands already listed)
  while (!pending.empty()) {
    const auto [index, expanded] = pending.back();
    pending.pop_back();
    const ExpressionNode& n = nodeAt(image, index);
    switch (n.kind) {
      case NodeKind::Variable:
      case NodeKind::Function: items.push_back(Item{index, 0}); break;
      case NodeKind::Operator:
        if (expanded) {
          items.push_back(Item{-1, n.word});
          break;
        }
        pending.emplace_back(index, true);
        [[fallthrough]];
      case NodeKind::Values:
        for (std::size_t i = n.operands.size(); i-- > 0;) pending.emplace_back(n.operands[i], false);
        break;
      case NodeKind::Unknown:
      case NodeKind::Missing: return std::nullopt;
    }
  }
  return items;
}

int countOperands(const std::vector<Item>& items) {
  int count = 0;
  for (const Item& item : items) count += item.operand() ? 1 : 0;
  return count;
}

// The first two-operand row that writes an opcode, or -1.
int binaryRowOf(std::int16_t opcode) {
  for (int row = FirstOperatorRow; row < OperatorTerminatorRow; ++row) {
    const ExpressionRow& entry = expressionTable[static_cast<std::size_t>(row)];
    if (entry.opcode == opcode && entry.infix && row != CloseParenthesisRow) return row;
  }
  return -1;
}

// The rows of the operators the generated texts write, as the converter finds them.
const int LessRow = findRow("<", true);
const int NotBelowRow = findRow(">=", true);
const int NotAboveRow = findRow("<=", true);
const int BothRow = findRow("&", true);
const int EitherRow = findRow("|", true);
const int PlusRow = findRow("+", true);
const int NotRow = findRow("!", false);
const int UnaryRows[] = {findRow("-", false), NotRow, findRow("+", false)};

bool isBinary(int row) { return expressionTable[static_cast<std::size_t>(row)].infix; }

// The converter's reading of a text, token by token, held against the words
// the text must give: every word it appends must be the next expected one.
class Reading {
 public:
  Reading(const ProgramImage& image, const std::vector<Item>& expected)
      : image_(&image), expected_(&expected) {}

  bool afterOperand() const { return afterOperand_; }
  const Item* next() const {
    return emitted_ < expected_->size() ? &(*expected_)[emitted_] : nullptr;
  }
  // Whether an operator with that opcode is still to come.
  bool ahead(std::int16_t opcode) const {
    for (std::size_t i = emitted_; i < expected_->size(); ++i) {
      if (!(*expected_)[i].operand() && (*expected_)[i].opcode == opcode) return true;
    }
    return false;
  }

  // The opcodes of the operators still to come, each once, soonest first.
  std::vector<std::int16_t> operatorsAhead() const {
    std::vector<std::int16_t> opcodes;
    for (std::size_t i = emitted_; i < expected_->size(); ++i) {
      const Item& item = (*expected_)[i];
      if (!item.operand() && std::find(opcodes.begin(), opcodes.end(), item.opcode) == opcodes.end()) {
        opcodes.push_back(item.opcode);
      }
    }
    return opcodes;
  }

  // Whether the operators waiting can still come out as expected: they come
  // out top first, so they stand in that order among the operators to come.
  bool waitingFits() const {
    std::size_t i = emitted_;
    for (auto row = stack_.rbegin(); row != stack_.rend(); ++row) {
      if (*row == OpenParenthesisRow) continue;
      const std::int16_t opcode = expressionTable[static_cast<std::size_t>(*row)].opcode;
      while (i < expected_->size() && ((*expected_)[i].operand() || (*expected_)[i].opcode != opcode)) ++i;
      if (i == expected_->size()) return false;
      ++i;
    }
    return true;
  }

  // An operand the text names: it must be the next expected one.
  bool operand(int node) {
    const Item* item = next();
    if (afterOperand_ || item == nullptr || !item->operand() || !sameTree(*image_, item->node, node)) {
      return false;
    }
    ++emitted_;
    afterOperand_ = true;
    return true;
  }

  // The literal 0 of the loop test, the variable with that number.
  bool zero(int number) {
    const Item* item = next();
    if (afterOperand_ || item == nullptr || !item->operand()) return false;
    const ExpressionNode& n = nodeAt(*image_, item->node);
    if (n.kind != NodeKind::Variable || n.word != number || !n.operands.empty()) return false;
    ++emitted_;
    afterOperand_ = true;
    return true;
  }

  // An operator or a parenthesis, as the converter handles its row.
  bool apply(int row) {
    if (row == CloseParenthesisRow) {
      if (!afterOperand_) return false;
      for (;;) {
        if (stack_.empty()) return false;
        const int top = stack_.back();
        stack_.pop_back();
        if (top == OpenParenthesisRow) break;
        if (!emit(top)) return false;
      }
      return true;
    }
    if (isBinary(row)) {
      if (!afterOperand_) return false;
      const int precedence = expressionTable[static_cast<std::size_t>(row)].precedence;
      while (!stack_.empty() &&
             expressionTable[static_cast<std::size_t>(stack_.back())].precedence >= precedence) {
        const int top = stack_.back();
        stack_.pop_back();
        if (!emit(top)) return false;
      }
    } else if (afterOperand_ && row != NotRow && row != OpenParenthesisRow) {
      return false;  // after an operand "+" and "-" take two operands
    }
    stack_.push_back(row);
    afterOperand_ = false;
    return true;
  }

  // The end of the text: what waits is appended, and the words must be all there.
  bool finish() {
    if (!afterOperand_) return false;
    while (!stack_.empty()) {
      const int top = stack_.back();
      stack_.pop_back();
      if (top == OpenParenthesisRow || !emit(top)) return false;
    }
    return emitted_ == expected_->size();
  }

 private:
  bool emit(int row) {
    const Item* item = next();
    if (item == nullptr || item->operand() ||
        item->opcode != expressionTable[static_cast<std::size_t>(row)].opcode) {
      return false;
    }
    ++emitted_;
    return true;
  }

  const ProgramImage* image_;
  const std::vector<Item>* expected_;
  std::vector<int> stack_;
  std::size_t emitted_ = 0;
  bool afterOperand_ = false;
};

bool apply(Reading& reading, std::initializer_list<int> rows) {
  for (const int row : rows) {
    if (!reading.apply(row)) return false;
  }
  return true;
}

bool replay(Reading& reading, const std::vector<PieceToken>& tokens) {
  for (const PieceToken& token : tokens) {
    if (token.node >= 0 ? !reading.operand(token.node) : !reading.apply(token.row)) return false;
  }
  return true;
}

int countOperators(const std::vector<PieceToken>& tokens) {
  int count = 0;
  for (const PieceToken& token : tokens) {
    count += token.node < 0 && token.row != OpenParenthesisRow && token.row != CloseParenthesisRow;
  }
  return count;
}

// Depth first over the tokens of one piece with a known number of operands
// and operators; `rest` reads on from the piece's end and accepts or not.
// Simple forms come first: an operand before a parenthesis, and of the
// operators those whose words come soonest.
class PieceSearch {
 public:
  using Rest = std::function<bool(const Reading&, const std::vector<PieceToken>&)>;

  PieceSearch(int operands, int operators, bool mayClose, int& budget)
      : operands_(operands), operators_(operators), mayClose_(mayClose), budget_(budget) {}

  // Fewest parentheses first.
  bool run(const Reading& start, const Rest& rest) {
    rest_ = &rest;
    for (const int parentheses : PieceParentheses) {
      maxParentheses_ = parentheses;
      tokens_.clear();
      if (step(start, operands_, operators_, 0, 0)) return true;
    }
    return false;
  }

 private:
  bool step(const Reading& state, int operandsLeft, int operatorsLeft, int depth, int parentheses) {
    if (--budget_ < 0) return false;
    const bool roomForParenthesis = parentheses < maxParentheses_;
    // Where an operand is expected, the next words are an operand's: an
    // operator before it has popped exactly the operators written before it.
    if (!state.afterOperand() && (state.next() == nullptr || !state.next()->operand())) return false;
    if (!state.afterOperand()) {
      if (operandsLeft > 0 && state.next() != nullptr && state.next()->operand()) {
        const int node = state.next()->node;
        if (attempt(state, PieceToken{node, -1}, operandsLeft - 1, operatorsLeft, depth, parentheses)) return true;
      }
      if (operandsLeft > 0 && operatorsLeft > 0) {
        for (const int row : UnaryRows) {
          if (state.ahead(expressionTable[static_cast<std::size_t>(row)].opcode) &&
              attempt(state, PieceToken{-1, row}, operandsLeft, operatorsLeft - 1, depth, parentheses)) {
            return true;
          }
        }
      }
      return operandsLeft > 0 && roomForParenthesis &&
             attempt(state, PieceToken{-1, OpenParenthesisRow}, operandsLeft, operatorsLeft, depth + 1,
                     parentheses + 1);
    }
    if (operandsLeft == 0 && operatorsLeft == 0 && depth == 0 && (*rest_)(state, tokens_)) return true;
    if (operandsLeft > 0 && operatorsLeft > 0) {
      for (const int row : binaryRowsAhead(state)) {
        if (attempt(state, PieceToken{-1, row}, operandsLeft, operatorsLeft - 1, depth, parentheses)) return true;
      }
    }
    if (roomForParenthesis && (depth > 0 || mayClose_) &&
        attempt(state, PieceToken{-1, CloseParenthesisRow}, operandsLeft, operatorsLeft, depth - 1,
                parentheses + 1)) {
      return true;
    }
    // Several values: A!B, (A)(B).
    if (operandsLeft > 0 && operatorsLeft > 0 && state.ahead(NotOpcode) &&
        attempt(state, PieceToken{-1, NotRow}, operandsLeft, operatorsLeft - 1, depth, parentheses)) {
      return true;
    }
    return operandsLeft > 0 && roomForParenthesis && !tokens_.empty() &&
           tokens_.back().row == CloseParenthesisRow &&
           attempt(state, PieceToken{-1, OpenParenthesisRow}, operandsLeft, operatorsLeft, depth + 1,
                   parentheses + 1);
  }

  bool attempt(const Reading& state, PieceToken token, int operandsLeft, int operatorsLeft, int depth,
               int parentheses) {
    Reading next = state;
    if (token.node >= 0 ? !next.operand(token.node) : !next.apply(token.row)) return false;
    if (token.node < 0 && !next.waitingFits()) return false;
    tokens_.push_back(token);
    if (step(next, operandsLeft, operatorsLeft, depth, parentheses)) return true;
    tokens_.pop_back();
    return false;
  }

  // The two-operand rows of the operators still to come, soonest first.
  static std::vector<int> binaryRowsAhead(const Reading& state) {
    std::vector<int> rows;
    for (const std::int16_t opcode : state.operatorsAhead()) {
      const int row = binaryRowOf(opcode);
      if (row >= 0) rows.push_back(row);
    }
    return rows;
  }

  int operands_;
  int operators_;
  bool mayClose_;  // the piece may close parentheses the text opened before it
  int& budget_;
  int maxParentheses_ = 0;
  const Rest* rest_ = nullptr;
  std::vector<PieceToken> tokens_;
};

// The text of a piece's tokens.
std::optional<std::string> piece(const ProgramImage& image, const std::vector<PieceToken>& tokens,
                                 const OperandTexts& operands, const PrintStyle& style) {
  std::string text;
  for (const PieceToken& token : tokens) {
    if (token.node >= 0) {
      const std::optional<std::string> operand = printExpression(image, token.node, operands, style);
      if (!operand) return std::nullopt;
      text += *operand;
    } else if (isBinary(token.row) && token.row != CloseParenthesisRow && style.spaced) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on " " + text.
      text += ' ';
      text += operatorSpelling(token.row);
      text += ' ';
    } else {
      text += expressionTable[static_cast<std::size_t>(token.row)].name;
    }
  }
  return text;
}

}  // namespace

std::optional<CountedLoopParts> countedLoopParts(const ProgramImage& image, std::size_t first,
                                                 std::size_t increment) {
  if (increment >= image.statements.size() || first + 1 >= image.statements.size()) {
    return std::nullopt;
  }
  const Statement& start = image.statements[first];
  const Statement& test = image.statements[first + 1];
  const Statement& step = image.statements[increment];
  const auto assignment = [](const Statement& s) {
    return s.opcode == AssignmentOpcode && s.arguments.size() == 2;
  };
  if (!assignment(start) || !assignment(step) || test.opcode != ConditionalJumpOpcode ||
      test.arguments.size() != 2) {
    return std::nullopt;
  }
  CountedLoopParts parts;
  parts.variable = start.arguments[0].node;
  parts.start = start.arguments[1].node;
  parts.test = test.arguments.front().node;
  parts.increment = step.arguments[1].node;
  if (!sameTree(image, step.arguments[0].node, parts.variable) || !endsWithNot(image, parts.test)) {
    return std::nullopt;
  }
  // The loop test reads the step's operands first, then the 0.
  const std::optional<std::vector<Item>> sum = postfixItems(image, parts.increment);
  const std::optional<std::vector<Item>> condition = postfixItems(image, parts.test);
  if (!sum || !condition) return std::nullopt;
  const int stepOperands = countOperands(*sum) - 1;
  if (stepOperands < 1) return std::nullopt;
  int seen = 0;
  for (const Item& item : *condition) {
    if (!item.operand() || seen++ < stepOperands) continue;
    const ExpressionNode& zero = nodeAt(image, item.node);
    const VariableRecordImage* record =
        zero.kind == NodeKind::Variable ? image.findVariable(zero.word) : nullptr;
    if (record == nullptr || !zero.operands.empty() || record->dimensionCount != 0 ||
        record->typeCode != static_cast<std::int16_t>(TypeCode::Integer)) {
      return std::nullopt;
    }
    parts.zero = zero.word;
    return parts;
  }
  return std::nullopt;
}

namespace {

// The step is read against the increment v+s; for each step that gives its
// words, the limit against the loop test, with the step read in it twice.
std::optional<CountedLoopReading> readCountedLoop(const ProgramImage& image,
                                                  const CountedLoopParts& parts,
                                                  const OperandTexts& operands) {
  const std::optional<std::vector<Item>> sum = postfixItems(image, parts.increment);
  std::optional<std::vector<Item>> test = postfixItems(image, parts.test);
  if (!sum || !test || test->empty() || test->back().operand() || test->back().opcode != NotOpcode) {
    return std::nullopt;
  }
  test->pop_back();  // the block's "!"
  const int stepOperands = countOperands(*sum) - 1;
  const int stepOperators = static_cast<int>(sum->size()) - stepOperands - 2;
  // The test holds the step and the limit twice, the variable and the 0 twice,
  // and seven operators of its own.
  const int testOperands = countOperands(*test);
  const int testOperators = static_cast<int>(test->size()) - testOperands;
  if (stepOperands < 1 || stepOperators < 0) return std::nullopt;

  Reading increment(image, *sum);
  if (!increment.operand(parts.variable) || !increment.apply(PlusRow)) return std::nullopt;
  int budget = SearchBudget;
  std::optional<CountedLoopReading> found;
  PieceSearch stepSearch(stepOperands, stepOperators, false, budget);
  stepSearch.run(increment, [&](const Reading& afterStep, const std::vector<PieceToken>& step) {
    Reading end = afterStep;
    if (!end.finish()) return false;
    const int limitOperands = testOperands - 2 * stepOperands - 4;
    const int limitOperators = testOperators - 7 - 2 * countOperators(step);
    if (limitOperands < 2 || limitOperands % 2 != 0 || limitOperators < 0 || limitOperators % 2 != 0) {
      return false;
    }
    Reading reading(image, *test);
    if (!apply(reading, {OpenParenthesisRow, OpenParenthesisRow}) || !replay(reading, step) ||
        !reading.apply(LessRow) || !reading.zero(parts.zero) ||
        !apply(reading, {CloseParenthesisRow, BothRow, OpenParenthesisRow}) ||
        !reading.operand(parts.variable) || !reading.apply(NotBelowRow)) {
      return false;
    }
    PieceSearch limitSearch(limitOperands / 2, limitOperators / 2, true, budget);
    return limitSearch.run(reading, [&](const Reading& afterLimit, const std::vector<PieceToken>& limit) {
      Reading rest = afterLimit;
      if (!apply(rest, {CloseParenthesisRow, CloseParenthesisRow, EitherRow, OpenParenthesisRow,
                        OpenParenthesisRow}) ||
          !replay(rest, step) || !rest.apply(NotBelowRow) || !rest.zero(parts.zero) ||
          !apply(rest, {CloseParenthesisRow, BothRow, OpenParenthesisRow}) ||
          !rest.operand(parts.variable) || !rest.apply(NotAboveRow) || !replay(rest, limit) ||
          !apply(rest, {CloseParenthesisRow, CloseParenthesisRow}) || !rest.finish()) {
        return false;
      }
      // A string that holds " STEP " would end the limit there (no name does).
      const std::optional<std::string> limitText = piece(image, limit, operands, PrintStyle{});
      if (!limitText || limitText->find(" STEP ") != std::string::npos) return false;
      found = CountedLoopReading{step, limit};
      return true;
    });
  });
  return found;
}

}  // namespace

std::optional<CountedLoopTexts> countedLoopTexts(const ProgramImage& image,
                                                 const CountedLoopParts& parts,
                                                 const OperandTexts& operands,
                                                 const PrintStyle& style,
                                                 CountedLoopReadings& readings) {
  const std::optional<std::string> variable = printReference(image, parts.variable, operands, style);
  const std::optional<std::string> start = printExpression(image, parts.start, operands, style);
  // The FOR line is cut at its first "=", the first " TO " after it and the
  // first " STEP " after that.
  if (!variable || !start || variable->find('=') != std::string::npos ||
      start->find(" TO ") != std::string::npos) {
    return std::nullopt;
  }
  const auto [known, added] = readings.try_emplace(parts.test);
  if (added) known->second = readCountedLoop(image, parts, operands);
  if (!known->second) return std::nullopt;
  const std::vector<PieceToken>& step = known->second->step;
  const std::optional<std::string> limitText = piece(image, known->second->limit, operands, style);
  const std::optional<std::string> stepText = piece(image, step, operands, style);
  if (!limitText || !stepText) return std::nullopt;
  const bool defaultStep = step.size() == 1 && step.front().node >= 0 &&
                           nodeAt(image, step.front().node).kind == NodeKind::Variable &&
                           operands.literal(nodeAt(image, step.front().node).word) &&
                           *stepText == "1";
  return CountedLoopTexts{*variable, *start, *limitText, *stepText, !defaultStep};
}

}  // namespace zolc::zoxdump
