// The messages of a compile of a document, as protocol diagnostics.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/lsp/document.h"

namespace zolc::lsp {

// Compiles the document's bytes in memory with the same passes as zolc (no
// file read or written) and gives every message but the closing "compile
// aborted" summary (which is given only when the compile failed without any
// other message): on its physical line, over the text it quotes where that
// text is found on the line (else the whole line), error or warning, the
// message number as code, source "zolc", the text as zolc prints it.
// A full code buffer, reported without a line, goes on the line whose code
// filled it; other messages without a line go on the first line. Each
// carries its related places (in the document at uri) and a link to the
// reference. The compile is the document's own, made once per version.
nlohmann::json compileDiagnostics(const Document& document, const std::string& uri = {});

}  // namespace zolc::lsp
