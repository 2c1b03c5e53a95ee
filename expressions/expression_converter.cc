#include "expressions/expression_converter.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "context/generated_name.h"
#include "context/variable_creation.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "expressions/text_routines.h"
#include "expressions/variable_reference.h"
#include "values/value.h"

namespace zolc {

namespace {

// "(" and the one-operand operators ("!", one-operand "+" and "-") stand
// where an operand is expected: nothing waiting on the stack can belong before
// them, so they are pushed without popping.
bool pushesWithoutPopping(int row) { return !expressionTable[row].infix && !isFunctionRow(row); }

// The part of the context's operator stack that one conversion uses: the
// rows above where it began, which it leaves behind as it found them.
class OperatorStack {
 public:
  explicit OperatorStack(std::vector<std::int16_t>& rows) : rows_(rows), base_(rows.size()) {}
  ~OperatorStack() { rows_.resize(base_); }
  OperatorStack(const OperatorStack&) = delete;
  OperatorStack& operator=(const OperatorStack&) = delete;

  bool empty() const { return rows_.size() == base_; }
  int peek() const { return rows_.back(); }
  int pop() {
    const int row = rows_.back();
    rows_.pop_back();
    return row;
  }
  // false when memory runs out.
  bool push(int row) {
    try {
      rows_.push_back(static_cast<std::int16_t>(row));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  std::vector<std::int16_t>& rows_;
  std::size_t base_;
};

// The name of the hidden constant that holds a literal: a pooled string
// literal keeps the name it was given when it was first pooled.
GeneratedName hiddenConstantName(CompileContext& context, const Literal& literal) {
  if (literal.type == TypeCode::String) {
    VariableRecord* pooled = context.variables.findStringConstant(literal.text);
    if (pooled != nullptr) return GeneratedName("~S~", pooled->number);
    return GeneratedName("~S~", context.variableCount + 1);
  }
  return GeneratedName("~I~", literal.number);
}

// A variable without subscripts, as compileVariableReference compiles it:
// its number and a count of 0, or message 15 for an array.
int compileScalarReference(CompileContext& context, const VariableRecord& variable) {
  if (variable.dimensionCount > 0) {
    context.reportf(NotEnoughArguments, "ARRAY:%d:%d", static_cast<int>(variable.dimensionCount), 0);
    return 1;
  }
  if (!context.code.append(variable.number)) return 1;
  return context.code.append(0) ? 0 : 1;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A literal operand: its hidden constant, made in pass 1, then its two words.
// Kept out of compileOperand, whose frame every level of nested subscripts
// stacks up.
[[gnu::noinline]] int compileLiteralOperand(CompileContext& context, std::string& token) {
  Literal literal;
  if (!classifyLiteral(token, context.country(), literal)) {
    context.report(InvalidOperand);
    return 1;
  }
  const GeneratedName generated = hiddenConstantName(context, literal);
  const HashedName hiddenName = generated.hashed();
  VariableRecord* constant = findVariable(context, hiddenName, /*quiet=*/true);
  if (constant == nullptr && context.pass == 1) {
    const Value initial = literal.type == TypeCode::String
                              ? Value(TypeCode::String, std::string_view(literal.text))
                              : Value(TypeCode::Integer, literal.number);
    if (createVariable(context, std::string(hiddenName.text), static_cast<int>(literal.type), 0, {0, 0, 0},
                       &initial) != 0) {
      return 1;
    }
  }
  // The hidden name is looked up again (reported if missing), then its two
  // words. A record found above would be found again with the cache as it is
  // (in the slot that answered, or in slot 0 after a walk), so only a new or
  // missing one is looked up.
  if (constant == nullptr) constant = findVariable(context, hiddenName, /*quiet=*/false);
  if (constant == nullptr) return 1;
  return compileScalarReference(context, *constant);
}

// A variable reference or a literal. A valid name is always a variable, even
// when it would also read as a literal (FFH). A token holds no blank outside
// quotes, so one that does not begin with a letter is no name, and the name
// check (which would leave it as it is) is not needed.
int compileOperand(CompileContext& context, std::string& token) {
  if (!token.empty() && isAsciiLetter(token.front()) && isValidName(token)) {
    const std::size_t open = token.find('(');
    const std::string_view namePart = std::string_view(token).substr(0, open);
    VariableRecord* variable = findVariable(context, namePart, /*quiet=*/false);
    if (variable == nullptr) return 1;
    // Without subscripts the general reference path would only find the same
    // record again (in the cache, which stays as it is) and append two words.
    if (open == std::string::npos) return compileScalarReference(context, *variable);
    return compileVariableReference(context, token, /*nameValidated=*/true);
  }
  return compileLiteralOperand(context, token);
}

// Appends the opcodes of popped rows up to the "(" that a ")" closes.
int closeParenthesis(CompileContext& context, OperatorStack& stack, std::string_view text) {
  while (true) {
    if (stack.empty()) {
      context.reportf(TooManyClosingParentheses, "%s", excerpt(text).c_str());
      return 1;
    }
    const int top = stack.pop();
    if (top == OpenParenthesisRow) return 0;
    if (!context.code.append(expressionTable[top].opcode)) return 1;
  }
}

// The bracket structure of an outermost expression text, shared by the
// conversions of its function arguments, which are parts of the same text.
// Found once, on the first function call, so that a call nested n deep does
// not scan and copy its arguments n times. Function names stand outside
// quotes, and every argument is a part with paired quotes and parentheses, so
// the closing ")" and the separating commas found here are the ones that a
// fresh scan of the argument text (countBracketedItems, nextListItem) finds.
class Brackets {
 public:
  static constexpr std::size_t None = std::string_view::npos;

  explicit Brackets(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }

  // The index of the ")" that closes the "(" at open (outside quotes), or None.
  std::size_t closing(std::size_t open) {
    if (partner_.empty()) build();
    return partner_[open];
  }

  // The first comma of [from, end) outside quotes and parentheses, or end.
  std::size_t separator(std::size_t from, std::size_t end) const {
    for (std::size_t i = from; i < end; ++i) {
      const char c = text_[i];
      if (c == ',') return i;
      if (c == '"' || c == '(') {
        const std::size_t partner = partner_[i];
        if (partner == None || partner >= end) return end;
        i = partner;
      }
    }
    return end;
  }

  // The items between the "(" at open and its ")" at closing: none for "()",
  // else one more than the separating commas.
  int itemCount(std::size_t open, std::size_t closing) const {
    if (closing == open + 1) return 0;
    int count = 1;
    for (std::size_t comma = separator(open + 1, closing); comma < closing;
         comma = separator(comma + 1, closing)) {
      ++count;
    }
    return count;
  }

  // Hands the first count items between open and closing to convert(begin,
  // end), split as a list cursor splits them (a comma at the very end is not
  // followed by an empty item). 1 when an item is missing or convert fails, else 0.
  template <class Convert>
  int forEachItem(std::size_t open, std::size_t closing, int count, Convert&& convert) const {
    std::size_t itemStart = open + 1;
    bool finished = itemStart == closing;
    for (int i = 0; i < count; ++i) {
      if (finished) return 1;
      const std::size_t itemEnd = separator(itemStart, closing);
      const std::size_t begin = itemStart;
      if (itemEnd == closing) {
        finished = true;
      } else {
        itemStart = itemEnd + 1;
        finished = itemStart == closing;
      }
      if (convert(begin, itemEnd) != 0) return 1;
    }
    return 0;
  }

 private:
  // One scan: each "(" outside quotes gets the ")" that brings the depth back
  // (as countBracketedItems counts it), each opening quote the next quote.
  void build() {
    partner_.assign(text_.size(), None);
    // The open parentheses form a stack chained through their own entries:
    // each holds the one opened before it until its ")" is found.
    std::size_t innermost = None;
    std::size_t quote = None;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '"') {
        if (quote == None) {
          quote = i;
        } else {
          partner_[quote] = i;
          quote = None;
        }
      } else if (quote == None && c == '(') {
        partner_[i] = innermost;
        innermost = i;
      } else if (quote == None && c == ')' && innermost != None) {
        const std::size_t outer = partner_[innermost];
        partner_[innermost] = i;
        innermost = outer;
      }
    }
    while (innermost != None) {  // never closed
      const std::size_t outer = partner_[innermost];
      partner_[innermost] = None;
      innermost = outer;
    }
  }

  std::string_view text_;
  std::vector<std::size_t> partner_;  // None where nothing pairs
};

// A part of the outermost text: [begin, end) of the brackets' text.
struct Part {
  std::size_t begin;
  std::size_t end;
};

int convertPart(CompileContext& context, std::string* outermost, Brackets* brackets, Part part);

// A function call: its arguments, each converted on its own without its end
// word, then the function's opcode. pos is the index just after the
// function's "(" and moves past the closing ")"; text is the part's text.
int compileFunctionCall(CompileContext& context, Brackets& brackets, std::string_view text, std::size_t& pos,
                        int row) {
  const ExpressionRow& function = expressionTable[row];
  const std::size_t open = pos - 1;
  const std::size_t closing = brackets.closing(open);
  if (closing == Brackets::None) {
    context.reportf(ClosingParenthesisNotFound, "%s", excerpt(text).c_str());
    return 1;
  }
  const int given = brackets.itemCount(open, closing);
  pos = closing + 1;

  const int required = function.argumentCount;
  const int nameLength = static_cast<int>(function.name.size()) - 1;  // without its "("
  if (given < required) {
    context.reportf(NotEnoughArguments, "%*.*s:%d:%d", nameLength, nameLength,
                    function.name.data(), required, given);
    return 1;
  }
  if (given > required && context.pass == 1) {
    context.reportf(-TooManyArguments, "%*.*s:%d:%d", nameLength, nameLength,
                    function.name.data(), required, given);
  }

  const int converted = brackets.forEachItem(open, closing, given, [&](std::size_t begin, std::size_t end) {
    if (convertPart(context, nullptr, &brackets, Part{begin, end}) != 0) return 1;
    // The argument's end word: the call's code runs on to the opcode.
    context.code.dropLast();
    return 0;
  });
  if (converted != 0) return 1;
  return context.code.append(function.opcode) ? 0 : 1;
}

// An operator or "(": before a two-operand operator, the waiting rows that
// bind at least as tightly go first.
int pushOperator(CompileContext& context, OperatorStack& stack, int row) {
  if (!pushesWithoutPopping(row)) {
    const int precedence = expressionTable[row].precedence;
    while (!stack.empty() && expressionTable[stack.peek()].precedence >= precedence) {
      if (!context.code.append(expressionTable[stack.pop()].opcode)) return 1;
    }
  }
  if (!stack.push(row)) {
    context.report(OutOfMemory, "CONVERTING EXPRESSION");
    return 1;
  }
  return 0;
}

// The next token of a part, by where it lies in the outermost text: an
// operand (a name or a literal), an array element (a name followed by a "("
// that the bracket structure pairs, when the name holds no quote), or none,
// where an operator, a parenthesis or a function call begins and the table
// reads it. An operand followed by a "(" that cannot be paired that way takes
// everything up to the ")" that brings its own count back to 0 (or the end
// of the part), for the operand check to reject as a whole.
struct Token {
  enum class Kind { None, Operand, Element };
  Kind kind = Kind::None;
  std::size_t start = 0;
  std::size_t end = 0;   // one past the token (an element: past its ")")
  std::size_t open = 0;  // an element: its "("
};

Token nextToken(Brackets& brackets, std::size_t pos, std::size_t partEnd) {
  const std::string_view text = brackets.text();
  Token token;
  token.start = pos;
  bool inQuotes = false;
  bool quoted = false;
  std::size_t i = pos;
  while (i < partEnd) {
    const char c = text[i];
    // The table lookup last: inside a token only an operator character can end it.
    if (!inQuotes && (i == pos || isOperatorCharacter(c)) &&
        startsOperatorOrFunction(text.substr(i, partEnd - i))) {
      break;
    }
    if (c == '"') {
      inQuotes = !inQuotes;
      quoted = true;
    }
    ++i;
  }
  token.end = i;
  if (i == pos) return token;
  token.kind = Token::Kind::Operand;
  if (i >= partEnd || text[i] != '(') return token;

  if (!quoted) {
    const std::size_t closing = brackets.closing(i);
    if (closing != Brackets::None) {
      token.kind = Token::Kind::Element;
      token.open = i;
      token.end = closing + 1;
      return token;
    }
  }
  int depth = 0;
  inQuotes = false;
  while (i < partEnd) {
    const char c = text[i];
    ++i;
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes && c == '(') {
      ++depth;
    } else if (!inQuotes && c == ')' && --depth == 0) {
      break;
    }
  }
  token.end = i;
  return token;
}

// An array element: what compileOperand does with the whole token NAME(...),
// with the subscripts counted, split and converted as parts of the text
// instead of copies. name holds the element's name; the part ends at partEnd.
// Inlined into convertPart: nested elements recurse through both, and one
// frame per level holds less stack than two.
[[gnu::always_inline]] inline int compileElementOperand(CompileContext& context, Brackets& brackets, const Token& element, std::size_t partEnd,
                          std::string& name) {
  // The name has no "(": checked with one, a valid name stays valid and is
  // cut to its length, as the name part of the whole token is.
  std::string probe = name + "(";
  if (!isValidName(probe)) {
    std::string token = name;
    token.append(brackets.text().substr(element.open, std::min(element.end, partEnd) - element.open));
    return compileOperand(context, token);
  }
  probe.pop_back();
  VariableRecord* variable = findVariable(context, probe, /*quiet=*/false);
  if (variable == nullptr) return 1;

  const std::size_t open = element.open;
  const std::size_t closing = element.end - 1;
  const int dimensions = variable->dimensionCount;
  int given = brackets.itemCount(open, closing);
  given = subscriptsToCompile(context, dimensions, given);
  if (given < 0) return 1;
  if (!context.code.append(variable->number)) return 1;
  if (!context.code.append(static_cast<std::int16_t>(given))) return 1;

  return brackets.forEachItem(open, closing, given, [&](std::size_t begin, std::size_t end) {
    return convertPart(context, nullptr, &brackets, Part{begin, end});
  });
}

// Steps 1 to 8 of a conversion. The outermost conversion gets its text as
// outermost (blanks removed in place); the conversion of a function argument
// gets its part of the outermost text, which has no blanks left to remove.
int convertPart(CompileContext& context, std::string* outermost, Brackets* brackets, Part part) {
  OperatorStack stack(context.operatorStack);
  std::string token;
  try {
    token.reserve((outermost != nullptr ? outermost->size() : part.end - part.begin) + 1);
  } catch (const std::bad_alloc&) {
    context.report(OutOfMemory, "CONVERTING EXPRESSION");
    return 1;
  }

  if (outermost != nullptr) {
    removeBlanks(*outermost);
    part = Part{0, outermost->size()};
  }
  if (part.begin == part.end) {
    context.report(NoExpression);
    return 1;
  }
  std::optional<Brackets> ownBrackets;
  if (brackets == nullptr) brackets = &ownBrackets.emplace(*outermost);
  const std::string_view full = brackets->text();
  const std::string_view text = full.substr(part.begin, part.end - part.begin);

  bool failed = false;
  bool afterOperand = false;
  std::size_t pos = part.begin;
  while (!failed && pos < part.end) {
    const Token next = nextToken(*brackets, pos, part.end);
    if (next.kind != Token::Kind::None) {
      pos = next.end;
      if (afterOperand) {
        context.report(InvalidOperator);
        failed = true;
        break;
      }
      afterOperand = true;
      if (next.kind == Token::Kind::Element) {
        token.assign(full.substr(next.start, next.open - next.start));
        failed = compileElementOperand(context, *brackets, next, part.end, token) != 0;
      } else {
        token.assign(full.substr(next.start, next.end - next.start));
        failed = compileOperand(context, token) != 0;
      }
      continue;
    }

    const int row = findRow(full.substr(pos, part.end - pos), afterOperand);
    if (isTerminatorRow(row)) {
      context.report(InvalidOperand);
      failed = true;
      break;
    }
    pos += expressionTable[row].name.size();
    if (row == CloseParenthesisRow) {
      failed = closeParenthesis(context, stack, text) != 0;
      if (!failed) afterOperand = true;
    } else if (row == OpenParenthesisRow) {
      failed = pushOperator(context, stack, row) != 0;
      afterOperand = false;
    } else if (isFunctionRow(row)) {
      failed = compileFunctionCall(context, *brackets, text, pos, row) != 0;
      if (!failed) afterOperand = true;
    } else {
      failed = pushOperator(context, stack, row) != 0;
      afterOperand = false;
    }
  }
  token = std::string();

  // Runs after an earlier failure too: a failure that left no operand at the
  // end is reported this way as well.
  if (!afterOperand) {
    context.reportf(EndsWithOperator, "%s", excerpt(text).c_str());
    failed = true;
  }

  if (!failed) {
    while (!stack.empty()) {
      const int row = stack.pop();
      if (row == OpenParenthesisRow) {
        context.reportf(ClosingParenthesisNotFound, "%s", excerpt(text).c_str());
        failed = true;
        break;
      }
      if (!context.code.append(expressionTable[row].opcode)) {
        failed = true;
        break;
      }
    }
  }

  if (failed) return 1;
  return context.code.append(0) ? 0 : 1;
}

}  // namespace

int convertExpression(CompileContext& context, std::string& text) {
  return convertPart(context, &text, nullptr, Part{0, 0});
}

}  // namespace zolc
