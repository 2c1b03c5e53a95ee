// Printing expressions for the converter. Each printed piece carries what the
// next step of the reading depends on: the loosest operator still waiting at
// its end, the one-operand operator it begins with, and whether it is an
// operator whose operand the converter has yet to miss.
#include "zoxdump/expression_printer.h"

#include <cstdint>
#include <map>

#include "expressions/character_classes.h"
#include "expressions/expression_table.h"

namespace zolc::zoxdump {

using namespace program;

const std::string* OperandTexts::text(int number) const {
  if (number <= 0 || static_cast<std::size_t>(number) >= byNumber.size()) return nullptr;
  const std::string& written = byNumber[static_cast<std::size_t>(number)];
  return written.empty() ? nullptr : &written;
}

bool OperandTexts::literal(int number) const {
  return number > 0 && static_cast<std::size_t>(number) < isLiteral.size() &&
         isLiteral[static_cast<std::size_t>(number)];
}

std::string operatorSpelling(int row) {
  static const std::map<int, std::string> spellings = [] {
    std::map<int, std::string> shortest;
    for (int r = FirstOperatorRow; r < OperatorTerminatorRow; ++r) {
      const ExpressionRow& entry = expressionTable[static_cast<std::size_t>(r)];
      // One key per opcode and operand count: "-" has a one- and a two-operand row.
      const int key = entry.opcode * 2 + (entry.infix ? 1 : 0);
      const auto found = shortest.find(key);
      // Of equally short ones, one without "=": the first "=" of an
      // assignment or FOR line ends its target, whose subscripts may compare.
      const auto better = [&](const std::string& current) {
        if (entry.name.size() != current.size()) return entry.name.size() < current.size();
        return current.find('=') != std::string::npos && entry.name.find('=') == std::string_view::npos;
      };
      if (found == shortest.end() || better(found->second)) {
        shortest[key] = std::string(entry.name);
      }
    }
    return shortest;
  }();
  const ExpressionRow& entry = expressionTable[static_cast<std::size_t>(row)];
  return spellings.at(entry.opcode * 2 + (entry.infix ? 1 : 0));
}

namespace {

constexpr int AtomPrecedence = 100;  // an operand, a call or a parenthesised piece
// An expression nests at most one level per character of its line (----A),
// and a line holds at most 2048 characters; deeper trees were not compiled
// from a source, and printing them stops here instead of exhausting the stack.
constexpr int MaxDepth = 2100;

struct Piece {
  std::string text;
  int rootPrecedence = AtomPrecedence;  // of its last operation, unless bracketed
  bool unaryRoot = false;               // that operation takes one operand
  bool startsWithNot = false;
  bool startsWithCall = false;
};

bool isOperandCharacter(char c) {
  return c != ')' && !isOperatorCharacter(c);
}

class Printer {
 public:
  Printer(const ProgramImage& image, const OperandTexts& operands, const PrintStyle& style,
          const LiteralSpellings* spellings = nullptr)
      : image_(image), operands_(operands), style_(style), spellings_(spellings) {}

  std::optional<std::string> expression(int root, bool withoutFinalNot) {
    std::optional<Piece> piece;
    const ExpressionNode& top = node(root);
    if (withoutFinalNot) {
      if (!endsWithNot(image_, root)) return std::nullopt;
      if (top.kind == NodeKind::Values) {
        std::vector<int> elements = top.operands;
        elements.back() = node(elements.back()).operands.front();
        piece = values(elements, 0);
      } else {
        piece = print(top.operands.front(), 0);
      }
    } else {
      piece = print(root, 0);
    }
    if (!piece) return std::nullopt;
    return piece->text;
  }

  std::optional<std::string> reference(int root) {
    const ExpressionNode& top = node(root);
    if (top.kind != NodeKind::Variable || operands_.literal(top.word)) return std::nullopt;
    const std::optional<Piece> piece = variable(top, 0);
    if (!piece) return std::nullopt;
    return piece->text;
  }

