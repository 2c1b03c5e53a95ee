// Argument compilation: the statements that are a keyword and a comma list.
//
// The three statement routines are one procedure; they differ only in which
// arguments are variable references (which the statement sets) rather than
// expressions.
#include "statements/argument_compiler.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "expressions/expression_converter.h"
#include "expressions/text_routines.h"
#include "expressions/variable_reference.h"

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
void reportArgumentCount(CompileContext& context, int code, const StatementEntry& entry, int given) {
  std::string_view keyword = keywordWithoutBlank(entry);
  const int width = static_cast<int>(keyword.size());
  context.reportf(code, "%*.*s:%d:%d", width, width, keyword.data(), entry.argumentCount, given);
}

// The items of the argument lists being compiled, one region per list of
// the context's argument items; the capacity stays for the next statement.
class ArgumentItems {
 public:
  explicit ArgumentItems(CompileContext& context) : store_(context.argumentItems()), base_(store_.size()) {}
  ~ArgumentItems() { store_.resize(base_); }
  ArgumentItems(const ArgumentItems&) = delete;
  ArgumentItems& operator=(const ArgumentItems&) = delete;

  std::vector<std::string_view>& store() { return store_; }
  std::size_t size() const { return store_.size() - base_; }
  std::string_view operator[](std::size_t index) const { return store_[base_ + index]; }

 private:
  std::vector<std::string_view>& store_;
  std::size_t base_;
};

// An argument item while a model is recorded: the item lost its blanks where it stands.
[[gnu::noinline]] int compileRecordedItem(CompileContext& context, std::string_view item, bool variable, int index) {
  ModelRecorder* const recorder = context.modelRecorder();
  const ModelRecorder::TextGuard compacted(recorder, ModelRecorder::Compacted{}, item.data(), item.size());
  const ModelRecorder::PieceScope piece(recorder, item, variable ? PieceKind::Variable : PieceKind::Expression, index);
  return variable ? compileVariableReference(context, item) : convertBlankFreeExpression(context, item);
}

}  // namespace

// KEYWORD a1, a2, ...  ->  opcode [n when variadic] argument1 ... argumentN
int compileArguments(CompileContext& context, const StatementEntry& entry, std::string& text,
                     ArgumentKind kind) {
  if (!context.code().append(entry.opcode)) return 1;

  // The items lose their blanks where they stand (a variable reference reads
  // the same without them); text is not used afterwards.
  return context.environment().work.during("STATEMENT ARGUMENTS", context.line(), [&] {
    ArgumentItems items(context);
    int count = splitListRemovingBlanks(std::span<char>(text.data(), text.size()), items.store());
    if (count < entry.argumentCount) {
      reportArgumentCount(context, NotEnoughArguments, entry, count);
      return 1;
    }
    if (count > entry.argumentCount && !entry.variadic && context.pass() == 1) {
      reportArgumentCount(context, -TooManyArguments, entry, count);
    }
    if (entry.variadic) {
      if (!context.code().append(static_cast<std::int16_t>(count))) return 1;
    } else {
      count = entry.argumentCount;  // surplus arguments are ignored
    }

    for (int i = 0; i < count; ++i) {
      if (static_cast<std::size_t>(i) >= items.size()) return 1;  // fewer items than counted: no message of its own
      const std::string_view item = items[static_cast<std::size_t>(i)];
      const bool variable = isVariableReference(kind, i);
      const int failed = context.modelRecorder() != nullptr ? compileRecordedItem(context, item, variable, i)
                         : variable                        ? compileVariableReference(context, item)
                                                           : convertBlankFreeExpression(context, item);
      if (failed != 0) return 1;
    }
    return 0;
  });
}

// KEYWORD e1, e2, ...  ->  opcode [n] e1 e2 ...
StatementResult ExpressionArguments(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  return StatementResult::fromStatus(compileArguments(context, entry, rest, ArgumentKind::Expressions));
}

// KEYWORD e1, v2, e3, ...  ->  opcode [n] e1 reference(v2) e3 ...
StatementResult ResultVariableArguments(CompileContext& context, const StatementEntry& entry,
                            std::string& rest) {
  return StatementResult::fromStatus(compileArguments(context, entry, rest, ArgumentKind::ResultVariable));
}

// KEYWORD v1, v2, ...  ->  opcode [n] reference(v1) reference(v2) ...
StatementResult VariableArguments(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  return StatementResult::fromStatus(compileArguments(context, entry, rest, ArgumentKind::Variables));
}

}  // namespace zolc
