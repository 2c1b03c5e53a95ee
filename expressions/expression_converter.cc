#include "expressions/expression_converter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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
#include "expressions/character_classes.h"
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
  // Throws std::bad_alloc when memory runs out.
  void push(int row) { rows_.push_back(static_cast<std::int16_t>(row)); }

 private:
  std::vector<std::int16_t>& rows_;
  std::size_t base_;
};

// The name of the hidden constant that holds a literal, which is set in
// place: a pooled string literal keeps the name it was given when it was
// first pooled.
const GeneratedName& hiddenConstantName(CompileContext& context, const Literal& literal,
                                        std::optional<GeneratedName>& place) {
  if (literal.type == TypeCode::String) {
    VariableRecord* pooled = context.stringConstantHolding(literal.text);
    const int number = pooled != nullptr ? pooled->number : context.nextVariableNumber();
    return place.emplace(GeneratedNamePrefix("~S~"), number);
  }
  return context.integerConstantNames().named(literal.number);
}

// A variable without subscripts, as compileVariableReference compiles it:
// its number and a count of 0, or message 15 for an array.
int compileScalarReference(CompileContext& context, const VariableRecord& variable) {
  if (variable.dimensionCount > 0) {
    context.reportf(NotEnoughArguments, "ARRAY:%d:%d", static_cast<int>(variable.dimensionCount), 0);
    return 1;
  }
  if (!context.code().append(variable.number)) return 1;
  return context.code().append(0) ? 0 : 1;
}

