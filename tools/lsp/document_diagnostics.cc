#include "tools/lsp/document_diagnostics.h"

#include <string>

#include "driver/buffer_compile.h"
#include "tools/common/diagnostic_code.h"
#include "tools/common/diagnostic_places.h"
#include "tools/lsp/protocol.h"
#include "tools/lsp/reference_links.h"

namespace zolc::lsp {

namespace {

constexpr int ErrorSeverity = 1;
constexpr int WarningSeverity = 2;
constexpr int InformationSeverity = 3;

// The compile stops at the line whose code overflowed the buffer: the last
// statement it recorded.
int overflowingLine(const ScriptModel& model) {
  if (model.statements.empty()) return 1;
  return tools::physicalLineOf(model, model.statements.back().span.begin);
}

// The message as zolc words it, with its quoted source text in UTF-8: only
// that text is the document's, in its code page.
std::string messageOf(const Diagnostic& diagnostic, const Document& document) {
  return renderedMessage(diagnostic.code, utf8Text(diagnostic.substitution, document.codePage()));
}

nlohmann::json diagnosticOf(const Document& document, std::string_view uri, std::size_t index,
                            const Diagnostic& diagnostic) {
  const ScriptModel& model = document.compiled().model;
  const tools::DiagnosticPlace place = tools::diagnosticPlace(model, document.compiledBytes(), index, diagnostic, document.country());
  int line = place.line;
  if (line == 0) line = diagnostic.code == ZoxBufferOverflow ? overflowingLine(model) : 1;
  const Range range = place.located ? document.rangeOf(line, place.text.begin, place.text.end) : document.lineRange(line);
  nlohmann::json result = {
      {"range", toJson(range)},
      {"severity", diagnostic.warning ? WarningSeverity : ErrorSeverity},
      {"code", tools::codeName(diagnostic.code)},
      {"codeDescription", codeDescription(diagnostic.code)},
      {"source", "zolc"},
      {"message", messageOf(diagnostic, document)},
  };
  if (place.note != tools::NoteKind::None) {
    const tools::LineSpan& note = place.noteText;
    result["relatedInformation"] = nlohmann::json::array(
        {{{"location", {{"uri", uri}, {"range", toJson(document.rangeOf(note.line, note.begin, note.end))}}},
          {"message", tools::noteMessage(place.note, diagnostic.substitution)}}});
  }
  return result;
}

}  // namespace

nlohmann::json compileDiagnostics(const Document& document, std::string_view uri) {
  const BufferCompileResult& result = document.compiled().result;
  std::size_t total = 0;
  for (const Diagnostic& diagnostic : result.diagnostics) total += diagnostic.isSummary() ? 0 : 1;
  const std::size_t kept = total <= MaxPublishedDiagnostics ? total : MaxPublishedDiagnostics - 1;
  nlohmann::json diagnostics = nlohmann::json::array();
  for (std::size_t index = 0; index < result.diagnostics.size(); ++index) {
    const Diagnostic& diagnostic = result.diagnostics[index];
    if (diagnostic.isSummary()) continue;
    nlohmann::json shown = diagnosticOf(document, uri, index, diagnostic);
    if (diagnostics.size() == kept) {
      // In place of the rest: one on the first line left out that says how many there are.
      diagnostics.push_back({
          {"range", shown["range"]},
          {"severity", InformationSeverity},
          {"source", "zolc"},
          {"message", std::to_string(total - kept) + " more diagnostics not shown (zolc-gnu lists them all)"},
      });
      break;
    }
    diagnostics.push_back(std::move(shown));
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
          {"codeDescription", codeDescription(diagnostic.code)},
          {"source", "zolc"},
          {"message", messageOf(diagnostic, document)},
      });
      break;
    }
  }
  return diagnostics;
}

}  // namespace zolc::lsp
