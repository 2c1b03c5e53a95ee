/*
 * Turns the findings of the lints that the policy shows into diagnostics with 1-based lines and
 * byte columns. The policy is asked twice: once for the set of lints to run with, then per finding
 * for warning or error. A finding's own span and those of its related places go through the same
 * conversion, and become the diagnostic and its notes.
 */
#include "tools/zolc_gnu/lint_diagnostics.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zolc::gnu {

namespace {

struct Place {
  int line = 0;
  int column = 0;
  int endColumn = 0;
};

// The 1-based line and byte columns of a span; the end only when it stands on the same line.
Place placeOf(const ScriptModel& model, SourceSpan span) {
  const std::uint32_t line = model.lineAt(span.begin);
  if (line >= model.lines.size()) return {};
  const SourceSpan text = model.lines[line].text;
  Place place;
  place.line = static_cast<int>(line) + 1;
  // The min keeps the difference from going below zero when the span begins before the line's
  // text; the column is then 1. With text beginning at 100, a span from 104 to 107 gives column 5
  // and endColumn 8, one past its last byte.
  place.column = static_cast<int>(span.begin - std::min(span.begin, text.begin)) + 1;
  if (span.end > span.begin && span.end <= text.end) place.endColumn = static_cast<int>(span.end - text.begin) + 1;
  return place;
}

}  // namespace

std::vector<GnuDiagnostic> lintDiagnostics(std::string_view fileName, std::string_view source,
                                           const ScriptModel& model, std::span<const std::uint8_t> program,
                                           const WarningPolicy& warnings, const Country& country) {
  std::vector<GnuDiagnostic> diagnostics;
  const lint::LintSet shown = warnings.shownLints();
  if (shown.empty()) return diagnostics;
  for (lint::LintFinding& finding : lint::lintScript(source, model, program, shown, country)) {
    GnuDiagnostic diagnostic;
    diagnostic.file = std::string(fileName);
    const Place place = placeOf(model, finding.span);
    diagnostic.line = place.line;
    diagnostic.column = place.column;
    diagnostic.endColumn = place.endColumn;
    diagnostic.severity = warnings.outcome(finding.lint) == WarningOutcome::Error ? Severity::Error : Severity::Warning;
    diagnostic.lint = finding.lint;
    diagnostic.message = std::move(finding.message);
    for (lint::RelatedPlace& related : finding.related) {
      const Place note = placeOf(model, related.span);
      diagnostic.notes.push_back({note.line, note.column, std::move(related.message)});
    }
    diagnostics.push_back(std::move(diagnostic));
  }
  return diagnostics;
}

}  // namespace zolc::gnu
