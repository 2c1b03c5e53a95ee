// Argument compilation: the statements that are a keyword and a comma list.
//
// The three statement routines are one procedure; they differ only in which
// arguments are variable references (which the statement sets) rather than
// expressions.
#include "statements/argument_compiler.h"

#include <optional>
#include <string>
#include <string_view>

#include "driver/diagnostics.h"
#include "expressions/expression_converter.h"
#include "statements/code_stream.h"
#include "statements/text_routines.h"

namespace zolc {

namespace {

bool isVariableReference(ArgumentKind kind, int index) {
  switch (kind) {
    case ArgumentKind::Expressions:
      return false;
    case ArgumentKind::ResultVariable:
      return index == 1;
    case ArgumentKind::Variables:
      return true;
  }
  return false;
}

// "KEYWORD:expected:given", the text of the argument-count messages.
void reportArgumentCount(int line, int code, const StatementEntry& entry, int given) {
  std::string_view keyword = keywordWithoutBlank(entry);
  const int width = static_cast<int>(keyword.size());
  reportf(line, code, "%*.*s:%d:%d", width, width, keyword.data(), entry.argumentCount, given);
}

}  // namespace

// KEYWORD a1, a2, ...  ->  opcode [n when variadic] argument1 ... argumentN
int compileArguments(CompileContext& context, const StatementEntry& entry, std::string& text,
                     int line, int pass, ArgumentKind kind) {
  if (appendCodeWord(context, entry.opcode) != 0) return 1;

  int count = countListItems(text);
  if (count < entry.argumentCount) {
    reportArgumentCount(line, NotEnoughArguments, entry, count);
    return 1;
  }
  if (count > entry.argumentCount && !entry.variadic && pass == 1) {
    reportArgumentCount(line, -TooManyArguments, entry, count);
  }
  if (entry.variadic) {
    if (appendCodeWord(context, static_cast<std::int16_t>(count)) != 0) return 1;
  } else {
    count = entry.argumentCount;  // surplus arguments are ignored
  }

  ListCursor cursor(text);
  std::string argument;  // one buffer for every argument's copy
  for (int i = 0; i < count; ++i) {
    std::optional<std::string_view> item = cursor.nextListItem();
    if (!item) return 1;  // fewer items than counted: no message of its own
    argument.assign(*item);
    int failed = isVariableReference(kind, i)
                     ? compileVariableReference(context, argument, line, pass, false)
                     : convertExpression(context, argument, line, pass);
    if (failed != 0) return 1;
  }
  return 0;
}

// KEYWORD e1, e2, ...  ->  opcode [n] e1 e2 ...
int ExpressionArguments(CompileContext& context, const StatementEntry& entry, std::string& rest,
                        int line, int pass) {
  return compileArguments(context, entry, rest, line, pass, ArgumentKind::Expressions);
}

// KEYWORD e1, v2, e3, ...  ->  opcode [n] e1 reference(v2) e3 ...
int ResultVariableArguments(CompileContext& context, const StatementEntry& entry,
                            std::string& rest, int line, int pass) {
  return compileArguments(context, entry, rest, line, pass, ArgumentKind::ResultVariable);
}

// KEYWORD v1, v2, ...  ->  opcode [n] reference(v1) reference(v2) ...
int VariableArguments(CompileContext& context, const StatementEntry& entry, std::string& rest,
                      int line, int pass) {
  return compileArguments(context, entry, rest, line, pass, ArgumentKind::Variables);
}

}  // namespace zolc
