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
#include "tools/common/statement_forms.h"
#include "values/value.h"

namespace zolc::docgen {

namespace {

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
  for (int i = FirstOperatorRow; i < OperatorTerminatorRow; ++i) {
    const ExpressionRow& row = expressionTable[static_cast<std::size_t>(i)];
    if (i == OpenParenthesisRow || i == CloseParenthesisRow) continue;
    auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return g.row->opcode == row.opcode && g.row->infix == row.infix;
    });
    if (same == groups.end()) {
      groups.push_back({i, &row, {row.name}});
    } else {
      same->spellings.push_back(row.name);
    }
  }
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
  int number = 0;
  for (const PredeclaredList& list : predeclaredUserVariables) {
    std::string_view names = list.names;
    while (!names.empty()) {
      const std::size_t comma = names.find(',');
      const std::string_view name = names.substr(0, comma);
      names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
      std::string elements = "1";
      const std::size_t open = name.find('(');
      if (open != std::string_view::npos) {
        const int bound = std::stoi(std::string(name.substr(open + 1)));
        elements = std::to_string(bound + 1) + " (0 to " + std::to_string(bound) + ")";
      }
      out << "| " << ++number << " | " << code(name) << " | " << code(typeName(list.type))
          << " | " << elements << " |\n";
    }
  }
  return out.str();
}

enum class MessageKind { Error, Warning, Header, NotIssued };

struct MessageUse {
  MessageKind kind;
  std::string_view when;
};