// A literal operand: its hidden constant, made in pass 1, then its two words.
// This, compileSubscriptedOperand and compileElementOperand are forced out of
// and into convertPart's recursion, whose frame every level of nested
// subscripts stacks up: integers-l 117 K instructions (1.3 %), full-l 0.5 %.
[[gnu::noinline]] int compileLiteralOperand(CompileContext& context, std::string_view token) {
  Literal literal;
  if (!classifyLiteral(token, context.country(), literal)) {
    context.report(InvalidOperand);
    return 1;
  }
  std::optional<GeneratedName> stringName;
  const GeneratedName& generated = hiddenConstantName(context, literal, stringName);
  const HashedName hiddenName = generated.hashed();
  VariableRecord* constant = findVariable(context, hiddenName, /*quiet=*/true);
  if (constant == nullptr && context.pass() == 1) {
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

// An operand that is a whole name (a letter, then name characters): a
// variable, cut to MaxNameLength, unless it is a predefined constant.
int compileNameOperand(CompileContext& context, std::string_view name) {
  if (name.size() <= MaxNameLength && mayNameConstant(name) && findConstant(name) != 0) {
    if (auto* recorder = context.modelRecorder()) recorder->constantUsed(name, findConstant(name) - 1);
    return compileLiteralOperand(context, name);
  }
  VariableRecord* variable = findVariable(context, name.substr(0, MaxNameLength), /*quiet=*/false);
  if (variable == nullptr) return 1;
  return compileScalarReference(context, *variable);
}

// An operand whose name is followed by subscripts in the token itself (a "("
// that the bracket structure does not pair): checked and compiled as a whole
// copy, as a statement's variable reference is.
[[gnu::noinline]] int compileSubscriptedOperand(CompileContext& context, std::string_view text) {
  std::string token(text);
  const ModelRecorder::TextGuard copied(context.modelRecorder(), ModelRecorder::Copied{}, token, text);
  if (!isValidName(token)) return compileLiteralOperand(context, token);
  const std::string_view namePart = std::string_view(token).substr(0, token.find('('));
  if (findVariable(context, namePart, /*quiet=*/false) == nullptr) return 1;
  return compileVariableReference(context, token, /*nameValidated=*/true);
}

// A variable reference or a literal. A valid name is always a variable, even
// when it would also read as a literal (FFH). A token holds no blank outside
// quotes, so the name check is read off the token as it stands: a letter,
// then name characters up to the end (a name, cut to MaxNameLength, unless it
// is a predefined constant), up to a "(" (a name with subscripts), or up to
// another character (no name: the literal check gets the token cut at its
// first "(", as the name check leaves it).
int compileOperand(CompileContext& context, std::string_view token) {
  if (token.empty() || !isAsciiLetter(token.front())) return compileLiteralOperand(context, token);
  std::size_t end = 1;
  while (end < token.size() && isNameCharacter(token[end])) ++end;
  if (end == token.size()) return compileNameOperand(context, token);
  if (token[end] == '(') return compileSubscriptedOperand(context, token);
  return compileLiteralOperand(context, token.substr(0, token.find('(', 1)));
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
    if (!context.code().append(expressionTable[top].opcode)) return 1;
  }
}

// The bracket structure of an outermost expression text, shared by the
// conversions of its function arguments, which are parts of the same text.
// Found once, on the first function call or element, so that a call nested n
// deep does not scan and copy its arguments n times. Function names stand
// outside quotes, and every argument is a part with paired quotes and
// parentheses, so the closing ")" and the separating commas found here are
// the ones that a fresh scan of the argument text (countBracketedItems,
// nextListItem) finds.
class Brackets {
 public:
  static constexpr std::size_t None = std::string_view::npos;

  // The partner entries go into store (the context's bracket pairs): one
  // region per outermost text, above the regions of the conversions it runs
  // inside (a subscript written in an unpaired operand is converted as an
  // outermost text of its own). The capacity stays for the next conversion.
  Brackets(std::string_view text, std::vector<std::size_t>& store) : text_(text), store_(store) {}
  ~Brackets() {
    if (built_) store_.resize(base_);
  }
  Brackets(const Brackets&) = delete;
  Brackets& operator=(const Brackets&) = delete;

  std::string_view text() const { return text_; }

  // The index of the ")" that closes the "(" at open (outside quotes), or None.
  std::size_t closing(std::size_t open) {
    if (!built_) build();
    return partner(open);
  }

  // The first comma of [from, end) outside quotes and parentheses, or end.
  // Only after closing has been asked.
  std::size_t separator(std::size_t from, std::size_t end) const {
    const std::size_t* const partners = store_.data() + base_;
    for (std::size_t i = from; i < end; ++i) {
      const char c = text_[i];
      if (c == ',') return i;
      if (c == '"' || c == '(') {
        const std::size_t partner = partners[i];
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
  std::size_t partner(std::size_t i) const { return store_[base_ + i]; }

  // One scan: each "(" outside quotes gets the ")" that brings the depth back
  // (as countBracketedItems counts it), each opening quote the next quote.
  void build() {
    const std::size_t base = store_.size();
    store_.resize(base + text_.size(), None);
    built_ = true;
    base_ = base;
    std::size_t* const partners = store_.data() + base;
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
          partners[quote] = i;
          quote = None;
        }
      } else if (quote == None && c == '(') {
        partners[i] = innermost;
        innermost = i;
      } else if (quote == None && c == ')' && innermost != None) {
        const std::size_t outer = partners[innermost];
        partners[innermost] = i;
        innermost = outer;
      }
    }
    while (innermost != None) {  // never closed
      const std::size_t outer = partners[innermost];
      partners[innermost] = None;
      innermost = outer;
    }
  }

  std::string_view text_;
  std::vector<std::size_t>& store_;
  bool built_ = false;
  std::size_t base_ = 0;  // this text's region in the store, once built
};

// A part of the outermost text: [begin, end) of the brackets' text.
struct Part {
  std::size_t begin;
  std::size_t end;
};

// [begin, end) of text, for bounds that lie in it (no check on the way:
// expressions-l 175 K instructions, 2.7 %; integers-l 2.0 %).
std::string_view slice(std::string_view text, std::size_t begin, std::size_t end) {
  return {text.data() + begin, end - begin};
}

int convertPart(CompileContext& context, Brackets& brackets, Part part);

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
  if (given > required && context.pass() == 1) {
    context.reportf(-TooManyArguments, "%*.*s:%d:%d", nameLength, nameLength,
                    function.name.data(), required, given);
  }

  const int converted = brackets.forEachItem(open, closing, given, [&](std::size_t begin, std::size_t end) {
    if (convertPart(context, brackets, Part{begin, end}) != 0) return 1;
    // The argument's end word: the call's code runs on to the opcode.
    context.code().dropLast();
    return 0;
  });
  if (converted != 0) return 1;
  return context.code().append(function.opcode) ? 0 : 1;
}

// An operator or "(": before a two-operand operator, the waiting rows that
// bind at least as tightly go first.
int pushOperator(CompileContext& context, OperatorStack& stack, int row) {
  if (!pushesWithoutPopping(row)) {
    const int precedence = expressionTable[row].precedence;
    while (!stack.empty() && expressionTable[stack.peek()].precedence >= precedence) {
      if (!context.code().append(expressionTable[stack.pop()].opcode)) return 1;
    }
  }
  stack.push(row);
  return 0;
}

