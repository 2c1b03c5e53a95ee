#include "tools/lsp/signature_help.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expressions/expression_table.h"
#include "statements/statement_table.h"
#include "tools/common/statement_forms.h"
#include "tools/lsp/hover.h"

namespace zolc::lsp {

namespace {

using nlohmann::json;

struct Parameter {
  std::size_t begin;
  std::size_t end;
  std::string documentation;
};

std::string documentationOf(std::string_view word) {
  if (word == "var") return "a variable the statement sets";
  if (word == "expr") return "an expression";
  if (word == "condition") return "an expression in parentheses, true when not 0";
  if (word == "statement") return "a statement, run when the condition holds";
  if (word == "label") return "a label the script defines";
  if (word == "name") return "a variable name, with up to three bounds";
  return {};
}

// The placeholders of a form the reference writes ("var", "expr", "condition"):
// its lower-case words, in order.
std::vector<Parameter> placeholdersOf(std::string_view form) {
  std::vector<Parameter> parameters;
  for (std::size_t at = 0; at < form.size();) {
    if (!std::islower(static_cast<unsigned char>(form[at]))) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    while (at < form.size() && std::islower(static_cast<unsigned char>(form[at]))) ++at;
    parameters.push_back({begin, at, documentationOf(form.substr(begin, at - begin))});
  }
  return parameters;
}

json signature(const std::string& label, const std::vector<Parameter>& parameters, const std::string& markdown,
               std::size_t active) {
  json list = json::array();
  for (const Parameter& parameter : parameters) {
    list.push_back({{"label", {parameter.begin, parameter.end}}, {"documentation", parameter.documentation}});
  }
  json entry = {{"label", label},
                {"documentation", {{"kind", "markdown"}, {"value", markdown}}},
                {"parameters", std::move(list)}};
  if (!parameters.empty()) entry["activeParameter"] = std::min(active, parameters.size() - 1);
  return entry;
}

json help(json signatures, std::size_t activeSignature) {
  const json active = signatures[activeSignature].value("activeParameter", json(0));
  return {{"signatures", std::move(signatures)}, {"activeSignature", activeSignature}, {"activeParameter", active}};
}

// Where the text a statement may still be given ends: the comment, else the line's end.
std::uint32_t writableEnd(const ScriptModel& model, std::uint32_t line) {
  const ModelLine& text = model.lines[line];
  return text.comment.empty() ? text.text.end : text.comment.begin;
}

// The innermost statement the offset stands in or just after, while the line goes on.
std::uint32_t statementBefore(const ScriptModel& model, std::uint32_t offset) {
  const std::uint32_t line = model.lineAt(offset);
  if (line == NoModelIndex || offset > writableEnd(model, line)) return NoModelIndex;
  const auto [first, last] = model.statementsOfLine(line);
  std::uint32_t found = NoModelIndex;
  for (std::uint32_t index = first; index < last; ++index) {
    if (model.statements[index].span.begin <= offset) found = index;
  }
  return found;
}

// The commas at the outer level of the bytes [from, to): quoted text passed
// over, parentheses counted; nullopt when a parenthesis closes there that
// opened before from.
std::optional<std::size_t> outerCommas(std::string_view bytes, std::size_t from, std::size_t to) {
  std::size_t depth = 0;
  std::size_t commas = 0;
  bool quoted = false;
  for (std::size_t at = from; at < to && at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return std::nullopt;
      --depth;
    } else if (c == ',' && depth == 0) {
      ++commas;
    }
  }
  return commas;
}

// The argument of the call named at name that the offset stands in, when its
// list is still open there. The model records where a call's name stands,
// not its commas, so the call's own bytes are read from its parenthesis on.
std::optional<std::size_t> openCallArgument(std::string_view bytes, const ModelName& name, std::uint32_t offset) {
  std::size_t at = name.span.end;
  if (name.span.end == 0 || bytes[name.span.end - 1] != '(') {
    while (at < offset && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
    if (at >= offset || bytes[at] != '(') return std::nullopt;
    ++at;
  }
  return outerCommas(bytes, at, offset);
}

// Which argument of the statement the offset is in: the piece that holds it,
// else the one after the comma the offset follows. The model records every
// argument written; a comma after the last one begins another.
std::size_t activeArgument(const Document& document, const ScriptModel& model, const ModelStatement& statement,
                           std::uint32_t offset, bool commaList) {
  // A statement given too few arguments keeps none in the model: its
  // arguments are counted from the keyword on, as they are being written.
  if (commaList && statement.pieceCount == 0) {
    return outerCommas(document.compiledBytes(), statement.keyword.end, offset).value_or(0);
  }
  std::size_t active = 0;
  for (std::uint32_t i = statement.firstPiece; i < statement.firstPiece + statement.pieceCount; ++i) {
    const ModelPiece& piece = model.pieces[i];
    if (offset < piece.span.begin) return commaList ? piece.index : active;
    if (offset <= piece.span.end) return piece.index;
    active = piece.index;
    if (!commaList) ++active;
    const std::uint32_t next = i + 1 < statement.firstPiece + statement.pieceCount ? model.pieces[i + 1].span.begin
                                                                                    : offset;
    if (commaList && spanText(document, {piece.span.end, std::min(next, offset)}).find(',') != std::string_view::npos) {
      ++active;
    }
  }
  return active;
}

json statementSignature(const Document& document, const ScriptModel& model, const ModelStatement& statement,
                        std::uint32_t offset) {
  if (statement.row < 0 || static_cast<std::size_t>(statement.row) >= statementTable.size()) return nullptr;
  const StatementEntry& entry = statementTable[static_cast<std::size_t>(statement.row)];
  const bool argumentList = tools::takesArgumentList(entry);
  const std::size_t active = activeArgument(document, model, statement, offset, argumentList);
  const std::string markdown = statementSummary(entry);
  if (argumentList) {
    const std::string form = tools::argumentForm(entry);
    return help(json::array({signature(form, placeholdersOf(form), markdown, active)}), 0);
  }
  // Forms given as "a / b" are two signatures: the single-line form and the block form.
  json signatures = json::array();
  const std::string forms = tools::structureForm(entry).form;
  for (std::string_view rest = forms;;) {
    const std::size_t slash = rest.find(" / ");
    const std::string form(rest.substr(0, slash));
    signatures.push_back(signature(form, placeholdersOf(form), markdown, active));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 3);
  }
  const bool blockForm = statement.blockRole == BlockRole::Opens && statement.block < model.blocks.size() &&
                         (model.blocks[statement.block].kind == BlockKind::If ||
                          model.blocks[statement.block].kind == BlockKind::While);
  const std::size_t activeSignature = blockForm && signatures.size() > 1 ? 1 : 0;
  return help(std::move(signatures), activeSignature);
}

json functionSignature(int row, std::size_t active) {
  const ExpressionRow& function = expressionTable[static_cast<std::size_t>(row)];
  std::string label(function.name);
  std::vector<Parameter> parameters;
  for (int i = 0; i < function.argumentCount; ++i) {
    if (i > 0) label += ", ";
    parameters.push_back({label.size(), label.size() + 4, "an expression"});
    label += "expr";
  }
  label += ")";
  return help(json::array({signature(label, parameters, functionSummary(function), active)}), 0);
}

}  // namespace

json signatureHelpAt(const Document& document, const DocumentCompile& compiled, std::uint32_t offset) {
  const ScriptModel& model = compiled.model;
  const std::uint32_t index = statementBefore(model, offset);
  if (index == NoModelIndex) return nullptr;
  const ModelStatement& statement = model.statements[index];
  const std::string_view bytes = document.compiledBytes();
  const auto first = std::partition_point(model.names.begin(), model.names.end(),
                                          [&](const ModelName& name) { return name.span.begin < statement.span.begin; });
  const auto last = std::partition_point(first, model.names.end(),
                                         [&](const ModelName& name) { return name.span.end <= offset; });
  for (auto name = last; name != first;) {
    --name;
    if (name->role != NameRole::Function || name->target >= static_cast<std::uint32_t>(FunctionCount)) continue;
    if (const auto argument = openCallArgument(bytes, *name, std::min<std::uint32_t>(offset, bytes.size()))) {
      return functionSignature(static_cast<int>(name->target), *argument);
    }
  }
  // An assignment without LET has no keyword to explain, and a blank typed
  // in its expression would show its form again and again.
  if (statement.form == StatementForm::ImplicitAssignment) return nullptr;
  return statementSignature(document, model, statement, offset);
}

}  // namespace zolc::lsp
