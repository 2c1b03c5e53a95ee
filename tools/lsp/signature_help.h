// Signature help: while a statement or a function call is written, its form
// with the argument the cursor stands in, and whether that argument is a
// variable the statement sets or an expression. Read from the script model
// of the document's version and the statement and expression tables.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "tools/lsp/span_text.h"

namespace zolc::lsp {

// The SignatureHelp at a source offset: the innermost function call that is
// still open there, else the statement (none for an assignment without LET);
// null outside any.
nlohmann::json signatureHelpAt(const Document& document, const DocumentCompile& compiled, std::uint32_t offset);

}  // namespace zolc::lsp
