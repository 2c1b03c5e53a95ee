// Variable declarations.
//
// Declarations act in pass 1 only and write no code: each item of the list
// becomes one VariableRecord, numbered in order of creation. The same routine
// makes the predeclared user variables; the hidden constants of literals are
// created by the converter through the same createVariable.
#include "statements/declaration.h"

#include <array>
#include <memory>
#include <optional>

#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "context/variable_creation.h"
#include "expressions/constant_evaluator.h"
#include "expressions/literals.h"
#include "expressions/text_routines.h"
#include "expressions/variable_reference.h"

namespace zolc {

namespace {

// Declares one item: NAME or NAME(b1[,b2[,b3]]). Returns 0 or 1. Recording:
// a model is recorded (the declaration without one tests for none).
template <bool Recording>
int declareItem(CompileContext& context, int typeCode, std::string_view itemText) {
  // A constant name is reserved only as written: "TRUE " (with a blank) is left
  // to the name check, which reports it as an illegal name.
  if (findConstant(itemText) != 0) {
    context.reportf(ReservedConstantName, "%s", excerpt(itemText).c_str());
    return 1;
  }

  std::array<std::int16_t, 3> bounds{0, 0, 0};
  int dimensionCount = 0;
  std::string name(itemText);
  std::size_t open = name.find('(');
  if (open != std::string::npos) {
    std::string dimensionList = name.substr(open + 1);
    name.resize(open);
    std::size_t closing = 0;
    dimensionCount = countBracketedItems(dimensionList, &closing);
    if (dimensionCount < 0) {
      context.reportf(ClosingParenthesisNotFound, "%s", excerpt(dimensionList).c_str());
      return 1;
    }
    if (dimensionCount == 0) {
      context.report(NotEnoughArguments, "ARRAY:1:0");
      return 1;
    }
    if (dimensionCount > 3) {
      context.reportf(-TooManyArguments, "ARRAY:3:%d", dimensionCount);
      dimensionCount = 3;
    }
    dimensionList.resize(closing);
    ListCursor cursor(dimensionList);
    for (int d = 0; d < dimensionCount; ++d) {
      std::optional<std::string_view> bound = cursor.nextListItem();
      if (!bound) return 1;
      if (evaluateConstant(context, *bound, bounds[d]) != 0) return 1;
    }
  }

  const bool valid = isValidName(name);
  // The name is hashed once, for the search and for the new record.
  const HashedName hashed(name);
  VariableRecord* existing = valid ? findVariable(context, hashed, true) : nullptr;
  if (!valid || existing != nullptr) {
    if (name.empty()) {
      context.report(MissingVariableNames);
    } else {
      context.reportf(valid ? VariableNameAlreadyUsed : IllegalVariableName, "%s",
                      excerpt(name).c_str());
    }
    return 1;
  }

  const std::uint64_t nameHash = hashed.hash;
  if constexpr (Recording) {
    ModelRecorder* const recorder = context.modelRecorder();
    const std::string kept = name;
    const int number = context.nextVariableNumber();
    if (createVariable(context, std::move(name), nameHash, typeCode, dimensionCount, bounds, nullptr) != 0) return 1;
    recorder->variableDeclared(itemText.substr(0, open == std::string::npos ? itemText.size() : open), kept, typeCode,
                               dimensionCount, bounds, number);
    return 0;
  }
  return createVariable(context, std::move(name), nameHash, typeCode, dimensionCount, bounds, nullptr);
}

// declareVariables' items from first on, while a model is recorded.
[[gnu::noinline]] int declareRecordedItems(CompileContext& context, int typeCode, ListCursor& cursor,
                                           std::string_view first) {
  std::optional<std::string_view> item = first;
  for (int index = 0; item; item = cursor.nextListItem(), ++index) {
    const ModelRecorder::PieceScope piece(context.modelRecorder(), *item, PieceKind::Declared, index);
    if (declareItem<true>(context, typeCode, *item) != 0) return 1;
  }
  return 0;
}

}  // namespace

int declareVariables(CompileContext& context, int typeCode, std::string& list) {
  if (context.pass() == 2) return 0;
  ListCursor cursor(list);
  std::optional<std::string_view> item = cursor.nextListItem();
  if (!item) {
    context.report(MissingVariableNames);
    return 1;
  }
  if (context.modelRecorder() != nullptr) return declareRecordedItems(context, typeCode, cursor, *item);
  for (; item; item = cursor.nextListItem()) {
    if (declareItem<false>(context, typeCode, *item) != 0) return 1;
  }
  return 0;
}

// TYPE name[(b1[,b2[,b3]])], ...  ->  no code; the type code is minus the opcode
StatementResult Declaration(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  return StatementResult::fromStatus(declareVariables(context, -entry.opcode, rest));
}

}  // namespace zolc
