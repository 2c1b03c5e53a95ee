// Document highlight: over a name, every place that names the same variable,
// label, function or constant (where it is set or defined as a write, where it
// is read as a read); over a block keyword, the keywords of the whole block.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "tools/lsp/span_text.h"

namespace zolc::lsp {

nlohmann::json documentHighlights(const Document& document, const DocumentCompile& compiled, std::uint32_t offset);

}  // namespace zolc::lsp
