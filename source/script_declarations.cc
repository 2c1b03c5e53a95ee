/*
 * Learns which variables a script's declarations create by running the compiler's own declaration
 * code on a private context. The constructor declares the predeclared lists, declare() compiles
 * one declaration statement at a time, and both collect their results through newVariables(). The
 * context and lastNumber_ carry over between calls, so statements must be passed in script order
 * for the numbers to match.
 */
#include "source/script_declarations.h"

#include <algorithm>

#include "context/compile_context.h"
#include "source/source_passes.h"
#include "statements/declaration.h"
#include "statements/statement_dispatch.h"
#include "statements/statement_table.h"

namespace zolc {

ScriptDeclarations::ScriptDeclarations(const Country& country)
    : environment_(country), context_(std::make_unique<CompileContext>(environment_)) {
  environment_.console.captureInto(&console_);
  context_->reset(1);
  for (const PredeclaredList& list : predeclaredUserVariables) {
    std::string names(list.names);
    if (declareVariables(*context_, static_cast<int>(list.type), names) != 0) break;
  }
  predeclared_ = newVariables();
}

// Defined here because deleting context_ needs the complete CompileContext, which the header only
// forward-declares.
ScriptDeclarations::~ScriptDeclarations() = default;

std::vector<DeclaredVariable> ScriptDeclarations::declare(std::string_view statement, int compilerLine) {
  std::string text(statement);
  bool quoteOpen = false;
  int parenBalance = 0;
  normaliseLine(text, context_->country(), quoteOpen, parenBalance);
  const StatementEntry* entry = findStatement(text);
  if (entry == nullptr || entry->routine != StatementRoutine::Declaration) return {};
  context_->moveToLine(compilerLine);
  // A fresh copy of the statement: text went through normaliseLine and served only to find the
  // table row.
  std::string line(statement);
  (void)compileLine(*context_, line);
  console_.clear();
  return newVariables();
}

std::vector<DeclaredVariable> ScriptDeclarations::newVariables() {
  std::vector<DeclaredVariable> made;
  context_->variables().forEach([&](const VariableRecord& record) {
    if (record.number <= lastNumber_ || !record.name) return;
    DeclaredVariable variable;
    variable.name = *record.name;
    variable.number = record.number;
    variable.type = record.hasValues() ? record.type() : TypeCode::Integer;
    variable.dimensionCount = record.dimensionCount;
    variable.bounds = {record.bound1, record.bound2, record.bound3};
    variable.elementCount = record.elementCount;
    made.push_back(std::move(variable));
  });
  // The table is walked newest first, so records 3, 2, 1 become 1, 2, 3.
  std::sort(made.begin(), made.end(),
            [](const DeclaredVariable& a, const DeclaredVariable& b) { return a.number < b.number; });
  // Nameless records count too: with 4 as the next number the mark becomes 3, and later calls skip
  // everything up to it.
  lastNumber_ = context_->nextVariableNumber() - 1;
  return made;
}

}  // namespace zolc
