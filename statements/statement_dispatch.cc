// Statement dispatch: every piece of statement text the compiler compiles
// passes through compileLine, which normalises it, treats label and empty
// lines, and hands the rest to the compile routine of its keyword.
#include "statements/statement_dispatch.h"

#include <array>
#include <string_view>

#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "statements/argument_compiler.h"
#include "statements/assignment.h"
#include "statements/conditional.h"
#include "statements/counted_loop.h"
#include "statements/declaration.h"
#include "statements/labels_and_jumps.h"

namespace zolc {

namespace {

// The characters that the normaliser treats in their own way: quotes, the
// comment characters, tab, blank, brackets, braces and parentheses.
constexpr std::array<bool, 256> makePlainCharacters() {
  std::array<bool, 256> plain{};
  for (unsigned c = 0; c < 256; ++c) plain[c] = true;
  for (const char c : std::string_view("\"';\t [{]}()")) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}

constexpr std::array<bool, 256> plainCharacters = makePlainCharacters();

bool isPlain(char c) { return plainCharacters[static_cast<unsigned char>(c)]; }

}  // namespace

void normaliseLine(std::string& text, const Country& country, bool& quoteOpen, int& parenBalance) {
  // One pass that writes the kept characters over the text: a dropped blank
  // costs nothing, however long the run of blanks, and leading blanks are
  // never written.
  const std::array<unsigned char, 256>& upper = country.upperCaseTable();
  char* const data = text.data();
  const std::size_t size = text.size();
  bool inQuotes = false;
  std::size_t out = 0;
  for (std::size_t i = 0; i < size; ++i) {
    char c = data[i];
    if (inQuotes) {
      // A quoted text is kept as it is, through its closing quote.
      data[out++] = c;
      inQuotes = c != '"';
      continue;
    }
    // Most characters need nothing but the upper-case table.
    if (isPlain(c)) {
      const char mapped = static_cast<char>(upper[static_cast<unsigned char>(c)]);
      if (isPlain(mapped)) {
        data[out++] = mapped;
        continue;
      }
    }
    if (c == '"') {
      inQuotes = true;
      data[out++] = c;
      continue;
    }
    bool comment = false;
    switch (c) {
      case '\t':
        c = ' ';
        break;
      case '\'':
      case ';':
        comment = true;  // the rest of the line is a comment
        break;
      case '[':
      case '{':
        c = '(';
        break;
      case ']':
      case '}':
        c = ')';
        break;
      default:
        c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
        break;
    }
    if (comment) break;
    // Runs of blanks become one; none is kept at the start.
    if (c == ' ' && (out == 0 || data[out - 1] == ' ')) continue;
    if (c == '(') {
      ++parenBalance;
    } else if (c == ')') {
      --parenBalance;
    }
    data[out++] = c;
  }
  // Trailing blanks go, those of an unclosed quote too.
  while (out > 0 && data[out - 1] == ' ') --out;
  text.resize(out);
  text += ' ';
  quoteOpen = inQuotes;
}

StatementResult compileLine(CompileContext& context, std::string& text) {
  bool quoteOpen = false;
  int parenBalance = 0;
  normaliseLine(text, context.country(), quoteOpen, parenBalance);
  bool unbalanced = false;
  if (quoteOpen) {
    context.reportf(ClosingQuoteNotFound, "%s", excerpt(text).c_str());
    unbalanced = true;
  }
  if (parenBalance != 0) {
    context.reportf(parenBalance > 0 ? ClosingParenthesisNotFound : TooManyClosingParentheses, "%s",
                    excerpt(text).c_str());
    unbalanced = true;
  }
  if (unbalanced) return StatementResult::failure();
  return compileNormalisedLine(context, text);
}

StatementResult compileNormalisedLine(CompileContext& context, std::string& text) {
  if (text.front() == ':') {
    // A label line: the whole rest is the name; labels are entered in pass 1 only.
    if (context.pass != 1) return StatementResult::succeeded();
    std::string name = text.substr(1);
    return StatementResult::fromStatus(defineLabel(context, name, false));
  }
  if (text.size() <= 1) return StatementResult::succeeded();  // empty or comment only

  const StatementEntry* entry = findStatement(text);
  // The caller does not use text afterwards: its buffer becomes the rest.
  std::string rest = std::move(text);
  if (entry == nullptr) {
    entry = &implicitAssignmentEntry;
  } else {
    rest.erase(0, entry->keyword.size());
  }
  StatementResult result = compileRoutineOf(entry->routine)(context, *entry, rest);
  // A full code stream fails every later statement too: the overflow is
  // reported once, and the pass loop reads no further line.
  if (result.failed && context.code.firstOverflowNotice()) context.diagnostics().report(NoLineNumber, ZoxBufferOverflow);
  return result;
}

StatementCompiler compileRoutineOf(StatementRoutine routine) {
  switch (routine) {
    case StatementRoutine::ExpressionArguments:
      return &ExpressionArguments;
    case StatementRoutine::ResultVariableArguments:
      return &ResultVariableArguments;
    case StatementRoutine::VariableArguments:
      return &VariableArguments;
    case StatementRoutine::Assignment:
      return &Assignment;
    case StatementRoutine::JumpToLabel:
      return &JumpToLabel;
    case StatementRoutine::Conditional:
      return &Conditional;
    case StatementRoutine::BlockEnd:
      return &BlockEnd;
    case StatementRoutine::CountedLoop:
      return &CountedLoop;
    case StatementRoutine::Declaration:
      return &Declaration;
  }
  return &ExpressionArguments;
}

}  // namespace zolc
