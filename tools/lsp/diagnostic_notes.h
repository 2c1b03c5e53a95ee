// What a published diagnostic carries beside its message: the places related
// to it (a label's first definition, the statement that opened a block), with
// the notes zolc-gnu prints for them, and a link to the message's entry in
// the installed language reference.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/lsp/compiled_document.h"

namespace zolc::lsp {

// The relatedInformation of diagnostic index of the compile; empty when it has none.
nlohmann::json relatedInformation(const Document& document, const CompiledDocument& compiled, std::size_t index,
                                  const std::string& uri);
// The codeDescription of a message number.
nlohmann::json codeDescription(int code);

}  // namespace zolc::lsp
