/*
 * Cuts a span to the compiled bytes; one that begins at or past their end gives an empty view.
 */
#include "tools/lsp/span_text.h"

#include <algorithm>

namespace zolc::lsp {

std::string_view spanText(const Document& document, SourceSpan span) {
  const std::string_view bytes = document.compiledBytes();
  if (span.begin >= bytes.size()) return {};
  return bytes.substr(span.begin, std::min<std::size_t>(span.size(), bytes.size() - span.begin));
}

}  // namespace zolc::lsp
