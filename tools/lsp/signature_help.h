// Signature help: inside a function call's parentheses the function's form,
// elsewhere in a statement's arguments the statement's form, each with the
// argument the cursor stands in.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/lsp/document.h"

namespace zolc::lsp {

struct Signature {
  std::string label;  // "MID(expr, expr, expr)", "PRINT expr [, expr ...]"
  std::vector<std::pair<std::size_t, std::size_t>> parameters;  // each argument's [begin, end) in label
  int activeParameter = 0;
};

// The signature at byte offset of raw line text, or nullopt outside a call
// and a statement's arguments (in a comment, before the keyword, after a
// block statement's condition).
std::optional<Signature> signatureAt(std::string_view raw, std::size_t offset, const Country& country);

// The protocol's SignatureHelp at byte offset of physical line, or null.
nlohmann::json signatureHelpAt(const Document& document, int line, std::size_t offset);

}  // namespace zolc::lsp
