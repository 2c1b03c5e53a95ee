/*
 * Turns byte offsets of the compiled text into client positions and spans into ranges or text,
 * clamping offsets that fall outside.
 */
#include "tools/lsp/compiled_document.h"

#include <algorithm>

namespace zolc::lsp {

Position positionAt(const Document& document, const ScriptModel& model, std::uint32_t offset) {
  const std::uint32_t line = model.lineAt(offset);
  if (line == NoModelIndex) return {};
  const SourceSpan text = model.lines[line].text;
  // Clamping both sides keeps the unsigned difference from wrapping. For a line of bytes 10 to 15,
  // offset 16 gives column byte 5.
  return document.positionOf(static_cast<int>(line) + 1, std::min(offset, text.end) - std::min(offset, text.begin));
}

Range rangeOf(const Document& document, const ScriptModel& model, SourceSpan span) {
  return Range{positionAt(document, model, span.begin), positionAt(document, model, span.end)};
}

std::string_view spanText(const Document& document, SourceSpan span) {
  const std::string_view bytes = document.compiledBytes();
  // Needed because substr throws when its start is past the end.
  if (span.begin >= bytes.size()) return {};
  return bytes.substr(span.begin, std::min<std::size_t>(span.size(), bytes.size() - span.begin));
}

}  // namespace zolc::lsp
