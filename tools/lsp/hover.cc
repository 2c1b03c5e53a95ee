#include "tools/lsp/hover.h"


#include "base/country.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_table.h"
#include "tools/common/statement_forms.h"

namespace zolc::lsp {

namespace {

std::string plural(int count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

std::string argumentKinds(const StatementEntry& entry) {
  const int count = entry.argumentCount;
  std::string counted = entry.variadic ? "at least " + plural(count, "argument") : plural(count, "argument");
  switch (entry.routine) {
    case StatementRoutine::VariableArguments:
      return counted + ", every one a variable it sets";
    case StatementRoutine::ResultVariableArguments:
      return counted + ", the second a variable it sets, the others expressions";
    default:
      return counted + (count > 0 || entry.variadic ? ", expressions" : "");
  }
}

std::string shapeOf(const Symbol& symbol) {
  std::string shape;
  for (int i = 0; i < symbol.dimensionCount; ++i) {
    shape += i == 0 ? "(" : ",";
    shape += std::to_string(symbol.bounds[i]);
  }
  if (!shape.empty()) shape += ")";
  return shape;
}

}  // namespace

std::string statementSummary(const StatementEntry& entry) {
  // Texts are appended piece by piece: "literal" + std::string trips GCC 12's
  // -Wrestrict in optimised builds.
  if (tools::takesArgumentList(entry)) {
    std::string summary = "`";
    summary += tools::argumentForm(entry);
    summary += "` — ";
    summary += argumentKinds(entry);
    summary += "; statement code ";
    summary += std::to_string(entry.opcode);
    return summary;
  }
  const tools::StructureForm form = tools::structureForm(entry);
  std::string written;
  std::string_view rest = form.form;
  for (;;) {
    const std::size_t slash = rest.find(" / ");
    written += '`';
    written += rest.substr(0, slash);
    written += '`';
    if (slash == std::string_view::npos) break;
    written += " or ";
    rest = rest.substr(slash + 3);
  }
  return written + " — compiles to " + form.compilesTo;
}

std::string functionSummary(const ExpressionRow& row) {
  std::string form(row.name);
  for (int i = 0; i < row.argumentCount; ++i) form += i == 0 ? "expr" : ", expr";
  form += ")";
  return "`" + form + "` — function of " + plural(row.argumentCount, "argument") + "; code " +
         std::to_string(row.opcode);
}

std::string variableSummary(const Symbol& symbol) {
  std::string text = "`";
  text += typeName(symbol.type);
  text += ' ';
  text += symbol.name;
  text += shapeOf(symbol);
  text += '`';
  if (symbol.dimensionCount > 0) text += " — array of " + plural(symbol.elementCount, "element");
  text += symbol.predeclared ? " — predeclared user variable " + std::to_string(symbol.number)
                             : " — declared on line " + std::to_string(symbol.definitionLine);
  return text;
}

std::optional<HoverText> hoverAt(const Document& document, std::uint32_t offset) {
  const ScriptModel& model = document.compiled().model;
  if (const std::uint32_t at = model.nameAt(offset); at != NoModelIndex) {
    const ModelName& name = model.names[at];
    HoverText hover{"", name.span};
    if (const Symbol* symbol = document.index().symbolAt(offset)) {
      if (symbol->kind == SymbolKind::Variable) {
        hover.markdown = variableSummary(*symbol);
      } else if (symbol->definitionLine > 0) {
        hover.markdown = "label `" + std::string(symbol->name) + "` — line " + std::to_string(symbol->definitionLine);
      } else {
        hover.markdown = "label `" + std::string(symbol->name) + "` — defined on no line";
      }
      return hover;
    }
    if (name.role == NameRole::Function && name.target < expressionTable.size()) {
      hover.markdown = functionSummary(expressionTable[name.target]);
      return hover;
    }
    if (name.role == NameRole::Constant && name.target < predefinedConstants.size()) {
      const PredefinedConstant& entry = predefinedConstants[name.target];
      hover.markdown = "constant `" + std::string(entry.name) + "` = " + std::to_string(entry.value);
      return hover;
    }
  }
  const auto [first, last] = model.statementsOfLine(model.lineAt(offset));
  for (std::uint32_t index = first; index < last; ++index) {
    const ModelStatement& statement = model.statements[index];
    const bool onKeyword = !statement.keyword.empty() && statement.keyword.begin <= offset && offset <= statement.keyword.end;
    if (!onKeyword || statement.row < 0 || static_cast<std::size_t>(statement.row) >= statementTable.size()) continue;
    const StatementEntry& entry = statementTable[static_cast<std::size_t>(statement.row)];
    return HoverText{"**" + tools::keywordOf(entry) + "** " + statementSummary(entry), statement.keyword};
  }
  return std::nullopt;
}

}  // namespace zolc::lsp
