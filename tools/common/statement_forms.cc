/*
 * Turns entries of the compiler's statement table into the wording of the language reference. The
 * entry's routine decides the path: for the argument routines the form is put together from the
 * argument count and the variadic flag, while the other statements get a written description from
 * structureForm. A caller can ask takesArgumentList first to choose between argumentForm and
 * structureForm. No function changes the table, and results are returned as strings of their own.
 */
#include "tools/common/statement_forms.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "context/statement_opcodes.h"

namespace zolc::tools {

std::string keywordOf(const StatementEntry& entry) { return std::string(keywordWithoutBlank(entry)); }

bool takesArgumentList(const StatementEntry& entry) {
  return entry.routine == StatementRoutine::ExpressionArguments ||
         entry.routine == StatementRoutine::ResultVariableArguments ||
         entry.routine == StatementRoutine::VariableArguments;
}

// ResultVariableArguments has its variable in the second place, which is index 1 here and `2nd` in
// variableColumn; the two must agree. The index is not checked against the argument count, which
// lets argumentForm ask about the first optional argument.
bool isVariableArgument(const StatementEntry& entry, int i) {
  switch (entry.routine) {
    case StatementRoutine::VariableArguments: return true;
    case StatementRoutine::ResultVariableArguments: return i == 1;
    default: return false;
  }
}

std::string argumentForm(const StatementEntry& entry) {
  std::string form = keywordOf(entry);
  const int count = entry.argumentCount;
  // Only the required arguments are written here: a count of 2 under ExpressionArguments gives `
  // expr, expr` after the keyword, and a count of 0 leaves the keyword alone.
  for (int i = 0; i < count; ++i) {
    form += i == 0 ? " " : ", ";
    form += isVariableArgument(entry, i) ? "var" : "expr";
  }
  if (entry.variadic) {
    // The optional arguments start at index count, so that position decides the word used for all
    // of them.
    const std::string more = isVariableArgument(entry, count) ? "var" : "expr";
    // With no required argument the first optional one has no comma before it: a count of 0 gives
    // ` [expr [, expr ...]]`, a count of 1 adds ` [, expr ...]` after the argument already
    // written.
    form += count == 0 ? " [" + more + " [, " + more + " ...]]" : " [, " + more + " ...]";
  }
  return form;
}

std::string variableColumn(const StatementEntry& entry) {
  switch (entry.routine) {
    case StatementRoutine::VariableArguments: return "all";
    case StatementRoutine::ResultVariableArguments: return "2nd";
    default: return "—";
  }
}

// The entry itself is left out by address, so it has to be a reference into statementTable; a copy
// would be listed as its own synonym. The result is empty when no other keyword shares both opcode
// and routine, and otherwise follows the table's order.
std::string sameAs(const StatementEntry& entry) {
  std::string result;
  for (const StatementEntry& other : statementTable) {
    if (&other == &entry || other.opcode != entry.opcode || other.routine != entry.routine) continue;
    if (!result.empty()) result += ", ";
    result += keywordOf(other);
  }
  return result;
}

// The statements whose text is not an argument list: how each is written and
// what it becomes. Generic for declarations, jumps and LET; per keyword for the
// block statements.
StructureForm structureForm(const StatementEntry& entry) {
  // The keyword without its trailing blank serves as the lookup key below and as the start of the
  // declaration and jump forms.
  const std::string keyword = keywordOf(entry);
  switch (entry.routine) {
    case StatementRoutine::Declaration:
      return {keyword + " name [, name ...]", "nothing; pass 1 creates the variables. A name may carry up to three "
                       "bounds: `name(b1[,b2[,b3]])`"};
    case StatementRoutine::JumpToLabel:
      // Both kinds of jump share one routine, so the opcode tells GOSUB from the rest.
      return {keyword + " label", entry.opcode == GosubOpcode ? "`41`, target (RETURN comes back after it)"
                                          : "`7`, target"};
    case StatementRoutine::Assignment:
      return {"LET var = expr", "`8`, the variable reference, the expression; also written without LET"};
    case StatementRoutine::CountedLoop:
      return {"FOR var = expr TO expr [STEP expr]",
              "`LET var = start`, then a block WHILE that tests the limit in the direction of the "
              "step (see Block forms)"};
    // The other routines are told apart by keyword in the table below, not by routine.
    default:
      break;
  }
  struct BlockForm {
    std::string_view form;
    std::string_view compilesTo;
  };
  // Keys are compared with the whole keyword, inner blank included, so `END IF` and `ENDIF` each
  // need an entry. The array's size is written out and has to grow with a new one. The views refer
  // to literals, so the static table can keep them.
  static const std::array<std::pair<std::string_view, BlockForm>, 13> blockForms = {{
      {"IF", {"IF (condition) statement / IF (condition) THEN [statement]",
              "`11`, condition, target; the single-line form then the statement, the block form "
              "with `-16` before the condition's end word and `7`, target"}},
      {"WHILE", {"WHILE (condition) statement / WHILE (condition) DO [statement]",
                 "as IF, with a `7` back to the test after the statement or at ENDWHILE"}},
      {"ELSE IF", {"ELSE IF (condition) [THEN [statement]]",
                   "`7` to the end of the IF, then a block IF"}},
      {"ELSEIF", {"ELSEIF (condition) [THEN [statement]]",
                  "`7` to the end of the IF, then a block IF"}},
      {"ELSE", {"ELSE [statement]", "`7` to the end of the IF"}},
      {"END IF", {"END IF", "nothing; ends the IF"}},
      {"ENDIF", {"ENDIF", "nothing; ends the IF"}},
      {"END WHILE", {"END WHILE", "`7` back to the WHILE's test"}},
      {"ENDWHILE", {"ENDWHILE", "`7` back to the WHILE's test"}},
      {"NEXT", {"NEXT [var]", "`LET var = var + step`, then `7` back to the FOR's test"}},
      {"END FOR", {"END FOR", "as NEXT"}},
      {"ENDFOR", {"ENDFOR", "as NEXT"}},
      {"FOR", {"", ""}},
  }};
  for (const auto& [name, form] : blockForms) {
    // An entry with an empty form counts as not found. FOR is such an entry: it gets its text from
    // the CountedLoop case above, and if it came here it would end in the exception.
    if (name == keyword && !form.form.empty()) return {std::string(form.form), std::string(form.compilesTo)};
  }
  // A block keyword added to the statement table without a form here shows up as this exception,
  // which names it, rather than as an empty description. A statement with an argument list also
  // ends here, as no case above handles its routine.
  throw std::runtime_error("no form documented for the statement " + keyword);
}

}  // namespace zolc::tools
