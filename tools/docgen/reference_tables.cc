/*
 * Builds the Markdown tables of the language reference from the compiler's own tables and inserts
 * them into a template. referenceTables calls one builder per table and returns the texts by name.
 * fillTemplate then replaces each line of the form @@NAME@@ with the table of that name. The two
 * must agree exactly: a name without a table, or a table without a place in the template, throws.
 * The builders send table text through code and cell, so that a "|" in it does not end a column.
 */
#include "tools/docgen/reference_tables.h"

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "source/source_passes.h"
#include "statements/statement_table.h"
#include "tools/common/message_uses.h"
#include "tools/docgen/lint_pages.h"
#include "tools/common/statement_forms.h"
#include "values/value.h"

namespace zolc::docgen {

namespace {

// A Markdown table splits its row at a bare "|" even inside a code span, so "||" has to be written
// as "\|\|".
std::string cell(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// Appended: GCC 12 warns falsely (-Wrestrict) on "`" + text.
std::string code(std::string_view text) { return std::string("`").append(cell(text)).append("`"); }

std::string statementsTable() {
  std::ostringstream out;
  out << "| Keyword | Arguments | Variadic | Variables | Form | Opcode | Same as |\n"
         "|---|---|---|---|---|---|---|\n";
  for (const StatementEntry& entry : statementTable) {
    // structureTable makes the opposite test, so each entry of statementTable appears in exactly
    // one of the two tables.
    if (!tools::takesArgumentList(entry)) continue;
    out << "| " << code(tools::keywordOf(entry)) << " | "
        << (entry.variadic ? "at least " : "") << int(entry.argumentCount) << " | "
        << (entry.variadic ? "yes" : "no") << " | " << tools::variableColumn(entry) << " | "
        << code(tools::argumentForm(entry)) << " | " << entry.opcode << " | " << tools::sameAs(entry) << " |\n";
  }
  return out.str();
}

std::string structureTable() {
  std::ostringstream out;
  out << "| Keyword | Form | Compiles to |\n|---|---|---|\n";
  for (const StatementEntry& entry : statementTable) {
    if (tools::takesArgumentList(entry)) continue;
    const tools::StructureForm form = tools::structureForm(entry);
    std::string written;
    // Two forms are given as "a / b"; each goes into its own code span.
    std::string_view rest = form.form;
    for (;;) {
      // For "A / B" the first turn writes A and moves past the three characters of the separator;
      // the second finds no separator, writes the whole rest and leaves the loop.
      const std::size_t slash = rest.find(" / ");
      written += code(rest.substr(0, slash));
      if (slash == std::string_view::npos) break;
      written += " or ";
      rest = rest.substr(slash + 3);
    }
    out << "| " << code(tools::keywordOf(entry)) << " | " << written << " | " << form.compilesTo << " |\n";
  }
  return out.str();
}

// Throws for an opcode without a case, so an operator added to the expression table stops the
// generator until its reading is written here.
std::string_view operatorReading(int opcode) {
  switch (opcode) {
    case -2: return "plus sign";
    case -3: return "negation";
    case -4: return "power";
    case -5: return "multiplication";
    case -6: return "division";
    case -7: return "remainder";
    case -8: return "addition";
    case -9: return "subtraction";
    case -10: return "equal";
    case -11: return "not equal";
    case -12: return "less than";
    case -13: return "less than or equal";
    case -14: return "greater than";
    case -15: return "greater than or equal";
    case -16: return "logical not";
    case -17: return "logical and";
    case -18: return "logical or";
    default: break;
  }
  throw std::runtime_error("no reading documented for the operator opcode " + std::to_string(opcode));
}

std::string operatorsTable() {
  struct Group {
    int firstRow;
    const ExpressionRow* row;
    std::vector<std::string_view> spellings;
  };
  std::vector<Group> groups;
  // The terminator row is excluded, and the parentheses are skipped because they sit among the
  // operators without being any.
  for (int i = FirstOperatorRow; i < OperatorTerminatorRow; ++i) {
    const ExpressionRow& row = expressionTable[static_cast<std::size_t>(i)];
    if (i == OpenParenthesisRow || i == CloseParenthesisRow) continue;
    // Rows with the same opcode are spellings of one operator and share a table line. infix is
    // compared too, so that a prefix and an infix operator are not merged.
    auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return g.row->opcode == row.opcode && g.row->infix == row.infix;
    });
    if (same == groups.end()) {
      groups.push_back({i, &row, {row.name}});
    } else {
      same->spellings.push_back(row.name);
    }
  }
  // Tightest binding first. Opcodes are negative, so the larger one is nearer to zero: at equal
  // precedence -10 comes before -11.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.row->precedence != b.row->precedence) return a.row->precedence > b.row->precedence;
    return a.row->opcode > b.row->opcode;
  });
  std::ostringstream out;
  out << "| Precedence | Operator | Operands | Grouping | Opcode | Usual reading |\n"
         "|---|---|---|---|---|---|\n";
  for (const Group& group : groups) {
    // Show the one-character spelling first: it is the one scripts usually write.
    std::vector<std::string_view> spellings = group.spellings;
    // The sort is stable, so spellings of equal length stay in the order of the expression table.
    std::stable_sort(spellings.begin(), spellings.end(),
                     [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
    std::string written;
    for (std::string_view spelling : spellings) {
      if (!written.empty()) written += " ";
      written += code(spelling);
    }
    const bool unary = !group.row->infix;
    out << "| " << int(group.row->precedence) << " | " << written << " | " << (unary ? "one" : "two")
        << " | " << (unary ? "prefix" : "left to right") << " | " << group.row->opcode << " | "
        << operatorReading(group.row->opcode) << " |\n";
  }
  return out.str();
}

std::string functionsTable() {
  std::ostringstream out;
  out << "| Function | Arguments | Opcode | Same as |\n|---|---|---|---|\n";
  for (int i = 0; i < FunctionCount; ++i) {
    const ExpressionRow& row = expressionTable[static_cast<std::size_t>(i)];
    std::string same;
    // Compares each function with all the others; those with the same opcode are other names for
    // it. The names in the table end in "(", so adding ")" completes them.
    for (int j = 0; j < FunctionCount; ++j) {
      const ExpressionRow& other = expressionTable[static_cast<std::size_t>(j)];
      if (j != i && other.opcode == row.opcode) same += code(std::string(other.name) + ")");
    }
    out << "| " << code(std::string(row.name) + ")") << " | " << row.argumentCount << " | "
        << row.opcode << " | " << same << " |\n";
  }
  return out.str();
}

std::string constantsTable() {
  std::ostringstream out;
  out << "| Constant | Value | Hexadecimal |\n|---|---|---|\n";
  for (const PredefinedConstant& constant : predefinedConstants) {
    // A separate stream, so that the hexadecimal setting does not stick to the table's stream and
    // change the Value column.
    std::ostringstream hex;
    hex << std::uppercase << std::hex << constant.value;
    // A hexadecimal literal must begin with a digit.
    std::string written = hex.str()[0] > '9' ? "0" : "";
    written += hex.str();
    written += 'H';
    out << "| " << code(constant.name) << " | " << constant.value << " | " << code(written) << " |\n";
  }
  return out.str();
}

// One row per predeclared user variable, numbered as pass 1 declares them.
std::string predeclaredTable() {
  std::ostringstream out;
  out << "| Number | Variable | Type | Elements |\n|---|---|---|---|\n";
  // Declared outside both loops, so the numbering runs on from one list to the next.
  int number = 0;
  for (const PredeclaredList& list : predeclaredUserVariables) {
    std::string_view names = list.names;
    while (!names.empty()) {
      const std::size_t comma = names.find(',');
      const std::string_view name = names.substr(0, comma);
      // The last name has no comma and must empty the view explicitly: npos + 1 wraps to 0, so
      // substr would return the same text and the loop would not end.
      names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
      std::string elements = "1";
      const std::size_t open = name.find('(');
      if (open != std::string_view::npos) {
        // stoi stops at the closing parenthesis and throws if no number follows the opening one.
        // The bound is the highest index and counting starts at 0, so a name with (5) has 6
        // elements, shown as "6 (0 to 5)".
        const int bound = std::stoi(std::string(name.substr(open + 1)));
        elements = std::to_string(bound + 1) + " (0 to " + std::to_string(bound) + ")";
      }
      out << "| " << ++number << " | " << code(name) << " | " << code(typeName(list.type))
          << " | " << elements << " |\n";
    }
  }
  return out.str();
}

using tools::MessageKind;
using tools::messageUses;
using tools::MessageUse;

std::string_view kindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return "error";
    case MessageKind::Warning: return "warning";
    case MessageKind::Header: return "line header";
    case MessageKind::NotIssued: return "not issued";
  }
  return {};
}

