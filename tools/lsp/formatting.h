// textDocument/formatting and rangeFormatting: the document formatted (and
// proven) by the formatting library, as the one edit that replaces the lines
// that differ.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/lsp/document.h"
#include "tools/lsp/text_positions.h"

namespace zolc::lsp {

// The TextEdit array for params (FormattingOptions, and the range of a
// rangeFormatting request when withRange): empty when nothing changes, or
// when a character of the document has no byte in its code page (formatting
// those bytes would lose it).
nlohmann::json formattingEdits(const Document& document, const nlohmann::json& params, PositionEncoding encoding,
                               bool withRange);

}  // namespace zolc::lsp
