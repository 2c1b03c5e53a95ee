// Completion: statement keywords where a statement begins, labels after
// GOTO/GOSUB (and GO TO/GO SUB), functions, constants and variables inside
// expressions and arguments; nothing after a declaration's keyword, where
// a new name is written.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/lsp/document.h"

namespace zolc::lsp {

// What may be written at byte offset of physical line.
enum class CompletionContext { Nothing, StatementStart, LabelName, Expression };
CompletionContext completionContextAt(std::string_view raw, std::size_t offset);

// The completion items (protocol CompletionItem objects) at byte offset of
// physical line. With snippets (the client takes them), a function is
// inserted with its parentheses and a placeholder for each argument.
nlohmann::json completionsAt(const Document& document, int line, std::size_t offset, bool snippets = false);

}  // namespace zolc::lsp