 private:
  const ExpressionNode& node(int index) const {
    return image_.nodes[static_cast<std::size_t>(index)];
  }
  std::string comma() const { return style_.spaced ? ", " : ","; }

  static Piece parenthesised(const Piece& inner) {
    Piece piece;
    piece.text = "(" + inner.text + ")";
    return piece;
  }

  // follow: see operation().
  std::optional<Piece> print(int index, int depth, int follow = 0) {
    if (depth > MaxDepth) return std::nullopt;
    const ExpressionNode& n = node(index);
    switch (n.kind) {
      case NodeKind::Variable: return variable(n, depth);
      case NodeKind::Function:
        return call(n, index == foldedCall_ ? foldedSurplus_ : std::vector<int>{}, depth);
      case NodeKind::Operator: return operation(n, depth, follow);
      case NodeKind::Values: return values(n.operands, depth);
      case NodeKind::Unknown:
      case NodeKind::Missing: return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<Piece> variable(const ExpressionNode& n, int depth) {
    const std::string* name = operands_.text(n.word);
    if (spellings_ != nullptr && n.operands.empty()) {
      if (const auto spelled = spellings_->find(n.word); spelled != spellings_->end()) {
        name = &spelled->second;
      }
    }
    if (name == nullptr) return std::nullopt;
    Piece piece;
    piece.text = *name;
    if (!n.operands.empty()) {
      if (operands_.literal(n.word)) return std::nullopt;
      piece.text += '(';
      for (std::size_t i = 0; i < n.operands.size(); ++i) {
        const std::optional<Piece> subscript = print(n.operands[i], depth + 1);
        if (!subscript) return std::nullopt;
        if (i > 0) piece.text += comma();
        piece.text += subscript->text;
      }
      piece.text += ')';
    }
    return piece;
  }

  // A function call; surplus: values the converter left before its own
  // arguments, written as leading arguments (DATE(1) is 1, DATE).
  std::optional<Piece> call(const ExpressionNode& n, const std::vector<int>& surplus, int depth) {
    Piece piece;
    piece.text = std::string(expressionTable[static_cast<std::size_t>(n.row)].name);
    piece.startsWithCall = true;
    std::vector<int> arguments = surplus;
    arguments.insert(arguments.end(), n.operands.begin(), n.operands.end());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::optional<Piece> argument = print(arguments[i], depth + 1);
      if (!argument) return std::nullopt;
      if (i > 0) piece.text += comma();
      piece.text += argument->text;
    }
    piece.text += ')';
    return piece;
  }

  // follow: the highest precedence among the operators that may come after
  // this operation in the text (0: none). A one-operand operator is pushed
  // without popping and then holds back every operator that binds more
  // tightly than it, so such an operator at the end of a piece goes in
  // brackets when something binding more tightly follows: A*(!B)+C.
  std::optional<Piece> operation(const ExpressionNode& n, int depth, int follow) {
    const ExpressionRow& row = expressionTable[static_cast<std::size_t>(n.row)];
    const int precedence = row.precedence;
    const std::string spelling = operatorSpelling(n.row);
    for (int operand : n.operands) {
      if (node(operand).kind == NodeKind::Missing) return std::nullopt;
    }
    Piece piece;
    piece.rootPrecedence = precedence;
    if (operandCount(n.row) == 1) {
      std::optional<Piece> operand = print(n.operands.front(), depth + 1, follow);
      if (!operand) return std::nullopt;
      // -A^2 is (-A)^2: a two-operand operation that binds no more tightly goes in brackets.
      if (operand->rootPrecedence != AtomPrecedence &&
          (operand->unaryRoot ? operand->rootPrecedence < follow
                              : operand->rootPrecedence <= precedence)) {
        operand = parenthesised(*operand);
      }
      piece.text = spelling + operand->text;
      piece.unaryRoot = true;
      piece.startsWithNot = n.word == NotOpcode;
      return piece;
    }
    std::optional<Piece> left = print(n.operands[0], depth + 1, precedence);
    std::optional<Piece> right = print(n.operands[1], depth + 1, follow);
    if (!left || !right) return std::nullopt;
    if (left->rootPrecedence < precedence) left = parenthesised(*left);
    // Equal operators group from the left.
    if (right->unaryRoot ? right->rootPrecedence < follow
                         : right->rootPrecedence <= precedence) {
      right = parenthesised(*right);
    }
    const std::string blank = style_.spaced ? " " : "";
    piece.text = left->text + blank + spelling + blank + right->text;
    piece.startsWithNot = left->startsWithNot;
    piece.startsWithCall = left->startsWithCall;
    return piece;
  }

  // Several values left by one expression, in order. A function that follows
  // takes the values before it as surplus arguments; otherwise the values
  // stand side by side, each closed off where the converter needs it.
  std::optional<Piece> values(const std::vector<int>& elements, int depth) {
    if (elements.size() < 2) return std::nullopt;
    // The first word of the last value belongs to its leftmost call, if any.
    int leftmost = elements.back();
    while (node(leftmost).kind == NodeKind::Operator && !node(leftmost).operands.empty() &&
           node(node(leftmost).operands.front()).kind != NodeKind::Missing) {
      leftmost = node(leftmost).operands.front();
    }
    if (node(leftmost).kind == NodeKind::Function) {
      const std::vector<int> surplus(elements.begin(), elements.end() - 1);
      if (leftmost == elements.back()) return call(node(leftmost), surplus, depth + 1);
      foldedCall_ = leftmost;
      foldedSurplus_ = surplus;
      std::optional<Piece> folded = print(elements.back(), depth + 1);
      foldedCall_ = -1;
      return folded;
    }
    std::vector<Piece> groups;
    for (int element : elements) {
      std::optional<Piece> piece = print(element, depth + 1);
      if (!piece) return std::nullopt;
      groups.push_back(*piece);
    }
    Piece sum = groups.front();
    for (std::size_t i = 1; i < groups.size(); ++i) {
      const Piece& next = groups[i];
      const bool sumClosed = sum.rootPrecedence == AtomPrecedence && !sum.text.empty() &&
                             !isOperandCharacter(sum.text.back());
      if (next.startsWithNot && sum.rootPrecedence == AtomPrecedence) {
        // "!" may follow an operand: A!B leaves A and !B.
        sum.text += next.text;
        sum.rootPrecedence = next.rootPrecedence;
        sum.unaryRoot = next.unaryRoot;
      } else {
        if (!sumClosed) sum = parenthesised(sum);
        if (next.startsWithCall && next.rootPrecedence == AtomPrecedence) {
          sum.text += next.text;
        } else {
          sum.text += "(" + next.text + ")";
        }
        sum.rootPrecedence = AtomPrecedence;
        sum.unaryRoot = false;
      }
    }
    return sum;
  }

  const ProgramImage& image_;
  const OperandTexts& operands_;
  const PrintStyle& style_;
  const LiteralSpellings* spellings_;
  int foldedCall_ = -1;
  std::vector<int> foldedSurplus_;
};

}  // namespace

bool endsWithNot(const ProgramImage& image, int index) {
  const auto isNot = [&](int i) {
    const ExpressionNode& n = image.nodes[static_cast<std::size_t>(i)];
    return n.kind == NodeKind::Operator && n.word == NotOpcode && n.operands.size() == 1 &&
           image.nodes[static_cast<std::size_t>(n.operands.front())].kind != NodeKind::Missing;
  };
  const ExpressionNode& n = image.nodes[static_cast<std::size_t>(index)];
  if (n.kind == NodeKind::Values) return !n.operands.empty() && isNot(n.operands.back());
  return isNot(index);
}

std::optional<std::string> printExpression(const ProgramImage& image, int node,
                                           const OperandTexts& operands, const PrintStyle& style,
                                           bool withoutFinalNot, const LiteralSpellings* spellings) {
  return Printer(image, operands, style, spellings).expression(node, withoutFinalNot);
}

std::optional<std::string> printReference(const ProgramImage& image, int node,
                                          const OperandTexts& operands, const PrintStyle& style) {
  return Printer(image, operands, style).reference(node);
}

}  // namespace zolc::zoxdump
