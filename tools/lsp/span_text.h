// The bytes of a span of a document's compiled bytes, for the features that
// read the script model and now and then the text it points at.
#pragma once

#include <string_view>

#include "context/script_model.h"
#include "tools/lsp/document.h"

namespace zolc::lsp {

// The bytes of span, cut at the end of the compiled bytes.
std::string_view spanText(const Document& document, SourceSpan span);

}  // namespace zolc::lsp