// When each message appears. Indexed by message code; the size ties it to the table.
const std::array<MessageUse, MessageCount> messageUses = {{
    {MessageKind::Error, "After a pass that reported an error, as the last message: the compile stops, "
                         "pass 2 does not run after a failed pass 1, and no program file is written. "
                         "Also when the source could not be read to its end, or pass 2 read other "
                         "bytes than pass 1 (the source was rewritten during the compile)."},
    {MessageKind::Error, "Memory ran out. The text names the work: `SCRIPT BUFFER` (the code), "
                         "`FILE READ BUFFER` (the source's lines), `VARIABLE DECLARATION` (a variable, the "
                         "hidden constant of a literal, array bounds; also for a 32768th variable or an "
                         "array of more than 32767 elements), `LABEL DEFINITION`, `CONVERTING EXPRESSION`, "
                         "`BLOCK CONTROL STATEMENT` (an IF, WHILE or FOR block and its end), `STATEMENT "
                         "ARGUMENTS` (a statement's argument list), `PROGRAM FILE` (the program file's bytes; "
                         "message 24 follows), `SOURCE NAME` (the source's name, before or after the "
                         "compile). When memory runs out the pass ends at once: message 0 follows (for "
                         "`SCRIPT BUFFER` and `SOURCE NAME` nothing does), no further line is compiled and "
                         "no program file is written."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Error, "A line holds an odd number of double quotes: a string is not closed. The line "
                         "is not compiled."},
    {MessageKind::Error, "A line holds more `(` than `)`, or a function call or a `(` in an "
                         "expression is never closed."},
    {MessageKind::Error, "A line holds more `)` than `(`, or an expression closes a parenthesis that "
                         "was never opened."},
    {MessageKind::Error, "A label line or a GOTO or GOSUB target that is not a valid name (`:1START`, "
                         "`:A-B`, `:TRUE`, a GOTO with nothing after it)."},
    {MessageKind::Error, "A label is defined a second time (names that agree in their first 32 "
                         "characters are the same name). The first definition stands."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Header, "The header line of every error that has a line number; the message follows "
                          "on the next line."},
    {MessageKind::Error, "An assignment target, a variable argument of a statement or a declared name "
                         "that is not a valid name (`INC TRUE`, `INPUT \"Name\", 1`, `LET` alone, "
                         "`INTEGER 1X`)."},
    {MessageKind::Error, "A name is declared a second time, with any type."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Error, "The compiled code does not fit into 32766 bytes. Given once, without a line "
                         "number; no further line is read."},
    {MessageKind::Error, "Too few arguments. The text is name:needed:given: a statement "
                         "(`BROADCAST:3:1`), a function (`LEFT:2:1`), array subscripts (`ARRAY:2:1`), "
                         "or empty bounds in a declaration (`ARRAY:1:0`)."},
    {MessageKind::Error, "A variable that is not declared, or not yet: declarations count from the "
                         "line where they stand. A misspelt keyword reads as an assignment and ends "
                         "here too (`PRNT X` looks for the variable `PRNTX`)."},
    {MessageKind::Error, "An expression is empty: an assignment without `=` or with nothing after it, "
                         "an argument left empty by a trailing comma."},
    {MessageKind::Error, "IF or WHILE is not followed by a parenthesised condition (`IF A THEN`)."},
    {MessageKind::Error, "The condition of IF or WHILE has no closing parenthesis, is empty, or holds "
                         "a comma outside inner parentheses (`IF () THEN`, `IF (A,B) THEN`)."},
    {MessageKind::Error, "In pass 2: a GOTO or GOSUB names a label that no line defines."},
    {MessageKind::Error, "Something in an expression is neither a variable, a literal, a constant nor "
                         "a function, or an operator stands where an operand belongs (`A+*B`, `12B`)."},
    {MessageKind::Error, "A label line with nothing after the `:`."},
    {MessageKind::Error, "A declaration without names, or with an empty name in its list "
                         "(`INTEGER`, `INTEGER A,`)."},
    {MessageKind::Error, "The program file could not be written (no permission, disk full, a read-only "
                         "program file), or the program would fail the checks of `zoxdump --check` (then "
                         "standard error names the offset and the problem). The text shows the source "
                         "name in upper case. An older program file is left as it was."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Warning, "Too many arguments: a statement with a fixed count (`BEEP:0:1`), a function "
                           "(`DATE:0:1`), array subscripts (`ARRAY:2:3`) or more than three bounds "
                           "(`ARRAY:3:4`). Surplus statement arguments, subscripts and bounds are "
                           "ignored; surplus function arguments are compiled. Given in pass 1 only."},
    {MessageKind::Error, "An array bound that is not a valid constant expression: an operator without "
                         "two operands (`-5`), division by zero, an unclosed `(`, a result of 65536 or "
                         "more, a number above 2147483647."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Error, "An expression ends with an operator (`A+`); also after another error that "
                         "left an operand missing at the end."},
    {MessageKind::Error, "An array bound holds a character other than the digits and `+ - * / % ( )`: "
                         "a blank, a letter, a constant name. Message 27 follows."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Error, "A declared name is exactly a predefined constant name (`INTEGER TRUE,X`)."},
    {MessageKind::Error, "At the end of a pass, once for every IF, WHILE or FOR block left open, at the "
                         "line that opened it, innermost first."},
    {MessageKind::Error, "A block end with no block open: ELSE, ELSEIF or ENDIF without an open IF, "
                         "ENDWHILE or NEXT without any open block."},
    {MessageKind::Error, "A block end that does not fit the innermost open block. The text names the "
                         "open block and the end statement: `IF-ENDWHILE`, `FOR-ENDIF`, `WHILE-NEXT`."},
    {MessageKind::Error, "Two operands with no operator between them (`(A)B`, `LEN(A)B`)."},
    {MessageKind::Header, "The header line of every warning that has a line number; the message follows "
                          "on the next line."},
}};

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
  return {
      {"STATEMENTS", statementsTable()}, {"STRUCTURE", structureTable()},
      {"OPERATORS", operatorsTable()},   {"FUNCTIONS", functionsTable()},
      {"CONSTANTS", constantsTable()},   {"MESSAGES", messagesTable()},
      {"PREDECLARED", predeclaredTable()},
  };
}

std::string fillTemplate(const std::string& templateText,
                         const std::map<std::string, std::string>& tables) {
  std::set<std::string> used;
  std::istringstream in(templateText);
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 4 && line.starts_with("@@") && line.ends_with("@@")) {
      const std::string name = line.substr(2, line.size() - 4);
      const auto table = tables.find(name);
      if (table == tables.end()) throw std::runtime_error("unknown table @@" + name + "@@");
      out += table->second;
      used.insert(name);
    } else {
      out += line;
      out += '\n';
    }
  }
  for (const auto& [name, text] : tables) {
    if (!used.contains(name)) throw std::runtime_error("the template does not use the table @@" + name + "@@");
  }
  return out;
}

}  // namespace zolc::docgen
