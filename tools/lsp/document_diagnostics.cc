#include "tools/lsp/document_diagnostics.h"

#include "driver/buffer_compile.h"
#include "source/source_passes.h"
#include "tools/lsp/protocol.h"

namespace zolc::lsp {

namespace {

constexpr int ErrorSeverity = 1;
constexpr int WarningSeverity = 2;

// The text a message points at on its piece of line: its substitution, or for
// the argument counts "NAME:needed:given" the statement or function name.
std::optional<tools::QuotedSpan> offendingText(std::string_view piece, const Diagnostic& diagnostic) {
  std::string_view quoted = diagnostic.substitution;
  if (diagnostic.code == NotEnoughArguments || diagnostic.code == TooManyArguments) {
    const std::size_t colon = quoted.find(':');
    if (colon != std::string_view::npos) quoted = quoted.substr(0, colon);
  }
  if (quoted.empty()) return std::nullopt;
  return tools::locateQuotedSpan(piece, quoted);
}

}  // namespace

nlohmann::json compileDiagnostics(const Document& document) {
  // The locator matches letters with the same table as the compile.
  const ScopedUpperCaseTable table(document.codePage());
  const BufferCompileResult result = compileBuffer("DOCUMENT.ZOS", document.compiledBytes());
  const tools::SourceLineMap& lines = document.compiledLines();
  nlohmann::json diagnostics = nlohmann::json::array();
  for (const Diagnostic& diagnostic : result.diagnostics) {
    if (diagnostic.isSummary()) continue;
    const bool hasLine = diagnostic.line != NoLineNumber;
    const int physical = hasLine ? lines.physicalLine(diagnostic.line) : 1;
    Range range = document.lineRange(physical);
    if (hasLine) {
      const std::size_t offset = lines.pieceOffset(diagnostic.line);
      const std::string_view piece = lines.lineText(physical).substr(offset, LineBufferSize);
      if (const auto span = offendingText(piece, diagnostic)) {
        range = document.rangeOf(physical, offset + span->begin, offset + span->end);
      }
    }
    diagnostics.push_back({
        {"range", toJson(range)},
        {"severity", diagnostic.warning ? WarningSeverity : ErrorSeverity},
        {"code", diagnostic.code},
        {"source", "zolc"},
        {"message", utf8Text(diagnostic.text(), document.codePage())},
    });
  }
  return diagnostics;
}

}  // namespace zolc::lsp