std::string messagesTable() {
  std::ostringstream out;
  out << "| Code | zolc-gnu | Message | Kind | When it appears |\n|---|---|---|---|---|\n";
  for (int number = 0; number < MessageCount; ++number) {
    const auto index = static_cast<std::size_t>(number);
    // messageUses and messageTable are both indexed by message number, so their entries must stay
    // in step.
    const MessageUse& use = messageUses[index];
    // zolc-gnu says itself why a program was not written.
    const bool shown = (use.kind == MessageKind::Error || use.kind == MessageKind::Warning) &&
                       number != ErrorSavingZox;
    out << "| " << number << " | " << (shown ? code(std::string("Z").append(std::to_string(number))) : "")
        << " | " << code(messageTable[index]) << " | "
        << kindName(use.kind) << " | " << use.when << " |\n";
  }
  return out.str();
}

}  // namespace

std::map<std::string, std::string> referenceTables() {
  // The keys are the names written between the @@ marks in the template; renaming one means
  // changing the template with it.
  return {
      {"STATEMENTS", statementsTable()}, {"STRUCTURE", structureTable()},
      {"OPERATORS", operatorsTable()},   {"FUNCTIONS", functionsTable()},
      {"CONSTANTS", constantsTable()},   {"MESSAGES", messagesTable()},
      {"PREDECLARED", predeclaredTable()}, {"LINTS", lintsTable()},
  };
}

