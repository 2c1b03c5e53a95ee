#include "tools/lsp/completion.h"

#include <cctype>
#include <vector>

#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_table.h"
#include "statements/conditional.h"
#include "expressions/text_routines.h"
#include "tools/common/statement_forms.h"
#include "tools/lsp/hover.h"

namespace zolc::lsp {

namespace {

// Protocol CompletionItemKind values.
constexpr int FunctionItem = 3;
constexpr int VariableItem = 6;
constexpr int KeywordItem = 14;
constexpr int ReferenceItem = 18;
constexpr int ConstantItem = 21;

std::string upperWords(std::string_view text) {
  // Words upper-cased and separated by one blank, as the keywords are written.
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool isJumpKeyword(std::string_view keyword) {
  for (const StatementEntry& entry : statementTable) {
    if (entry.routine == StatementRoutine::JumpToLabel && entry.keyword == keyword) return true;
  }
  return false;
}

// Whether text (upper case, single blanks, ending in a blank) leaves a
// statement to be written: nothing yet, a finished IF/WHILE condition, THEN,
// DO or ELSE.
bool awaitsStatement(std::string_view text) {
  if (text.empty()) return true;
  const StatementEntry* entry = findStatement(text);
  if (entry == nullptr) return false;
  std::string_view rest = text.substr(entry->keyword.size());
  if (entry->routine == StatementRoutine::BlockEnd && entry->keyword == "ELSE ") return awaitsStatement(rest);
  if (entry->routine != StatementRoutine::Conditional &&
      !(entry->routine == StatementRoutine::BlockEnd && entry->opcode != 0)) {
    return false;
  }
  if (!rest.starts_with('(')) return false;
  std::size_t closing = 0;
  if (countBracketedItems(rest.substr(1), &closing) < 0) return false;
  rest = rest.substr(1 + closing + 1);
  if (rest.starts_with(' ')) rest.remove_prefix(1);
  if (rest.starts_with(ThenWord))
    rest.remove_prefix(ThenWord.size());
  else if (rest.starts_with(DoWord))
    rest.remove_prefix(DoWord.size());
  return awaitsStatement(rest);
}

// Protocol InsertTextFormat value.
constexpr int SnippetFormat = 2;

// The detail as plain text (clients show it unformatted); the Markdown as the documentation.
nlohmann::json item(std::string label, int kind, std::string detail) {
  std::string plain;
  for (const char c : detail) {
    if (c != '`' && c != '*') plain += c;
  }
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

CompletionContext completionContextAt(std::string_view raw, std::size_t offset) {
  offset = std::min(offset, raw.size());
  const std::string_view before = raw.substr(0, offset);
  bool inQuotes = false;
  for (const char c : before) {
    if (c == '"') inQuotes = !inQuotes;
    if (!inQuotes && (c == '\'' || c == ';')) return CompletionContext::Nothing;
  }
  if (inQuotes) return CompletionContext::Nothing;
  // The word being written, and what stands before it.
  std::size_t start = offset;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(raw[start - 1])) || raw[start - 1] == '_'))
    --start;
  const std::string text = upperWords(raw.substr(0, start));
  if (text.starts_with(':')) return CompletionContext::Nothing;
  const std::string asKeywords = text.empty() || text.back() == ' ' ? text : text + " ";
  if (const StatementEntry* entry = findStatement(asKeywords);
      entry != nullptr && entry->routine == StatementRoutine::Declaration) {
    return CompletionContext::Nothing;
  }
  // The last one or two words before the cursor: GOTO, GO SUB.
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < asKeywords.size();) {
    const std::size_t blank = asKeywords.find(' ', at);
    words.push_back(std::string_view(asKeywords).substr(at, blank + 1 - at));
    at = blank + 1;
  }
  if (!words.empty() && isJumpKeyword(words.back())) return CompletionContext::LabelName;
  if (words.size() >= 2 && isJumpKeyword(std::string(words[words.size() - 2]) + std::string(words.back()))) {
    return CompletionContext::LabelName;
  }
  if (awaitsStatement(asKeywords)) return CompletionContext::StatementStart;
  return CompletionContext::Expression;
}

nlohmann::json completionsAt(const Document& document, int line, std::size_t offset, bool snippets) {
  nlohmann::json items = nlohmann::json::array();
  const CompletionContext context = completionContextAt(document.compiledLines().lineText(line), offset);
  if (context == CompletionContext::Nothing) return items;
  const ScriptIndex& index = document.index();
  if (context == CompletionContext::LabelName) {
    for (const Symbol& symbol : index.symbols()) {
      if (symbol.kind == SymbolKind::Label && symbol.definitionLine > 0) {
        items.push_back(
            item(symbol.name, ReferenceItem, "label, line " + std::to_string(symbol.definitionLine)));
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
      items.push_back(item(symbol.name, VariableItem, variableSummary(symbol)));
  }
  return items;
}

}  // namespace zolc::lsp
