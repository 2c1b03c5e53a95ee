#include "tools/lsp/completion.h"

#include <algorithm>
#include <vector>

#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_dispatch.h"
#include "statements/statement_table.h"
#include "tools/common/statement_forms.h"
#include "tools/lsp/hover.h"
#include "tools/lsp/plain_text.h"

namespace zolc::lsp {

namespace {

// Protocol CompletionItemKind values.
constexpr int FunctionItem = 3;
constexpr int VariableItem = 6;
constexpr int KeywordItem = 14;
constexpr int ReferenceItem = 18;
constexpr int ConstantItem = 21;

// Whether a quote is open at the end of text, as the compiler's normaliser counts them.
bool quoteOpenAtEnd(std::string_view text, const Country& country) {
  std::string normalised(text);
  bool quoteOpen = false;
  int parenBalance = 0;
  normaliseLine(normalised, country, quoteOpen, parenBalance);
  return quoteOpen;
}

const StatementEntry* entryOf(const ModelStatement& statement) {
  if (statement.form != StatementForm::Keyword || statement.row < 0 ||
      static_cast<std::size_t>(statement.row) >= statementTable.size()) {
    return nullptr;
  }
  return &statementTable[static_cast<std::size_t>(statement.row)];
}

// Whether a statement leaves a further one to be written after its own text:
// IF, WHILE and ELSEIF after their condition, ELSE after its keyword.
bool carriesStatement(const StatementEntry& entry) {
  return entry.routine == StatementRoutine::Conditional ||
         (entry.routine == StatementRoutine::BlockEnd && (entry.opcode != 0 || entry.keyword == "ELSE "));
}

// Protocol InsertTextFormat value.
constexpr int SnippetFormat = 2;

// The detail as plain text (clients show it unformatted); the Markdown as the documentation.
nlohmann::json item(std::string label, int kind, std::string detail) {
  std::string plain = plainText(detail);
  nlohmann::json entry = {{"label", std::move(label)}, {"kind", kind}, {"detail", plain}};
  if (plain != detail) entry["documentation"] = {{"kind", "markdown"}, {"value", std::move(detail)}};
  return entry;
}

// LEN(${1:expr}), INSTR(${1:expr}, ${2:expr}), U_NAME().
std::string functionSnippet(const ExpressionRow& function) {
  std::string snippet(function.name);
  for (int i = 1; i <= function.argumentCount; ++i) {
    if (i > 1) snippet += ", ";
    snippet += "${" + std::to_string(i) + ":expr}";
  }
  return snippet + ")";
}

}  // namespace

CompletionContext completionContextAt(const ScriptModel& model, std::string_view source, std::uint32_t offset,
                                      const Country& country) {
  if (model.lines.empty()) return CompletionContext::StatementStart;
  const std::uint32_t lineIndex = model.lineAt(offset);
  const ModelLine& line = model.lines[lineIndex];
  if (!line.comment.empty() && offset > line.comment.begin) return CompletionContext::Nothing;
  offset = std::min(offset, line.text.end);
  if (offset > source.size() || quoteOpenAtEnd(source.substr(line.text.begin, offset - line.text.begin), country)) {
    return CompletionContext::Nothing;
  }
  // The word being written begins at the name or keyword under the cursor.
  std::uint32_t start = offset;
  if (const std::uint32_t name = model.nameAt(offset); name != NoModelIndex) start = model.names[name].span.begin;
  const auto [first, last] = model.statementsOfLine(lineIndex);
  // The innermost statement that begins before the word; a word that begins
  // a statement or stands in its keyword is a statement's start.
  const ModelStatement* statement = nullptr;
  for (std::uint32_t index = first; index < last; ++index) {
    const ModelStatement& candidate = model.statements[index];
    if (candidate.span.begin > start) continue;
    if (candidate.span.begin == start) return CompletionContext::StatementStart;
    if (!candidate.keyword.empty() && start <= candidate.keyword.end) return CompletionContext::StatementStart;
    statement = &candidate;
  }
  if (statement == nullptr) {
    // A line the compiler refused (a bracket left open) holds no statement:
    // past its first word the cursor stands in what follows the keyword.
    const std::string_view before = source.substr(line.text.begin, start - line.text.begin);
    const bool onlyBlanks = before.find_first_not_of(" \t") == std::string_view::npos;
    return onlyBlanks || first < last ? CompletionContext::StatementStart : CompletionContext::Expression;
  }
  if (statement->form == StatementForm::Label) return CompletionContext::Nothing;
  const StatementEntry* entry = entryOf(*statement);
  if (entry == nullptr) return CompletionContext::Expression;
  switch (entry->routine) {
    case StatementRoutine::Declaration:
      return CompletionContext::Nothing;  // a new name is wanted
    case StatementRoutine::JumpToLabel:
      return CompletionContext::LabelName;
    default:
      break;
  }
  if (!carriesStatement(*entry)) return CompletionContext::Expression;
  // After the condition (and THEN or DO), or after ELSE: the statement it carries.
  std::uint32_t end = statement->keyword.end;
  bool hasCondition = false;
  for (std::uint32_t piece = 0; piece < statement->pieceCount; ++piece) {
    const ModelPiece& argument = model.pieces[statement->firstPiece + piece];
    if (argument.kind == PieceKind::Condition) {
      end = argument.span.end;
      hasCondition = true;
    }
  }
  const bool isElse = entry->keyword == "ELSE ";
  if (!hasCondition && !isElse) return CompletionContext::Expression;
  return start > end ? CompletionContext::StatementStart : CompletionContext::Expression;
}

nlohmann::json completionsAt(const Document& document, std::uint32_t offset, bool snippets) {
  nlohmann::json items = nlohmann::json::array();
  const CompletionContext context =
      completionContextAt(document.compiled().model, document.compiledBytes(), offset, document.country());
  if (context == CompletionContext::Nothing) return items;
  const ScriptIndex& index = document.index();
  if (context == CompletionContext::LabelName) {
    for (const Symbol& symbol : index.symbols()) {
      if (symbol.kind == SymbolKind::Label && symbol.definitionLine > 0) {
        items.push_back(
            item(std::string(symbol.name), ReferenceItem, "label, line " + std::to_string(symbol.definitionLine)));
      }
    }
    return items;
  }
  if (context == CompletionContext::StatementStart) {
    for (const StatementEntry& entry : statementTable) {
      items.push_back(item(tools::keywordOf(entry), KeywordItem, statementSummary(entry)));
    }
  } else {
    for (int row = 0; row < FunctionCount; ++row) {
      const ExpressionRow& function = expressionTable[static_cast<std::size_t>(row)];
      nlohmann::json entry = item(std::string(function.name.substr(0, function.name.size() - 1)),
                                  FunctionItem, functionSummary(function));
      if (snippets) {
        entry["insertText"] = functionSnippet(function);
        entry["insertTextFormat"] = SnippetFormat;
      } else {
        entry["insertText"] = std::string(function.name);
      }
      items.push_back(std::move(entry));
    }
    for (const PredefinedConstant& constant : predefinedConstants) {
      items.push_back(
          item(std::string(constant.name), ConstantItem, "constant = " + std::to_string(constant.value)));
    }
  }
  // Variables: assignment targets at a statement's start, operands elsewhere.
  for (const Symbol& symbol : index.symbols()) {
    if (symbol.kind == SymbolKind::Variable)
      items.push_back(item(std::string(symbol.name), VariableItem, variableSummary(symbol)));
  }
  return items;
}

}  // namespace zolc::lsp
