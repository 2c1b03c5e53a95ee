// Variable declarations.
//
// Declarations act in pass 1 only and write no code: each item of the list
// becomes one VariableRecord, numbered in order of creation. The same routine
// makes the predeclared user variables and the hidden constants of literals.
#include "statements/declaration.h"

#include <array>
#include <memory>
#include <optional>

#include "context/compile_context.h"
#include "driver/diagnostics.h"
#include "expressions/constant_evaluator.h"
#include "expressions/literals.h"
#include "statements/text_routines.h"

namespace zolc {

namespace {

// Variable numbers are 16-bit: the last one a program can have.
constexpr int MaxVariableNumber = 32767;

void reportOutOfMemory(int line) { report(line, OutOfMemory, "VARIABLE DECLARATION"); }

// Makes and adds the record of a name that is free. Returns 0 or 1.
int addVariable(CompileContext& context, int typeCode, std::string name, int dimensionCount,
                const std::array<std::int16_t, 3>& bounds, int line, const Value* initialValue) {
  if (context.variableCount >= MaxVariableNumber) {
    reportOutOfMemory(line);
    return 1;
  }
  ++context.variableCount;
  auto record = std::make_unique<VariableRecord>(
      std::move(name), static_cast<std::int16_t>(context.variableCount), typeCode,
      static_cast<unsigned>(dimensionCount), bounds[0], bounds[1], bounds[2]);
  if (!record->hasValues()) {
    reportOutOfMemory(line);
    return 1;
  }
  if (initialValue != nullptr &&
      (typeCode == static_cast<int>(TypeCode::Integer) ||
       typeCode == static_cast<int>(TypeCode::String))) {
    record->element(0, 0, 0)->assignFrom(*initialValue);
  }
  if (context.variables.add(std::move(record)) != 0) return 1;
  return 0;
}

// Declares one item: NAME or NAME(b1[,b2[,b3]]). Returns 0 or 1.
int declareItem(CompileContext& context, int typeCode, std::string_view itemText, int line,
                bool generated, const Value* initialValue) {
  // A constant name is reserved only as written: "TRUE " (with a blank) is left
  // to the name check, which reports it as an illegal name.
  if (findConstant(itemText) != 0) {
    reportf(line, ReservedConstantName, "%s", excerpt(itemText).c_str());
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
      reportf(line, ClosingParenthesisNotFound, "%s", excerpt(dimensionList).c_str());
      return 1;
    }
    if (dimensionCount == 0) {
      report(line, NotEnoughArguments, "ARRAY:1:0");
      return 1;
    }
    if (dimensionCount > 3) {
      reportf(line, -TooManyArguments, "ARRAY:3:%d", dimensionCount);
      dimensionCount = 3;
    }
    dimensionList.resize(closing);
    ListCursor cursor(dimensionList);
    for (int d = 0; d < dimensionCount; ++d) {
      std::optional<std::string_view> bound = cursor.nextListItem();
      if (!bound) return 1;
      if (evaluateConstant(*bound, line, bounds[d], context) != 0) return 1;
    }
  }

  bool valid = generated || isValidName(name);
  VariableRecord* existing = valid ? findVariable(name, line, true, context) : nullptr;
  if (!valid || existing != nullptr) {
    if (name.empty()) {
      report(line, MissingVariableNames);
    } else {
      reportf(line, valid ? VariableNameAlreadyUsed : IllegalVariableName, "%s",
              excerpt(name).c_str());
    }
    return 1;
  }
  return addVariable(context, typeCode, std::move(name), dimensionCount, bounds, line, initialValue);
}

}  // namespace

int declareHiddenConstant(CompileContext& context, int typeCode, const HashedName& name, int line,
                          const Value& initialValue) {
  // What declareItem does with a generated name: no constant is named "~...",
  // and the name has no bounds.
  if (context.variables.variableNamed(name) != nullptr) {
    reportf(line, VariableNameAlreadyUsed, "%s", excerpt(name.text).c_str());
    return 1;
  }
  return addVariable(context, typeCode, std::string(name.text), 0, {0, 0, 0}, line, &initialValue);
}

int declareVariables(CompileContext& context, int typeCode, std::string& list, int line, int pass,
                     bool generated, const Value* initialValue) {
  if (pass == 2) return 0;
  ListCursor cursor(list);
  std::optional<std::string_view> item = cursor.nextListItem();
  if (!item) {
    report(line, MissingVariableNames);
    return 1;
  }
  for (; item; item = cursor.nextListItem()) {
    if (declareItem(context, typeCode, *item, line, generated, initialValue) != 0) return 1;
  }
  return 0;
}

// TYPE name[(b1[,b2[,b3]])], ...  ->  no code; the type code is minus the opcode
int Declaration(CompileContext& context, const StatementEntry& entry, std::string& rest, int line,
                int pass) {
  return declareVariables(context, -entry.opcode, rest, line, pass);
}

}  // namespace zolc
