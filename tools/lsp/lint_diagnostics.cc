/*
 * Turns lint findings into protocol diagnostics and offers edits that silence them. The two halves
 * meet only through the client: lintDiagnostics stamps its diagnostics with LintSource and the
 * lint's code, and lintCodeActions picks them out of the request by that source and finds the lint
 * again from that code. A change to either field has to be made on both sides, or the quick fix
 * disappears. No state is kept here between calls.
 */
#include "tools/lsp/lint_diagnostics.h"

#include <algorithm>
#include <string>

#include "driver/buffer_compile.h"
#include "lint/lint_catalog.h"
#include "lint/lint_directives.h"
#include "tools/common/file_uri.h"
#include "tools/lsp/protocol.h"
#include "tools/lsp/script_index.h"

#ifndef ZOLC_LINT_PAGES_PATH
// A build may define its own directory; it needs no trailing slash, as pageUri adds one.
#define ZOLC_LINT_PAGES_PATH "/usr/share/zolc/lints"
#endif

namespace zolc::lsp {

namespace {

using nlohmann::json;

// Numbers of the protocol's DiagnosticSeverity, in which 1 is Error and 4 is Hint.
constexpr int WarningSeverity = 2;
constexpr int InformationSeverity = 3;

// The page of a lint as a file: URI, every byte outside the unreserved characters and '/' percent-encoded.
std::string pageUri(const lint::LintKind& kind) {
  return tools::fileUri(std::string(ZOLC_LINT_PAGES_PATH) + "/" + std::string(kind.code) + ".md");
}

// The client range of a span of the compiled bytes, which lies on the line of its start.
Range rangeOfSpan(const Document& document, const ScriptModel& model, SourceSpan span) {
  const std::uint32_t line = model.lineAt(span.begin);
  // Without a model line for the offset there is nothing to measure columns from, so the first
  // line is marked instead.
  if (line >= model.lines.size()) return document.lineRange(1);
  const SourceSpan text = model.lines[line].text;
  const std::size_t begin = span.begin - std::min(span.begin, text.begin);
  // A span running past its line is cut at the line's end: with text 100 to 120 and span 110 to
  // 140, the columns are 10 to 20. A span starting beyond the text gets an empty range at its
  // start.
  const std::size_t end = std::min(span.end, text.end) >= span.begin ? std::min(span.end, text.end) - text.begin : begin;
  return document.rangeOf(static_cast<int>(line) + 1, begin, std::max(begin, end));
}

}  // namespace

std::optional<lint::LintSet> lintsOption(const json& value) {
  if (value.is_string()) {
    const std::string& name = value.get_ref<const std::string&>();
    if (name == "all") return lint::LintSet::group(lint::LintGroup::All);
    if (name == "none") return lint::LintSet::none();
    if (name == "extra") return lint::LintSet::all();
  } else if (value.is_array()) {
    lint::LintSet set;
    for (const json& item : value) {
      const auto lint = item.is_string() ? lint::findLint(item.get_ref<const std::string&>()) : std::nullopt;
      // One unknown name or non-string item rejects the whole array rather than being skipped.
      if (!lint) return std::nullopt;
      set.set(*lint, true);
    }
    return set;
  }
  return std::nullopt;
}

json lintDiagnostics(const Document& document, const lint::LintSet& lints) {
  json diagnostics = json::array();
  // Tested before compiled() is called, so switched-off lints ask for no compile here.
  if (lints.empty()) return diagnostics;
  // The document's own compile: its model is the one the other features read.
  const DocumentCompile& compile = document.compiled();
  const ScriptModel& model = compile.model;
  const BufferCompileResult& compiled = compile.result;
  // The lints read both the program and the model, so a failed compile or a partial model yields
  // an empty array.
  if (!compiled.program || !model.complete) return diagnostics;
  for (const lint::LintFinding& finding :
       lint::lintScript(document.compiledBytes(), model, *compiled.program, lints, document.country())) {
    const lint::LintKind& kind = lint::lintKind(finding.lint);
    // The message is converted from the document's code page because JSON strings must be UTF-8;
    // the library throws when it serializes anything else.
    diagnostics.push_back({
        {"range", toJson(rangeOfSpan(document, model, finding.span))},
        {"severity", kind.severity == lint::LintSeverity::Warning ? WarningSeverity : InformationSeverity},
        {"code", kind.code},
        {"codeDescription", {{"href", pageUri(kind)}}},
        {"source", LintSource},
        {"message", utf8Text(finding.message, document.codePage())},
        {"data", {{"lint", kind.name}}},
    });
  }
  return diagnostics;
}

json lintCodeActions(const std::string& uri, const Document& document, const json& params) {
  json actions = json::array();
  const auto context = params.find("context");
  if (context == params.end() || !context->is_object()) return actions;
  const auto diagnostics = context->find("diagnostics");
  if (diagnostics == context->end() || !diagnostics->is_array()) return actions;
  for (const json& diagnostic : *diagnostics) {
    if (!diagnostic.is_object() || diagnostic.value("source", "") != LintSource) continue;
    const auto code = diagnostic.find("code");
    if (code == diagnostic.end() || !code->is_string()) continue;
    const std::optional<lint::LintId> lint = lint::findLint(code->get_ref<const std::string&>());
    const auto range = diagnostic.find("range");
    // The test for "start" has to come before the lookup below: operator[] on a const json with a
    // missing key is undefined behaviour.
    if (!lint || range == diagnostic.end() || !range->is_object() || !range->contains("start")) continue;
    const std::optional<Position> start = positionFromJson((*range)["start"]);
    if (!start) continue;
    // Indented as the line it silences.
    const std::string& text = document.text();
    // Offsets here are into the document's text, which the edit changes, not into the compiled
    // bytes the findings were measured in.
    const std::size_t lineStart = document.textOffset({start->line, 0});
    std::size_t indentEnd = lineStart;
    while (indentEnd < text.size() && (text[indentEnd] == ' ' || text[indentEnd] == '\t')) ++indentEnd;
    std::string insertion = text.substr(lineStart, indentEnd - lineStart);
    insertion.append(lint::silencingComment(*lint)).append("\n");
    const lint::LintKind& kind = lint::lintKind(*lint);
    // Start and end are the same position, so the edit inserts and replaces nothing. The inserted
    // text ends in a newline, which pushes the flagged line down by one.
    const json at = toJson(Position{start->line, 0});
    actions.push_back({
        {"title", "Silence " + std::string(kind.code) + " (" + std::string(kind.name) + ") on this line"},
        {"kind", "quickfix"},
        {"diagnostics", json::array({diagnostic})},
        {"edit", {{"changes", {{uri, json::array({{{"range", {{"start", at}, {"end", at}}}, {"newText", insertion}}})}}}}},
    });
  }
  return actions;
}

}  // namespace zolc::lsp
