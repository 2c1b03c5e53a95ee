// The document requests answered from the script model of the document's
// version alone: signature help, code actions, folding ranges, document
// highlights and semantic tokens (of the document or a range). None compiles; each reads the compile the
// document keeps.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tools/lsp/document.h"

namespace zolc::lsp {

bool isModelRequest(std::string_view method);
// The result of a model request on the document; throws
// std::invalid_argument for params that do not say what it needs.
nlohmann::json answerModelRequest(std::string_view method, const nlohmann::json& params, const Document& document);
// The quick fixes of a textDocument/codeAction request on the document at uri
// (the compiler's messages on the lines of its range); throws
// std::invalid_argument as above.
nlohmann::json messageQuickFixes(const nlohmann::json& params, const Document& document, const std::string& uri);

}  // namespace zolc::lsp