// An operand token of a part, by where it lies in the outermost text: a name
// or a literal, or an array element (a name followed by a "(" that the
// bracket structure pairs, when the name holds no quote). It runs from a
// character that begins no operator or function up to the next operator
// character outside quotes (every operator character begins an operator). An
// operand followed by a "(" that cannot be paired that way takes everything
// up to the ")" that brings its own count back to 0 (or the end of the part),
// for the operand check to reject as a whole.
struct Token {
  bool element = false;
  std::size_t end = 0;   // one past the token (an element: past its ")")
  std::size_t open = 0;  // an element: its "("
};

// The token begins at a character that is no operator character; the scan
// starts at from: [pos, from) is known to be name characters.
Token operandToken(Brackets& brackets, std::size_t from, std::size_t partEnd) {
  const std::string_view text = brackets.text();
  const char* const bytes = text.data();
  Token token;
  bool quoted = false;
  std::size_t i = from;
  while (i < partEnd) {
    const std::uint8_t classes = characterClassOf(bytes[i]);
    if ((classes & (OperatorCharacterClass | QuoteClass)) != 0) {
      if ((classes & QuoteClass) == 0) break;
      // Up to the closing quote; without one, the rest of the part is quoted.
      quoted = true;
      const void* closing = std::memchr(bytes + i + 1, '"', partEnd - i - 1);
      if (closing == nullptr) {
        i = partEnd;
        break;
      }
      i = static_cast<std::size_t>(static_cast<const char*>(closing) - bytes) + 1;
      continue;
    }
    ++i;
  }
  token.end = i;
  if (i >= partEnd || bytes[i] != '(') return token;

  if (!quoted) {
    const std::size_t closing = brackets.closing(i);
    if (closing != Brackets::None) {
      token.element = true;
      token.open = i;
      token.end = closing + 1;
      return token;
    }
  }
  int depth = 0;
  bool inQuotes = false;
  while (i < partEnd) {
    const char c = bytes[i];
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
// instead of copies. The name runs from start to the element's "("; the part
// ends at partEnd.
[[gnu::always_inline]] inline int compileElementOperand(CompileContext& context, Brackets& brackets,
                                                        std::size_t start, const Token& element,
                                                        std::size_t partEnd) {
  const std::string_view full = brackets.text();
  // The name holds no "(" and no quote: checked with its "(", it is valid
  // when its characters are (no constant ends with "("), and is cut to its
  // first MaxNameLength characters.
  const std::string_view name = slice(full, start, element.open);
  bool valid = isAsciiLetter(name.front());
  for (std::size_t i = 1; valid && i < name.size(); ++i) valid = isNameCharacter(name[i]);
  if (!valid) {
    // The whole token, which the literal check gets cut at its "(" when it
    // begins with a letter.
    if (isAsciiLetter(name.front())) return compileLiteralOperand(context, name);
    return compileLiteralOperand(context, full.substr(start, std::min(element.end, partEnd) - start));
  }
  VariableRecord* variable = findVariable(context, name.substr(0, MaxNameLength), /*quiet=*/false);
  if (variable == nullptr) return 1;

  const std::size_t open = element.open;
  const std::size_t closing = element.end - 1;
  const int dimensions = variable->dimensionCount;
  int given = brackets.itemCount(open, closing);
  given = subscriptsToCompile(context, dimensions, given);
  if (given < 0) return 1;
  if (!context.code().append(variable->number)) return 1;
  if (!context.code().append(static_cast<std::int16_t>(given))) return 1;

  return brackets.forEachItem(open, closing, given, [&](std::size_t begin, std::size_t end) {
    return convertPart(context, brackets, Part{begin, end});
  });
}

// Converts one part of the outermost text (the whole text, or a function
// argument or subscript in it), whose blanks are gone: operands are written
// as they come, operators wait on the stack for their precedence.
int convertPart(CompileContext& context, Brackets& brackets, Part part) {
  if (part.begin == part.end) {
    context.report(NoExpression);
    return 1;
  }
  OperatorStack stack(context.operatorRows());
  const std::string_view full = brackets.text();
  const std::string_view text = slice(full, part.begin, part.end);

  bool failed = false;
  bool afterOperand = false;
  std::size_t pos = part.begin;
  while (!failed && pos < part.end) {
    // An operator character begins an operator, a letter perhaps a function
    // name; anything else begins an operand.
    const std::uint8_t first = characterClassOf(full[pos]);
    int row = -1;
    std::size_t nameEnd = pos;  // [pos, nameEnd): a letter and name characters
    if ((first & OperatorCharacterClass) != 0) {
      row = findRow(slice(full, pos, part.end), afterOperand);
    } else if ((first & LetterClass) != 0) {
      // A function's name is name characters up to its "(": a name that runs
      // on to no "(" begins none.
      nameEnd = pos + 1;
      while (nameEnd < part.end && isNameCharacter(full[nameEnd])) ++nameEnd;
      if (nameEnd < part.end && full[nameEnd] == '(') {
        row = findRow(slice(full, pos, part.end), afterOperand);
        if (!isFunctionRow(row)) row = -1;
      }
    }
    if (row < 0) {
      if (afterOperand) {
        context.report(InvalidOperator);
        failed = true;
        break;
      }
      afterOperand = true;
      // A name that ends the part or meets an operator other than "(" is the
      // whole token.
      if (nameEnd > pos &&
          (nameEnd == part.end || (full[nameEnd] != '(' && (characterClassOf(full[nameEnd]) & OperatorCharacterClass) != 0))) {
        failed = compileNameOperand(context, slice(full, pos, nameEnd)) != 0;
        pos = nameEnd;
        continue;
      }
      const Token next = operandToken(brackets, nameEnd, part.end);
      if (next.element) {
        failed = compileElementOperand(context, brackets, pos, next, part.end) != 0;
      } else {
        failed = compileOperand(context, slice(full, pos, next.end)) != 0;
      }
      pos = next.end;
      continue;
    }

    if (isTerminatorRow(row)) {
      context.report(InvalidOperand);
      failed = true;
      break;
    }
    pos += expressionTable[row].name.size();
    // A row's handling ends where it fails: afterOperand changes only when
    // nothing failed (a failed append leaves it as it was, so a full buffer
    // after an operand reports no "ends with an operator").
    if (row == CloseParenthesisRow) {
      failed = closeParenthesis(context, stack, text) != 0;
      if (!failed) afterOperand = true;
    } else if (row == OpenParenthesisRow) {
      failed = pushOperator(context, stack, row) != 0;
      if (!failed) afterOperand = false;
    } else if (isFunctionRow(row)) {
      if (auto* recorder = context.modelRecorder()) {
        const std::size_t nameSize = expressionTable[row].name.size();
        recorder->functionUsed(slice(full, pos - nameSize, pos - 1), row);
      }
      failed = compileFunctionCall(context, brackets, text, pos, row) != 0;
      if (!failed) afterOperand = true;
    } else {
      failed = pushOperator(context, stack, row) != 0;
      if (!failed) afterOperand = false;
    }
  }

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
      if (!context.code().append(expressionTable[row].opcode)) {
        failed = true;
        break;
      }
    }
  }

  if (failed) return 1;
  return context.code().append(0) ? 0 : 1;
}

}  // namespace