std::string fillTemplate(const std::string& templateText,
                         const std::map<std::string, std::string>& tables) {
  // Remembers which tables were placed, for the check after the loop. A table may be placed more
  // than once.
  std::set<std::string> used;
  std::istringstream in(templateText);
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    // The length test keeps the two marks from overlapping and the name from being empty: "@@" and
    // "@@@@" are ordinary text, while "@@X@@" has five characters and names X. The marks must fill
    // the line exactly; a blank or carriage return after them makes it ordinary text.
    if (line.size() > 4 && line.starts_with("@@") && line.ends_with("@@")) {
      const std::string name = line.substr(2, line.size() - 4);
      const auto table = tables.find(name);
      if (table == tables.end()) throw std::runtime_error("unknown table @@" + name + "@@");
      // No newline is added, since the table's rows bring their own. Ordinary lines get back the
      // one that getline removed, so the result ends in a newline even if the template does not.
      out += table->second;
      used.insert(name);
    } else {
      out += line;
      out += '\n';
    }
  }
  // Catches a new table that was not given a place in the template, which would otherwise be
  // missing from the reference unnoticed.
  for (const auto& [name, text] : tables) {
    if (!used.contains(name)) throw std::runtime_error("the template does not use the table @@" + name + "@@");
  }
  return out;
}

}  // namespace zolc::docgen
