#include "tools/zolc_gnu/gnu_run.h"

#include <new>
#include <optional>
#include <string_view>

#include "driver/buffer_compile.h"
#include "program/program_checker.h"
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

}  // namespace

namespace {

// Compiles one source and writes what it gives: the console (when shown)
// and the diagnostics, as text or into the log.
void reportSource(const GnuOptions& options, const std::string& argument, const Country& country, bool showConsole,
                  std::optional<DiagnosticLogWriter>& log, tools::TextStreams& streams, bool& failed) {
  std::string console;
  const SourceReport report = processSource(options, argument, country, showConsole ? &console : nullptr, streams);
  if (showConsole && !console.empty()) streams.out(shownConsole(console) + "\n");
  streams.flush();
  if (log) {
    if (!log->add(report)) failed = true;
  } else {
    for (const GnuDiagnostic& diagnostic : report.diagnostics) {
      for (const std::string& line : gnuLines(diagnostic)) streams.err(line + "\n");
    }
  }
  failed = failed || report.outcome == SourceOutcome::Failed;
}

// Memory ran out for a source outside the compile, which reports it itself:
// the source is named, and the next one is compiled.
void reportOutOfMemory(const GnuOptions& options, const std::string& argument,
                       std::optional<DiagnosticLogWriter>& log, tools::TextStreams& streams) {
  SourceReport report;
  report.file = argument == "-" ? options.stdinName : argument;
  report.diagnostics.push_back(fileError(report.file, "out-of-memory", "compile failed: out of memory"));
  if (log) {
    log->add(report);
  } else {
    for (const std::string& line : gnuLines(report.diagnostics.front())) streams.err(line + "\n");
  }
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
  report.diagnostics = gnuDiagnostics(report.file, report.bytes, compiled.diagnostics, options.warningsAreErrors, country);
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
    error = standardOutputRefusal(input.file);
    if (!error) {
      streams.out(std::string_view(reinterpret_cast<const char*>(compiled.program->data()), compiled.program->size()));
    }
  } else {
    target = options.output           ? *options.output
             : options.outputDirectory ? inDirectoryPath(*options.outputDirectory, input.completedName, country)
                                       : besideSourcePath(input.completedName, country);
    error = writeProgram(target, *compiled.program, input.file,
                         options.output ? TargetChoice::Named : TargetChoice::Formed);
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
  const bool showConsole = !options.quiet && textDiagnostics && options.output != "-";
  std::optional<DiagnosticLogWriter> log;
  if (!textDiagnostics) {
    log.emplace(options.format == DiagnosticsFormat::Json ? LogFormat::Json : LogFormat::Sarif,
                [&streams](std::string_view text) { streams.out(text); });
  }
  bool failed = false;
  // Each source's report goes out before the next source is read: nothing is
  // kept from one source to the next.
  for (const std::string& argument : options.sources) {
    try {
      reportSource(options, argument, country, showConsole, log, streams, failed);
    } catch (const std::bad_alloc&) {
      failed = true;
      reportOutOfMemory(options, argument, log, streams);
    }
  }
  const int status = failed ? StatusFailure : StatusSuccess;
  if (log) log->finish(status);
  return status;
}

}  // namespace zolc::gnu
