// Completion: statement keywords where a statement begins, labels after
// GOTO/GOSUB (and GO TO/GO SUB), functions, constants and variables inside
// expressions and arguments.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/lsp/document.h"

namespace zolc::lsp {

// What may be written at byte offset of physical line.
enum class CompletionContext { Nothing, StatementStart, LabelName, Expression };
CompletionContext completionContextAt(std::string_view raw, std::size_t offset);

// The completion items (protocol CompletionItem objects) at byte offset of physical line.
nlohmann::json completionsAt(const Document& document, int line, std::size_t offset);

}  // namespace zolc::lsp
