// What hovering over a word shows: a statement keyword's form and arguments,
// a function's arity, a constant's value, a variable's type, shape and
// declaring line, a label's line.
#pragma once

#include <optional>
#include <string>

#include "expressions/expression_table.h"
#include "statements/statement_table.h"
#include "tools/lsp/document.h"

namespace zolc::lsp {

struct HoverText {
  std::string markdown;
  int line;  // physical, 1-based
  std::size_t begin;
  std::size_t end;
};

// The hover at byte offset of physical line, or nullopt over anything else.
std::optional<HoverText> hoverAt(const Document& document, int line, std::size_t offset);

// The statement whose keyword begins at word of raw (a two-word keyword from
// its first word), or nullptr.
const StatementEntry* keywordAt(std::string_view raw, const Word& word);

// The words for a statement keyword, a function and a variable (shared with completion).
std::string statementSummary(const StatementEntry& entry);
std::string functionSummary(const ExpressionRow& row);
std::string variableSummary(const Symbol& symbol);

}  // namespace zolc::lsp
