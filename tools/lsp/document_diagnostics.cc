#include "tools/lsp/document_diagnostics.h"

#include <algorithm>

#include "driver/buffer_compile.h"
#include "source/source_passes.h"
#include "tools/common/diagnostic_code.h"
#include "tools/lsp/compiled_document.h"
#include "tools/lsp/diagnostic_notes.h"
#include "tools/lsp/protocol.h"

namespace zolc::lsp {

namespace {

constexpr int ErrorSeverity = 1;
constexpr int WarningSeverity = 2;

bool overflows(std::string_view source, const Country& country) {
  for (const Diagnostic& diagnostic : compileBuffer("DOCUMENT.ZOS", source, country).diagnostics) {
    if (diagnostic.code == ZoxBufferOverflow) return true;
  }
  return false;
}

// The compiler line whose code overflowed the buffer: the compile stops there,
// so a source cut after that line overflows too and one cut before it does
// not. Found by bisection over the lines, a few compiles for the rare source
// that overflows.
int overflowingLine(const tools::SourceLineMap& lines, std::string_view source, const Country& country) {
  const auto endOfLine = [&](int compilerLine) {
    const int physical = lines.physicalLine(compilerLine);
    const std::string_view text = lines.lineText(physical);
    const std::size_t offset = lines.pieceOffset(compilerLine);
    const std::size_t end = static_cast<std::size_t>(text.data() - source.data()) + offset +
                            std::min(text.size() - offset, LineBufferSize);
    return source.substr(0, std::min(source.size(), end + 1));  // the line end with it
  };
  int low = 1;
  int high = lines.compilerLineCount();
  if (high < 1 || !overflows(endOfLine(high), country)) return NoLineNumber;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (overflows(endOfLine(middle), country)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The message as zolc words it, with its quoted source text in UTF-8: only
// that text is the document's, in its code page.
std::string messageOf(const Diagnostic& diagnostic, const Document& document) {
  return renderedMessage(diagnostic.code, utf8Text(diagnostic.substitution, document.codePage()));
}

}  // namespace

nlohmann::json compileDiagnostics(const Document& document, const std::string& uri) {
  const Country& country = document.country();
  const CompiledDocument& compiled = document.compiled();
  const BufferCompileResult& result = compiled.result;
  const tools::SourceLineMap& lines = document.compiledLines();
  nlohmann::json diagnostics = nlohmann::json::array();
  for (std::size_t index = 0; index < result.diagnostics.size(); ++index) {
    const Diagnostic& diagnostic = result.diagnostics[index];
    if (diagnostic.isSummary()) continue;
    const bool hasLine = diagnostic.line != NoLineNumber;
    int physical = hasLine ? lines.physicalLine(diagnostic.line) : 1;
    // A full code buffer is reported without a line: it goes on the line that filled it.
    if (diagnostic.code == ZoxBufferOverflow && !hasLine) {
      const int line = overflowingLine(lines, document.compiledBytes(), country);
      if (line != NoLineNumber) physical = lines.physicalLine(line);
    }
    Range range = document.lineRange(physical);
    if (hasLine) {
      const std::size_t offset = lines.pieceOffset(diagnostic.line);
      const std::string_view piece = lines.lineText(physical).substr(offset, LineBufferSize);
      if (const auto span = tools::locateDiagnosticSpan(piece, diagnostic.code, diagnostic.substitution, country)) {
        range = document.rangeOf(physical, offset + span->begin, offset + span->end);
      }
    }
    diagnostics.push_back({
        {"range", toJson(range)},
        {"severity", diagnostic.warning ? WarningSeverity : ErrorSeverity},
        {"code", tools::codeName(diagnostic.code)},
        {"codeDescription", codeDescription(diagnostic.code)},
        {"source", "zolc"},
        {"message", messageOf(diagnostic, document)},
    });
    if (nlohmann::json related = relatedInformation(document, compiled, index, uri); !related.empty()) {
      diagnostics.back()["relatedInformation"] = std::move(related);
    }
  }
  // A compile can fail with the summary alone (code that fills the buffer to
  // the last byte leaves no room for the END word, which has no message of its
  // own): then the summary is shown, so that a failed compile never looks clean.
  if (diagnostics.empty() && !result.program) {
    for (const Diagnostic& diagnostic : result.diagnostics) {
      if (!diagnostic.isSummary()) continue;
      diagnostics.push_back({
          {"range", toJson(document.lineRange(1))},
          {"severity", ErrorSeverity},
          {"code", tools::codeName(diagnostic.code)},
          {"source", "zolc"},
          {"message", messageOf(diagnostic, document)},
      });
      break;
    }
  }
  return diagnostics;
}

}  // namespace zolc::lsp
