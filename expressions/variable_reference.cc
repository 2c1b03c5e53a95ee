/*
 * Compiles a reference to a variable by looking up its name, settling how many subscripts count,
 * and appending the number, that count and the subscript expressions to the code stream in this
 * order. A bare name takes a short path that needs no copy. Everything else is copied, validated
 * in place and split at its brackets. Nothing here takes back what was appended, so a result of 1
 * can leave part of a reference in the stream.
 */
#include "expressions/variable_reference.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "expressions/expression_converter.h"
#include "expressions/text_routines.h"

namespace zolc {

namespace {

void reportVariableNotFound(CompileContext& context, std::string_view text) {
  context.reportf(VariableNotFound, "%s", excerpt(text).c_str());
}

}  // namespace

VariableRecord* findVariable(CompileContext& context, std::string_view text, bool quiet) {
  // Names are short: a plain scan costs less than the call of memchr that
  // find makes (expressions-l 59 K instructions, 0.9 %; blocks-l 0.8 %).
  std::size_t nameLength = 0;
  while (nameLength < text.size() && text[nameLength] != '(') ++nameLength;
  // Without a '(' the whole text is the name; "AB(1,2)" stops at 2 and gives "AB".
  const std::string_view name = text.substr(0, nameLength);
  VariableRecord* record = context.variableNamed(name);
  // A miss is recorded too, as -1, even when quiet holds back the message.
  if (auto* recorder = context.modelRecorder()) recorder->variableUsed(name, record != nullptr ? record->number : -1);
  if (record == nullptr && !quiet) reportVariableNotFound(context, text);
  return record;
}

VariableRecord* findVariable(CompileContext& context, const HashedName& name, bool quiet) {
  VariableRecord* record = context.variableNamed(name);
  if (record == nullptr && !quiet) reportVariableNotFound(context, name.text);
  return record;
}

int subscriptsToCompile(CompileContext& context, int dimensions, int given) {
  if (given < dimensions) {
    context.reportf(NotEnoughArguments, "ARRAY:%d:%d", dimensions, given);
    return -1;
  }
  // With 2 dimensions and 3 given the result is 2, so the caller's loop never reaches the third
  // subscript.
  if (given > dimensions) {
    if (context.pass() == 1) context.reportf(-TooManyArguments, "ARRAY:%d:%d", dimensions, given);
    return dimensions;
  }
  return given;
}

// NAME[(s1[,s2[,s3]])]  ->  number s expression(s1) ... expression(ss)
int compileVariableReference(CompileContext& context, std::string& item,
                             bool nameValidated) {
  // This must come before the search for '(', since taking out blanks shifts positions.
  if (!nameValidated && !isValidName(item)) {
    context.reportf(IllegalVariableName, "%s", excerpt(item).c_str());
    return 1;
  }
  // The name check took the blanks out of item where it stands.
  if (auto* recorder = context.modelRecorder(); recorder != nullptr && !nameValidated) {
    // The guard has to live through the nested call, which passes true and so cannot enter this
    // branch again.
    const ModelRecorder::TextGuard compacted(recorder, ModelRecorder::Compacted{}, item.data(), item.size());
    return compileVariableReference(context, item, /*nameValidated=*/true);
  }
  std::size_t open = item.find('(');
  VariableRecord* variable = findVariable(context, item, false);
  if (variable == nullptr) return 1;

  const int dimensions = variable->dimensionCount;
  std::string_view subscripts;
  int given = 0;
  if (open != std::string::npos) {
    subscripts = std::string_view(item).substr(open + 1);
    std::size_t closing = 0;
    given = countBracketedItems(subscripts, &closing);
    if (given >= 0) subscripts = subscripts.substr(0, closing);
  }
  // A negative count is below any dimension count of zero or more, so it fails here before the
  // uncut subscripts are used.
  given = subscriptsToCompile(context, dimensions, given);
  if (given < 0) return 1;
  if (!context.code().append(variable->number)) return 1;
  if (!context.code().append(static_cast<std::int16_t>(given))) return 1;

  // The name check left no blank outside quotes in item, so neither in a
  // subscript, which begins outside quotes.
  ListCursor cursor(subscripts);
  for (int i = 0; i < given; ++i) {
    std::optional<std::string_view> subscript = cursor.nextListItem();
    if (!subscript) return 1;
    if (convertBlankFreeExpression(context, *subscript) != 0) return 1;
  }
  return 0;
}

int compileVariableReference(CompileContext& context, std::string_view item) {
  // Most items are a bare name: no copy to validate, no subscripts.
  const std::optional<std::string_view> name = bareName(item);
  if (!name) {
    // The other overload changes its string, so it works on a copy that lives until the call
    // returns.
    std::string copy(item);
    if (auto* recorder = context.modelRecorder()) {
      const ModelRecorder::TextGuard copied(recorder, ModelRecorder::Copied{}, copy, item);
      return compileVariableReference(context, copy, /*nameValidated=*/false);
    }
    return compileVariableReference(context, copy, /*nameValidated=*/false);
  }
  VariableRecord* variable = findVariable(context, *name, false);
  if (variable == nullptr) return 1;
  // With 0 given, an array named without subscripts fails here; what passes has no dimensions,
  // hence the constant 0 appended as its count.
  if (subscriptsToCompile(context, variable->dimensionCount, 0) < 0) return 1;
  if (!context.code().append(variable->number)) return 1;
  return context.code().append(0) ? 0 : 1;
}

}  // namespace zolc
