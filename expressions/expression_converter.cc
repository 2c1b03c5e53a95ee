#include "expressions/expression_converter.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/compile_context.h"
#include "driver/diagnostics.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/code_stream.h"
#include "statements/declaration.h"
#include "statements/text_routines.h"
#include "values/value.h"

namespace zolc {

namespace {

using OperatorStack = ValueStack<std::int16_t>;

// "(" and the one-operand operators ("!", one-operand "+" and "-") stand
// where an operand is expected: nothing waiting on the stack can belong before
// them, so they are pushed without popping.
bool pushesWithoutPopping(int row) { return !expressionTable[row].infix && !isFunctionRow(row); }

// Makes a fresh operator stack current and keeps the caller's (possibly null)
// one on savedConversionStacks; restores the caller's on destruction.
class ConversionScope {
 public:
  explicit ConversionScope(CompileContext& context) : context_(context) {
    std::unique_ptr<OperatorStack> own = context_.spareConversionStacks.pop();
    if (!own) own.reset(new (std::nothrow) OperatorStack());
    if (!own) return;
    if (context_.savedConversionStacks.push(std::move(context_.conversionStack)) != 0) return;
    context_.conversionStack = std::move(own);
    active_ = true;
  }
  // The finished stack is emptied and kept for the next conversion (or
  // destroyed when it cannot be kept).
  ~ConversionScope() {
    if (!active_) return;
    std::unique_ptr<OperatorStack> own = std::move(context_.conversionStack);
    context_.conversionStack = context_.savedConversionStacks.pop();
    own->clear();
    context_.spareConversionStacks.push(std::move(own));
  }
  ConversionScope(const ConversionScope&) = delete;
  ConversionScope& operator=(const ConversionScope&) = delete;

  bool active() const { return active_; }

