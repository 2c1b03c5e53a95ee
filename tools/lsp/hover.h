// What hovering over a word shows: a statement keyword's form and arguments
// (any word of a two-word keyword, END IF or GO SUB, names its statement), a
// function's arity, a constant's value, a variable's type, shape and
// declaring line, a label's line. The script model says which a word is.
#pragma once

#include <optional>
#include <string>

#include "expressions/expression_table.h"
#include "statements/statement_table.h"
#include "tools/lsp/document.h"

namespace zolc::lsp {

struct HoverText {
  std::string markdown;
  SourceSpan span;  // the name or the keyword, in the compiled bytes
};

// The hover at offset of the compiled bytes, or nullopt over anything else.
std::optional<HoverText> hoverAt(const Document& document, std::uint32_t offset);

// The words for a statement keyword, a function and a variable (shared with completion).
std::string statementSummary(const StatementEntry& entry);
std::string functionSummary(const ExpressionRow& row);
std::string variableSummary(const Symbol& symbol);

}  // namespace zolc::lsp
