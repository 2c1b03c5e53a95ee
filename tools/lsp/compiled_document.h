// A document's compile: the result and the script model of one version,
// made once and read by every feature, so that a request never compiles.
#pragma once

#include <cstdint>
#include <string_view>

#include "context/script_model.h"
#include "driver/buffer_compile.h"
#include "tools/lsp/document.h"

namespace zolc::lsp {

struct CompiledDocument {
  BufferCompileResult result;
  ScriptModel model;
};

// Compiles the document's bytes as its country settings read them, recording the model.
CompiledDocument compileDocument(const Document& document);

// The source offset (into compiledBytes) of a byte offset in a physical line (1-based).
std::uint32_t sourceOffset(const Document& document, int physicalLine, std::size_t offsetInLine);
// The source offset of a client position, when its line exists.
std::optional<std::uint32_t> sourceOffsetAt(const Document& document, const Position& position);
// The client position of a source offset, and the range of a span (which may end on a later line).
Position positionAt(const Document& document, const ScriptModel& model, std::uint32_t offset);
Range rangeOf(const Document& document, const ScriptModel& model, SourceSpan span);
// The bytes of a span.
std::string_view spanText(const Document& document, SourceSpan span);

}  // namespace zolc::lsp
