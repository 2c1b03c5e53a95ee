// Semantic tokens: what a grammar cannot tell from one line. Each name the
// script model records gets a token: a declared variable, a predeclared one
// (defaultLibrary), a name that names no variable (undeclared), a label
// defined somewhere or nowhere (undeclared), a predefined constant (readonly,
// defaultLibrary); a declaration or a label's definition carries declaration.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "tools/lsp/span_text.h"

namespace zolc::lsp {

// The legend the server advertises: token types and modifiers, by index.
nlohmann::json semanticTokensLegend();
// The tokens of the names that begin in the source bytes [begin, end) (the
// whole document by default), encoded as the protocol's relative integers.
nlohmann::json semanticTokens(const Document& document, const DocumentCompile& compiled, std::uint32_t begin = 0,
                              std::uint32_t end = NoModelIndex);

}  // namespace zolc::lsp