 private:
  CompileContext& context_;
  bool active_ = false;
};

// The name of the hidden constant that holds a literal.
std::string hiddenConstantName(CompileContext& context, const Literal& literal) {
  if (literal.type == TypeCode::String) {
    VariableRecord* pooled = context.variables.findStringConstant(literal.text);
    if (pooled != nullptr && pooled->name) return *pooled->name;
    return "~S~" + std::to_string(context.variableCount + 1) + "~";
  }
  return "~I~" + std::to_string(literal.number) + "~";
}

// A variable reference or a literal. A valid name is always a variable, even
// when it would also read as a literal (FFH).
// A variable without subscripts, as compileVariableReference compiles it:
// its number and a count of 0, or message 15 for an array.
int compileScalarReference(CompileContext& context, const VariableRecord& variable, int line) {
  if (variable.dimensionCount > 0) {
    reportf(line, NotEnoughArguments, "ARRAY:%d:%d", static_cast<int>(variable.dimensionCount), 0);
    return 1;
  }
  if (appendCodeWord(context, variable.number) != 0) return 1;
  return appendCodeWord(context, 0);
}

int compileOperand(CompileContext& context, std::string& token, int line, int pass) {
  if (isValidName(token)) {
    const std::size_t open = token.find('(');
    const std::string_view namePart = std::string_view(token).substr(0, open);
    VariableRecord* variable = findVariable(namePart, line, /*quiet=*/false, context);
    if (variable == nullptr) return 1;
    // Without subscripts the general reference path would only find the same
    // record again (in the cache, which stays as it is) and append two words.
    if (open == std::string::npos) return compileScalarReference(context, *variable, line);
    return compileVariableReference(context, token, line, pass, /*nameValidated=*/true);
  }

  Literal literal;
  if (!classifyLiteral(token, literal)) {
    report(line, InvalidOperand);
    return 1;
  }
  std::string hiddenName = hiddenConstantName(context, literal);
  if (findVariable(hiddenName, line, /*quiet=*/true, context) == nullptr && pass == 1) {
    const Value initial = literal.type == TypeCode::String
                              ? Value(TypeCode::String, std::string_view(literal.text))
                              : Value(TypeCode::Integer, literal.number);
    std::string list = hiddenName;
    if (declareVariables(context, static_cast<int>(literal.type), list, line, pass,
                         /*generated=*/true, &initial) != 0) {
      return 1;
    }
  }
  // The hidden name is looked up again (reported if missing), then its two words.
  VariableRecord* constant = findVariable(hiddenName, line, /*quiet=*/false, context);
  if (constant == nullptr) return 1;
  return compileScalarReference(context, *constant, line);
}

// Appends the opcodes of popped rows up to the "(" that a ")" closes.
int closeParenthesis(CompileContext& context, std::string_view text, int line) {
  while (true) {
    if (context.conversionStack->empty()) {
      reportf(line, TooManyClosingParentheses, "%s", excerpt(text).c_str());
      return 1;
    }
    const int top = context.conversionStack->pop();
    if (top == OpenParenthesisRow) return 0;
    if (appendCodeWord(context, expressionTable[top].opcode) != 0) return 1;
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

  // Hands the first count items between open and closing to convert, split as
  // a list cursor splits them (a comma at the very end is not followed by an
  // empty item). 1 when an item is missing or convert fails, else 0.
  template <class Convert>
  int forEachItem(std::size_t open, std::size_t closing, int count, Convert&& convert) const {
    std::size_t itemStart = open + 1;
    bool finished = itemStart == closing;
    for (int i = 0; i < count; ++i) {
      if (finished) return 1;
      const std::size_t itemEnd = separator(itemStart, closing);
      const std::string_view item = text_.substr(itemStart, itemEnd - itemStart);
      if (itemEnd == closing) {
        finished = true;
      } else {
        itemStart = itemEnd + 1;
        finished = itemStart == closing;
      }
      if (convert(item) != 0) return 1;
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

int convertPart(CompileContext& context, std::string* outermost, Brackets* brackets, std::string_view part,
                int line, int pass);

// A function call: its arguments, each converted on its own without its end
// word, then the function's opcode. pos is the index in text just after the
// function's "(" and moves past the closing ")". text is a part of the
// brackets' text.
int compileFunctionCall(CompileContext& context, Brackets& brackets, std::string_view text, std::size_t& pos,
                        int row, int line, int pass) {
  const ExpressionRow& function = expressionTable[row];
  const auto offset = static_cast<std::size_t>(text.data() - brackets.text().data());
  const std::size_t open = offset + pos - 1;
  const std::size_t closing = brackets.closing(open);
  if (closing == Brackets::None) {
    reportf(line, ClosingParenthesisNotFound, "%s", excerpt(text).c_str());
    return 1;
  }
  const int given = brackets.itemCount(open, closing);
  pos = closing - offset + 1;

  const int required = function.argumentCount;
  const int nameLength = static_cast<int>(function.name.size()) - 1;  // without its "("
  if (given < required) {
    reportf(line, NotEnoughArguments, "%*.*s:%d:%d", nameLength, nameLength,
            function.name.data(), required, given);
    return 1;
  }
  if (given > required && pass == 1) {
    reportf(line, -TooManyArguments, "%*.*s:%d:%d", nameLength, nameLength,
            function.name.data(), required, given);
  }

  const int converted = brackets.forEachItem(open, closing, given, [&](std::string_view argument) {
    if (convertPart(context, nullptr, &brackets, argument, line, pass) != 0) return 1;
    // The argument's end word: the call's code runs on to the opcode.
    context.codeWritePointer -= 2;
    context.codeSize -= 2;
    return 0;
  });
  if (converted != 0) return 1;
  return appendCodeWord(context, function.opcode);
}

// An operator or "(": before a two-operand operator, the waiting rows that
// bind at least as tightly go first.
int pushOperator(CompileContext& context, int row, int line) {
  OperatorStack& stack = *context.conversionStack;
  if (!pushesWithoutPopping(row)) {
    const int precedence = expressionTable[row].precedence;
    while (!stack.empty() && expressionTable[stack.peek()].precedence >= precedence) {
      if (appendCodeWord(context, expressionTable[stack.pop()].opcode) != 0) return 1;
    }
  }
  if (stack.push(static_cast<std::int16_t>(row)) != 0) {
    report(line, OutOfMemory, "CONVERTING EXPRESSION");
    return 1;
  }
  return 0;
}

// The subscripts of an array element cut as a span of the text, not copied.
struct SubscriptSpan {
  std::size_t open = std::string_view::npos;  // index of the "(" in the part
  std::size_t closing = 0;                    // index of its ")"
  bool present() const { return open != std::string_view::npos; }
};

// Cuts the next token at pos: an operand, or empty when an operator, a
// parenthesis or a function call begins there. text is a part of the
// brackets' text. A name followed by "(" is an array element: when the name
// holds no quote and the "(" is closed, the subscripts are left in the text as
// a span; otherwise they are copied into the token along with the name.
void cutToken(std::string_view text, Brackets& brackets, std::size_t& pos, std::string& token,
              SubscriptSpan& subscripts) {
  token.clear();
  subscripts = SubscriptSpan{};
  bool inQuotes = false;
  while (pos < text.size()) {
    const char c = text[pos];
    // The table lookup last: inside a token only an operator character can end it.
    if (!inQuotes && (token.empty() || isOperatorCharacter(c)) && startsOperatorOrFunction(text.substr(pos))) {
      break;
    }
    if (c == '"') inQuotes = !inQuotes;
    token += c;
    ++pos;
  }
  if (token.empty() || pos >= text.size() || text[pos] != '(') return;

  if (token.find('"') == std::string::npos) {
    const auto offset = static_cast<std::size_t>(text.data() - brackets.text().data());
    const std::size_t closing = brackets.closing(offset + pos);
    if (closing != Brackets::None) {
      subscripts.open = pos;
      subscripts.closing = closing - offset;
      pos = subscripts.closing + 1;
      return;
    }
  }

  int depth = 0;
  inQuotes = false;
  while (pos < text.size()) {
    const char c = text[pos];
    token += c;
    ++pos;
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes && c == '(') {
      ++depth;
    } else if (!inQuotes && c == ')' && --depth == 0) {
      break;
    }
  }
}

// An operand whose subscripts were left in the text: what compileOperand does
// with the whole token NAME(...), with the subscripts counted, split and
// converted as parts of the text instead of copies.
int compileElementOperand(CompileContext& context, Brackets& brackets, std::string_view text,
                          std::string& name, const SubscriptSpan& subscripts, int line, int pass) {
  // The name has no "(": checked with one, a valid name stays valid and is
  // cut to its length, as the name part of the whole token is.
  std::string probe = name + "(";
  if (!isValidName(probe)) {
    std::string token = name;
    token.append(text.substr(subscripts.open, subscripts.closing - subscripts.open + 1));
    return compileOperand(context, token, line, pass);
  }
  probe.pop_back();
  VariableRecord* variable = findVariable(probe, line, /*quiet=*/false, context);
  if (variable == nullptr) return 1;

  const auto offset = static_cast<std::size_t>(text.data() - brackets.text().data());
  const std::size_t open = offset + subscripts.open;
  const std::size_t closing = offset + subscripts.closing;
  const int dimensions = variable->dimensionCount;
  int given = brackets.itemCount(open, closing);
  given = subscriptsToCompile(dimensions, given, line, pass);
  if (given < 0) return 1;
  if (appendCodeWord(context, variable->number) != 0) return 1;
  if (appendCodeWord(context, static_cast<std::int16_t>(given)) != 0) return 1;

  return brackets.forEachItem(open, closing, given, [&](std::string_view subscript) {
    return convertPart(context, nullptr, &brackets, subscript, line, pass);
  });
}

// Steps 1 to 8 of a conversion. The outermost conversion gets its text as
// outermost (blanks removed in place); the conversion of a function argument
// gets its part of the outermost text, which has no blanks left to remove.
int convertPart(CompileContext& context, std::string* outermost, Brackets* brackets, std::string_view part,
                int line, int pass) {
  ConversionScope scope(context);
  if (!scope.active()) {
    report(line, OutOfMemory, "CONVERTING EXPRESSION");
    return 1;
  }
  std::string token;
  try {
    token.reserve((outermost != nullptr ? outermost->size() : part.size()) + 1);
  } catch (const std::bad_alloc&) {
    report(line, OutOfMemory, "CONVERTING EXPRESSION");
    return 1;
  }

  if (outermost != nullptr) {
    removeBlanks(*outermost);
    part = *outermost;
  }
  if (part.empty()) {
    report(line, NoExpression);
    return 1;
  }
  std::optional<Brackets> ownBrackets;
  if (brackets == nullptr) brackets = &ownBrackets.emplace(part);
  const std::string_view text = part;

  bool failed = false;
  bool afterOperand = false;
  std::size_t pos = 0;
  SubscriptSpan subscripts;
  while (!failed && pos < text.size()) {
    cutToken(text, *brackets, pos, token, subscripts);
    if (!token.empty()) {
      if (afterOperand) {
        report(line, InvalidOperator);
        failed = true;
        break;
      }
      afterOperand = true;
      failed = (subscripts.present()
                    ? compileElementOperand(context, *brackets, text, token, subscripts, line, pass)
                    : compileOperand(context, token, line, pass)) != 0;
      continue;
    }

    const int row = findRow(text.substr(pos), afterOperand);
    if (isTerminatorRow(row)) {
      report(line, InvalidOperand);
      failed = true;
      break;
    }
    pos += expressionTable[row].name.size();
    if (row == CloseParenthesisRow) {
      failed = closeParenthesis(context, text, line) != 0;
      if (!failed) afterOperand = true;
    } else if (row == OpenParenthesisRow) {
      failed = pushOperator(context, row, line) != 0;
      afterOperand = false;
    } else if (isFunctionRow(row)) {
      failed = compileFunctionCall(context, *brackets, text, pos, row, line, pass) != 0;
      if (!failed) afterOperand = true;
    } else {
      failed = pushOperator(context, row, line) != 0;
      afterOperand = false;
    }
  }
  token = std::string();

  // Runs after an earlier failure too: a failure that left no operand at the
  // end is reported this way as well.
  if (!afterOperand) {
    reportf(line, EndsWithOperator, "%s", excerpt(text).c_str());
    failed = true;
  }

  if (!failed) {
    OperatorStack& stack = *context.conversionStack;
    while (!stack.empty()) {
      const int row = stack.pop();
      if (row == OpenParenthesisRow) {
        reportf(line, ClosingParenthesisNotFound, "%s", excerpt(text).c_str());
        failed = true;
        break;
      }
      if (appendCodeWord(context, expressionTable[row].opcode) != 0) {
        failed = true;
        break;
      }
    }
  }

  if (failed) return 1;
  return appendCodeWord(context, 0);
}

}  // namespace

int convertExpression(CompileContext& context, std::string& text, int line, int pass) {
  return convertPart(context, &text, nullptr, {}, line, pass);
}

}  // namespace zolc
