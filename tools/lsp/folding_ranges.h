// Folding ranges: each block of the script from its opening statement to the
// line before its end (an ELSEIF or ELSE begins a range of its own), and each
// run of two or more comment lines.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/lsp/span_text.h"

namespace zolc::lsp {

nlohmann::json foldingRanges(const DocumentCompile& compiled);

}  // namespace zolc::lsp
