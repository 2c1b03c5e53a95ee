#include "tools/lsp/signature_help.h"

#include <algorithm>
#include <iterator>

#include "expressions/expression_table.h"
#include "statements/statement_table.h"
#include "tools/common/statement_forms.h"
#include "tools/lsp/hover.h"
#include "tools/lsp/script_index.h"

namespace zolc::lsp {

namespace {

// An open parenthesis before the cursor, and the commas at its depth since.
struct OpenParenthesis {
  std::size_t at;
  int commas = 0;
};

// FUNC(expr, expr): the form hover shows, with where each argument stands.
Signature functionSignature(const ExpressionRow& row, int commas) {
  Signature signature{std::string(row.name), {}, 0};
  for (int i = 0; i < row.argumentCount; ++i) {
    if (i > 0) signature.label += ", ";
    signature.parameters.emplace_back(signature.label.size(), signature.label.size() + 4);
    signature.label += "expr";
  }
  signature.label += ")";
  signature.activeParameter = std::min(commas, std::max(row.argumentCount - 1, 0));
  return signature;
}

// The statement's argument form; the repeated argument of a variadic
// statement is one parameter, however often it is written.
Signature statementSignature(const StatementEntry& entry, int commas) {
  Signature signature{tools::argumentForm(entry), {}, 0};
  const std::string& label = signature.label;
  for (std::size_t at = tools::keywordOf(entry).size(); at < label.size();) {
    const std::size_t begin = label.find_first_of("ev", at);
    if (begin == std::string::npos) break;
    const std::size_t end = label.compare(begin, 4, "expr") == 0 ? begin + 4 : begin + 3;
    signature.parameters.emplace_back(begin, end);
    at = end;
  }
  // "[expr [, expr ...]]" names its one argument twice.
  if (entry.variadic && entry.argumentCount == 0 && signature.parameters.size() > 1) {
    signature.parameters.pop_back();
  }
  const int last = static_cast<int>(signature.parameters.size()) - 1;
  signature.activeParameter = std::clamp(commas, 0, std::max(last, 0));
  return signature;
}

}  // namespace

std::optional<Signature> signatureAt(std::string_view raw, std::size_t offset, const Country& country) {
  offset = std::min(offset, raw.size());
  std::vector<OpenParenthesis> open;
  int commas = 0;  // outside every parenthesis
  bool quoted = false;
  for (std::size_t i = 0; i < offset; ++i) {
    const char c = raw[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '\'' || c == ';') {
      return std::nullopt;  // in a comment
    } else if (c == '(' || c == '[' || c == '{') {
      open.push_back({i});
    } else if (c == ')' || c == ']' || c == '}') {
      if (!open.empty()) open.pop_back();
    } else if (c == ',') {
      (open.empty() ? commas : open.back().commas) += 1;
    }
  }
  const LineWords words = wordsOf(raw, country);
  // The innermost parenthesis that opens a function call.
  for (auto parenthesis = open.rbegin(); parenthesis != open.rend(); ++parenthesis) {
    // The last word before it (the words are in line order): a search, so
    // that a line of thousands of calls stays quick.
    const auto after = std::partition_point(words.words.begin(), words.words.end(),
                                            [&](const Word& word) { return word.end <= parenthesis->at; });
    if (after == words.words.begin()) continue;
    const auto name = std::prev(after);
    const std::string_view between = raw.substr(name->end, parenthesis->at - name->end);
    if (between.find_first_not_of(" \t") != std::string_view::npos) continue;
    if (const auto row = functionCalledAt(raw, name->begin, country)) {
      return functionSignature(expressionTable[static_cast<std::size_t>(*row)], parenthesis->commas);
    }
  }
  // Otherwise the arguments of the statement that begins the line.
  if (words.words.empty() || offset <= words.words.front().end) return std::nullopt;
  const StatementEntry* entry = keywordAt(raw, words.words.front());
  if (entry == nullptr || !tools::takesArgumentList(*entry)) return std::nullopt;
  if (entry->argumentCount == 0 && !entry->variadic) return std::nullopt;
  if (offset <= words.words.front().begin + tools::keywordOf(*entry).size()) return std::nullopt;
  // Commas inside a grouping's parentheses count for the group, not the statement.
  return statementSignature(*entry, commas);
}

nlohmann::json signatureHelpAt(const Document& document, int line, std::size_t offset) {
  const auto signature = signatureAt(document.compiledLines().lineText(line), offset, document.country());
  if (!signature) return nullptr;
  nlohmann::json parameters = nlohmann::json::array();
  for (const auto& [begin, end] : signature->parameters) parameters.push_back({{"label", {begin, end}}});
  return {{"signatures", {{{"label", signature->label}, {"parameters", parameters}}}},
          {"activeSignature", 0},
          {"activeParameter", signature->activeParameter}};
}

}  // namespace zolc::lsp
