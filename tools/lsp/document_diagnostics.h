// The messages of a compile of a document, as protocol diagnostics.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "tools/lsp/document.h"

namespace zolc::lsp {

// VS Code shows at most 1000 diagnostics of a file and drops the rest; more
// only cost the server, the connection and the editor time and memory. So a
// compile with more gives the first MaxPublishedDiagnostics - 1 and a last
// one that says how many more there are.
inline constexpr std::size_t MaxPublishedDiagnostics = 1000;

// The document's compile (the same passes as zolc, no file read or written)
// as diagnostics: every message but the closing "compile aborted" summary
// (which is given only when the compile failed without any other message),
// on its physical line over the text it is about as the script model places
// it (else the whole line), error or warning, the message number as code,
// source "zolc", the text as zolc prints it, and the place its note points at
// (a label's first definition, the open block) as related information in uri.
// A full code buffer, reported without a line, goes on the line whose code
// filled it; other messages without a line go on the first line.
nlohmann::json compileDiagnostics(const Document& document, std::string_view uri);

}  // namespace zolc::lsp
