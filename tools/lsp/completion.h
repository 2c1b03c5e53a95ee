// Completion: statement keywords where a statement begins, labels after
// GOTO/GOSUB (and GO TO/GO SUB), functions, constants and variables inside
// expressions and arguments; nothing in a comment, a string, a label line or
// where a declaration wants a new name. The script model says where the
// statements, their keywords and their conditions stand.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/lsp/document.h"

namespace zolc::lsp {

// What may be written at offset of source, the bytes that recorded model.
enum class CompletionContext { Nothing, StatementStart, LabelName, Expression };
CompletionContext completionContextAt(const ScriptModel& model, std::string_view source, std::uint32_t offset,
                                      const Country& country = Country());

// The completion items (protocol CompletionItem objects) at offset of the
// compiled bytes. With snippets (the client takes them), a function is
// inserted with its parentheses and a placeholder for each argument.
nlohmann::json completionsAt(const Document& document, std::uint32_t offset, bool snippets = false);

}  // namespace zolc::lsp
