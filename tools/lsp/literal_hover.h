// The hovers the script model makes possible beyond the words of a line: a
// statement keyword wherever it is hovered (both words of `END IF` and
// `GO SUB`), a number in any notation with its value and type, and a quoted
// text that stands where a DATE, TIME or MONEY is expected with the value the
// board converts it to under the document's country settings.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/lsp/compiled_document.h"
#include "tools/lsp/hover.h"

namespace zolc::lsp {

std::optional<HoverText> keywordHoverAt(const Document& document, const CompiledDocument& compiled,
                                        std::uint32_t offset);
std::optional<HoverText> literalHoverAt(const Document& document, const CompiledDocument& compiled,
                                        std::uint32_t offset);

}  // namespace zolc::lsp
