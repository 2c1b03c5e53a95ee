// The hover of a literal: a number in any notation with its value and type,
// and a quoted text that stands where a DATE, TIME or MONEY is expected with
// the value the board converts it to under the document's country settings.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/lsp/span_text.h"
#include "tools/lsp/hover.h"

namespace zolc::lsp {

std::optional<HoverText> literalHoverAt(const Document& document, const DocumentCompile& compiled,
                                        std::uint32_t offset);

}  // namespace zolc::lsp
