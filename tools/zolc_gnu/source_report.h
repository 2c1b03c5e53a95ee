// What zolc-gnu did with one source: the outcome and its diagnostics.
#pragma once

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/zolc_gnu/gnu_diagnostics.h"

namespace zolc::gnu {

enum class SourceOutcome {
  Written,  // compiled and its program written
  Checked,  // compiled, nothing written (--check)
  Failed,   // not read, not compiled, or its program not written
};

struct SourceReport {
  std::string file;  // as the diagnostics name it (as typed when it was not found)
  bool read = false;  // whether the source was read (file names an existing source)
  std::string bytes;  // the source, for columns in other units
  SourceOutcome outcome = SourceOutcome::Failed;
  std::optional<std::string> program;  // where the program was written ("-": standard output)
  CompiledDiagnostics compiled;            // the compile's diagnostics, shown first
  std::vector<GnuDiagnostic> lints;        // the lints' findings, in source order, among them
  std::vector<GnuDiagnostic> diagnostics;  // zolc-gnu's own, after them
};

// Calls visit with each diagnostic of report in full, one at a time, in the
// order shown: the compile's and the lints' by line and column (those
// without a line after them), then zolc-gnu's own.
template <typename Visit>
void forEachDiagnostic(const SourceReport& report, Visit&& visit) {
  const auto key = [](int line, int column) { return std::pair(line > 0 ? line : INT_MAX, column); };
  std::size_t lint = 0;
  for (std::size_t i = 0; i < report.compiled.shown.size(); ++i) {
    const CompactDiagnostic& shown = report.compiled.shown[i];
    for (; lint < report.lints.size() &&
           key(report.lints[lint].line, report.lints[lint].column) < key(shown.line, shown.column);
         ++lint) {
      visit(report.lints[lint]);
    }
    visit(gnuDiagnostic(report.file, report.compiled, i));
  }
  for (; lint < report.lints.size(); ++lint) visit(report.lints[lint]);
  for (const GnuDiagnostic& diagnostic : report.diagnostics) visit(diagnostic);
}

}  // namespace zolc::gnu
