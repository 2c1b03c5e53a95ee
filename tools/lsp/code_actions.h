// Quick fixes for the compile's diagnostics, each an edit of the document:
//   message 16  declare the variable, as each type, with the other declarations
//   message 20  add the missing label at the end of the script
//   message 34  close the open block (and the blocks open inside it) at the end
//   a statement read as an assignment whose first word is within two edits
//   of statement keywords: that word replaced by each of the nearest three.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lsp/span_text.h"

namespace zolc::lsp {

// The code actions for the diagnostics on the lines of the source bytes [begin, end].
nlohmann::json codeActions(const Document& document, const DocumentCompile& compiled, const std::string& uri,
                           std::uint32_t begin, std::uint32_t end);

// The edits needed to turn one word into the other, a swap of neighbours
// counting as one (case is ignored).
std::size_t editDistance(std::string_view a, std::string_view b);
// The statement keywords at most two edits from word, nearest first (the
// table's order among equals), at most three.
std::vector<std::string> nearestKeywords(std::string_view word);

}  // namespace zolc::lsp