namespace {

int convertWholeText(CompileContext& context, std::string_view text) {
  return context.environment().work.during("CONVERTING EXPRESSION", context.line(), [&] {
    Brackets brackets(text, context.bracketPartners());
    return convertPart(context, brackets, Part{0, text.size()});
  });
}

// While a model is recorded: the names of an expression are read (a subscript's too).
[[gnu::noinline]] int convertRecordedText(CompileContext& context, ModelRecorder& recorder, std::string_view text) {
  const ModelRecorder::RoleScope reading(&recorder, NameRole::Read);
  return convertWholeText(context, text);
}

[[gnu::noinline]] int convertRecordedExpression(CompileContext& context, ModelRecorder& recorder, std::string& text) {
  removeBlanks(text);
  const ModelRecorder::TextGuard compacted(&recorder, ModelRecorder::Compacted{}, text.data(), text.size());
  return convertRecordedText(context, recorder, text);
}

}  // namespace

int convertExpression(CompileContext& context, std::string& text) {
  if (auto* recorder = context.modelRecorder()) return convertRecordedExpression(context, *recorder, text);
  removeBlanks(text);
  return convertBlankFreeExpression(context, text);
}

int convertBlankFreeExpression(CompileContext& context, std::string_view text) {
  if (auto* recorder = context.modelRecorder()) return convertRecordedText(context, *recorder, text);
  return convertWholeText(context, text);
}

}  // namespace zolc
