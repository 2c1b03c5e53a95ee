#include "tools/zolc_gnu/gnu_run.h"

#include <unistd.h>

#include <cstdlib>

#include "driver/buffer_compile.h"
#include "program/program_checker.h"
#include "tools/common/source_lines.h"
#include "tools/zolc_gnu/diagnostic_logs.h"
#include "tools/zolc_gnu/program_target.h"
#include "tools/zolc_gnu/source_input.h"

namespace zolc::gnu {

namespace {

GnuDiagnostic fileError(std::string file, std::string rule, std::string message) {
  GnuDiagnostic diagnostic;
  diagnostic.file = std::move(file);
  diagnostic.rule = std::move(rule);
  diagnostic.message = std::move(message);
  return diagnostic;
}

bool hasError(const std::vector<GnuDiagnostic>& diagnostics) {
  for (const GnuDiagnostic& d : diagnostics) {
    if (d.severity == Severity::Error) return true;
  }
  return false;
}

// The console as zolc shows it, but with the source's control bytes escaped:
// only its own line ends and the spinner's backspaces stay.
std::string shownConsole(std::string_view console) {
  std::string shown;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= console.size(); ++i) {
    if (i < console.size() && console[i] != '\n' && console[i] != '\b') continue;
    shown += escapedText(console.substr(start, i - start));
    if (i < console.size()) shown += console[i];
    start = i + 1;
  }
  return shown;
}

// gcc's rule for -fdiagnostics-color=auto, with NO_COLOR (set and not empty) as
// the user's no.
bool colourWanted(ColourWhen when) {
  if (when != ColourWhen::Auto) return when == ColourWhen::Always;
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term) == "dumb") return false;
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace

SourceReport processSource(const GnuOptions& options, const std::string& argument, const Country& country,
                           std::string* console, tools::TextStreams& streams) {
  SourceReport report;
  SourceInput input = readSource(argument, options.stdinName, country);
  report.file = input.displayName;
  if (input.error) {
    // Not found or not readable: zolc-gnu's own message, naming the source as typed.
    report.diagnostics.push_back(fileError({}, "source-not-read", *input.error));
    return report;
  }
  report.read = true;
  report.bytes = std::move(input.bytes);

  const BufferCompileResult compiled = compileBuffer(report.file, report.bytes, country);
  if (console != nullptr) *console = compiled.console;
  report.diagnostics = gnuDiagnostics(report.file, report.bytes, compiled.diagnostics, options.warnings, country);
  const bool programMade = compiled.program.has_value();
  if (!programMade && !hasError(report.diagnostics)) {
    // Only memory running out fails a compile without even the summary.
    report.diagnostics.push_back(fileError(report.file, "out-of-memory", "compile failed: out of memory"));
  }
  if (!programMade || hasError(report.diagnostics)) return report;
  // As zolc does, a program that fails the program file check is never written.
  if (const std::optional<std::string> problem = program::checkProgramBytes(*compiled.program)) {
    report.diagnostics.push_back(fileError(report.file, "program-not-written", "the program fails its check: " + *problem));
    return report;
  }
  if (options.checkOnly) {
    report.outcome = SourceOutcome::Checked;
    return report;
  }

  std::string target;
  std::optional<std::string> error;
  if (options.output == "-") {
    // A failed write to standard output is the run's write error, not the source's.
    target = "-";
    streams.out(std::string_view(reinterpret_cast<const char*>(compiled.program->data()), compiled.program->size()));
  } else {
    target = options.output           ? *options.output
             : options.outputDirectory ? inDirectoryPath(*options.outputDirectory, input.completedName, country)
                                       : besideSourcePath(input.completedName, country);
    error = writeProgram(target, *compiled.program, input.hostPath);
  }
  if (error) {
    report.diagnostics.push_back(fileError(report.file, "program-not-written", *error));
    return report;
  }
  report.outcome = SourceOutcome::Written;
  report.program = target;
  return report;
}

int runSources(const GnuOptions& options, const Country& country, tools::TextStreams& streams) {
  const bool textDiagnostics = options.format == DiagnosticsFormat::Text;
  const bool showConsole = options.console;
  const TextStyle style{colourWanted(options.colour), options.showCaret};
  std::vector<SourceReport> reports;
  bool failed = false;
  for (const std::string& argument : options.sources) {
    std::string console;
    SourceReport report = processSource(options, argument, country, showConsole ? &console : nullptr, streams);
    if (showConsole && !console.empty()) streams.out(shownConsole(console) + "\n");
    streams.flush();
    if (textDiagnostics) {
      const tools::SourceLineMap lines(report.bytes);
      for (const GnuDiagnostic& diagnostic : report.diagnostics) {
        for (const std::string& line : gnuLines(diagnostic, style, report.read ? &lines : nullptr)) streams.err(line + "\n");
      }
    }
    failed = failed || report.outcome == SourceOutcome::Failed;
    reports.push_back(std::move(report));
  }
  const int status = failed ? StatusFailure : StatusSuccess;
  if (options.format == DiagnosticsFormat::Json) streams.out(jsonLog(reports));
  if (options.format == DiagnosticsFormat::Sarif) streams.out(sarifLog(reports, status));
  return status;
}

}  // namespace zolc::gnu
