// Reading a document's compile (DocumentCompile: the result and the script
// model of one version, made once) in client terms: offsets of client
// positions, positions of offsets, the bytes of a span.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "context/script_model.h"
#include "tools/lsp/document.h"

namespace zolc::lsp {

using CompiledDocument = DocumentCompile;

// The client position of a source offset.
Position positionAt(const Document& document, const ScriptModel& model, std::uint32_t offset);
// The client range of a span, which may end on a later line.
Range rangeOf(const Document& document, const ScriptModel& model, SourceSpan span);
// The bytes of a span of the compiled bytes.
std::string_view spanText(const Document& document, SourceSpan span);

}  // namespace zolc::lsp
