// How each statement is written and what it compiles to, in the words of the
// language reference. The reference generator and the language server's hover
// both read them.
#pragma once

#include <string>

#include "statements/statement_table.h"

namespace zolc::tools {

// The keyword without its trailing blank.
std::string keywordOf(const StatementEntry& entry);
// Whether the text after the keyword is a comma list of arguments (the three
// argument routines) rather than a form of its own.
bool takesArgumentList(const StatementEntry& entry);
// Whether argument i (0-based) of a statement is a variable the statement sets.
bool isVariableArgument(const StatementEntry& entry, int i);
// The argument form: "DISPFILE expr, expr", "PRINT expr [, expr ...]".
std::string argumentForm(const StatementEntry& entry);
// "all", "2nd" or "—": which arguments are variables.
std::string variableColumn(const StatementEntry& entry);
// Other keywords of the same kind that compile to the same opcode.
std::string sameAs(const StatementEntry& entry);

// A statement that takes no argument list: how it is written (two forms are
// given as "a / b") and what it compiles to, in Markdown.
struct StructureForm {
  std::string form;
  std::string compilesTo;
};
// Throws std::runtime_error for a keyword without a documented form.
StructureForm structureForm(const StatementEntry& entry);

}  // namespace zolc::tools
