#include "tools/zolc_gnu/gnu_run.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "driver/buffer_compile.h"
#include "files/signal_cleanup.h"
#include "program/program_checker.h"
#include "tools/common/source_lines.h"
#include "tools/zolc_gnu/diagnostic_logs.h"
#include "tools/zolc_gnu/lint_diagnostics.h"
#include "tools/zolc_gnu/log_files.h"
#include "tools/zolc_gnu/program_target.h"
#include "tools/zolc_gnu/source_input.h"

namespace zolc::gnu {

namespace {

// Leaves line, column and code unset and severity at its default, Error. With an empty file,
// gnuLines puts zolc-gnu in front instead.
GnuDiagnostic fileError(std::string file, std::string rule, std::string message) {
  GnuDiagnostic diagnostic;
  diagnostic.file = std::move(file);
  diagnostic.rule = std::move(rule);
  diagnostic.message = std::move(message);
  return diagnostic;
}

bool hasError(const SourceReport& report) {
  const auto isError = [](const auto& d) { return d.severity == Severity::Error; };
  return std::any_of(report.compiled.shown.begin(), report.compiled.shown.end(), isError) ||
         std::any_of(report.lints.begin(), report.lints.end(), isError) ||
         std::any_of(report.diagnostics.begin(), report.diagnostics.end(), isError);
}

// The console as zolc shows it, but with the source's control bytes escaped:
// only its own line ends and the spinner's backspaces stay.
std::string shownConsole(std::string_view console) {
  std::string shown;
  std::size_t start = 0;
  // Runs one step past the last character so that text after the final line end is shown too.
  // "AB\nC" gives "AB", the line end, then "C" at i = 4.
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

// The file the program of the source completedName is written to (not for -o -).
std::string programTarget(const GnuOptions& options, const std::string& completedName, const Country& country) {
  if (options.output) return *options.output;
  if (options.outputDirectory) return inDirectoryPath(*options.outputDirectory, completedName, country);
  return besideSourcePath(completedName, country);
}

// The file path finally names: absolute, its folders and a chain of symbolic
// links at its end followed, as the program's writer follows them (a link to
// a file not made yet included).
std::string finalPath(const std::string& path) {
  constexpr int MaxLinksFollowed = 40;
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path file = fs::absolute(path, error);
  if (error) return path;
  for (int followed = 0; followed < MaxLinksFollowed && fs::is_symlink(file, error); ++followed) {
    const fs::path link = fs::read_symlink(file, error);
    if (error) break;
    file = link.is_absolute() ? link : file.parent_path() / link;
  }
  const fs::path folder = fs::weakly_canonical(file.parent_path(), error);
  return error ? file.lexically_normal().string() : (folder / file.filename()).string();
}

// Sources whose programs or log files would go to the same file, each
// reported with the others named; none when every file has a source of its own.
std::vector<SourceReport> outputCollisions(const GnuOptions& options, const Country& country) {
  struct Planned {
    std::string source;
    std::string target;
    std::string finalTarget;
  };
  std::vector<Planned> planned;
  std::map<std::string, int> writers;
  const auto plan = [&](const std::string& source, std::string target) {
    std::string finalTarget = finalPath(target);
    ++writers[finalTarget];
    planned.push_back({source, std::move(target), std::move(finalTarget)});
  };
  for (const std::string& argument : options.sources) {
    if (argument == "-") {
      if (logsToFiles(options)) plan(options.stdinName, logFilePath(options, options.stdinName, true));
      continue;
    }
    const std::optional<SourceLocation> location = findSource(argument, country);
    if (!location) continue;  // reported as not found when its turn comes
    if (!options.checkOnly && !options.output) plan(location->hostPath, programTarget(options, location->completedName, country));
    if (logsToFiles(options)) plan(location->hostPath, logFilePath(options, location->hostPath, false));
  }
  std::vector<SourceReport> reports;
  for (const Planned& source : planned) {
    if (writers[source.finalTarget] < 2) continue;
    std::string others;
    for (const Planned& other : planned) {
      if (&other == &source || other.finalTarget != source.finalTarget) continue;
      if (!others.empty()) others += ", ";
      others += other.source;
    }
    SourceReport report;
    report.file = source.source;
    std::string message = source.target;
    message.append(" would also be written for ").append(others).append("; nothing was written");
    report.diagnostics.push_back(fileError(report.file, "output-collision", std::move(message)));
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace

namespace {

// Memory ran out for a source outside the compile, which reports it itself:
// the source is named, and the next one is compiled.
SourceReport outOfMemoryReport(const GnuOptions& options, const std::string& argument) {
  SourceReport report;
  report.file = argument == "-" ? options.stdinName : argument;
  report.diagnostics.push_back(fileError(report.file, "out-of-memory", "compile failed: out of memory"));
  return report;
}

// The same when memory ran out while the report was given.
void reportOutOfMemory(const GnuOptions& options, const std::string& argument,
                       std::optional<DiagnosticLogWriter>& log, tools::TextStreams& streams) {
  const SourceReport report = outOfMemoryReport(options, argument);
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

  // The console is kept only when it is shown: it can be many times the source's size.
  // The model places the diagnostics and feeds the lints; only the
  // diagnostics' compact records are kept. A source whose model would not fit
  // the tool's memory bound gets its diagnostics at their lines, without
  // columns or notes, and no lints. Recording costs about as much as a
  // compile again, so a source without lints to run is compiled without one
  // first, and again with one only when it has diagnostics to place (the
  // compile is deterministic: the second says what the first said).
  const bool linting = !options.warnings.shownLints().empty();
  ScriptModel model;
  BufferCompileResult compiled = compileBuffer(report.file, report.bytes, country, console != nullptr,
                                               linting ? &model : nullptr, modelByteLimitFor(report.bytes));
  if (!linting && !compiled.diagnostics.empty() && !compiled.outOfMemory) {
    compiled = BufferCompileResult{};  // its diagnostics go before the second compile's come
    compiled = compileBuffer(report.file, report.bytes, country, console != nullptr, &model,
                             modelByteLimitFor(report.bytes));
  }
  report.compiled = compiledDiagnostics(std::move(compiled.diagnostics), model, report.bytes, options.warnings, country);
  if (console != nullptr) *console = std::move(compiled.console);
  const bool programMade = compiled.program.has_value();
  if (linting && programMade && model.complete) {
    report.lints = lintDiagnostics(report.file, report.bytes, model, *compiled.program, options.warnings, country);
  }
  model = ScriptModel{};
  if (compiled.outOfMemory || (!programMade && !hasError(report))) {
    // Only memory running out fails a compile without even the summary; and
    // when it ran out, what was reported may not say so.
    report.diagnostics.push_back(fileError(report.file, "out-of-memory", "compile failed: out of memory"));
  }
  if (!programMade || hasError(report)) return report;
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
    target = programTarget(options, input.completedName, country);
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

namespace {

// processSource, or the report that memory ran out.
SourceReport compiledSource(const GnuOptions& options, const std::string& argument, const Country& country,
                            std::string* console, tools::TextStreams& streams) {
  try {
    return processSource(options, argument, country, console, streams);
  } catch (const std::bad_alloc&) {
    return outOfMemoryReport(options, argument);
  }
}

}  // namespace

void forEachSource(const GnuOptions& options, const Country& country, tools::TextStreams& streams, bool withConsole,
                   const std::function<void(std::size_t, SourceReport, const std::string&)>& finish) {
  const std::size_t count = options.sources.size();
  const std::size_t workers = std::min<std::size_t>(options.jobs, count);
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      std::string console;
      finish(i, compiledSource(options, options.sources[i], country, withConsole ? &console : nullptr, streams),
             console);
    }
    return;
  }
  // Workers take the sources in order, but only while fewer than `workers`
  // compiles are held (running, or done and not yet handed on); this thread
  // hands them on in order.
  struct Done {
    SourceReport report;
    std::string console;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::size_t, Done> done;
  std::size_t nextToStart = 0;
  std::size_t nextToFinish = 0;
  const SignalWatcher watcher;
  std::vector<std::jthread> threads;
  for (std::size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (;;) {
        std::unique_lock held(lock);
        changed.wait(held, [&] { return nextToStart >= count || nextToStart - nextToFinish < workers; });
        if (nextToStart >= count) return;
        const std::size_t index = nextToStart++;
        held.unlock();
        Done result;
        result.report = compiledSource(options, options.sources[index], country,
                                       withConsole ? &result.console : nullptr, streams);
        held.lock();
        done.emplace(index, std::move(result));
        changed.notify_all();
      }
    });
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::unique_lock held(lock);
    changed.wait(held, [&] { return done.contains(i); });
    Done result = std::move(done.at(i));
    done.erase(i);
    held.unlock();
    finish(i, std::move(result.report), result.console);
    held.lock();
    ++nextToFinish;
    changed.notify_all();
  }
  threads.clear();  // joined before the watcher goes
}

int runSources(const GnuOptions& options, const Country& country, tools::TextStreams& streams) {
  const bool showConsole = options.console;
  const TextStyle style{colourWanted(options.colour), options.showCaret};
  std::optional<DiagnosticLogWriter> log;
  if (options.format == DiagnosticsFormat::Json || options.format == DiagnosticsFormat::Sarif) {
    log.emplace(options.format == DiagnosticsFormat::Json ? LogFormat::Json : LogFormat::Sarif,
                [&streams](std::string_view text) { streams.out(text); });
  }
  bool failed = false;
  const auto showDiagnostics = [&](const SourceReport& report) {
    if (log) {
      if (!log->add(report)) failed = true;
      return;
    }
    if (logsToFiles(options)) return;
    const tools::SourceLineMap lines(report.bytes);
    forEachDiagnostic(report, [&](const GnuDiagnostic& diagnostic) {
      for (const std::string& line : gnuLines(diagnostic, style, report.read ? &lines : nullptr)) streams.err(line + "\n");
    });
  };
  // A program that would replace another's: the run is refused before anything is written.
  const std::vector<SourceReport> collisions = outputCollisions(options, country);
  for (const SourceReport& report : collisions) {
    failed = true;
    if (!logsToFiles(options)) {
      showDiagnostics(report);
      continue;
    }
    // With log files nothing is written at all: the refusal goes to standard error.
    for (const GnuDiagnostic& diagnostic : report.diagnostics) streams.err(gnuLines(diagnostic).front() + "\n");
  }
  // Each source's report goes out before the next one's: nothing is kept
  // from one source to the next but the -j window.
  const auto finish = [&](std::size_t index, const SourceReport& report, const std::string& console) {
    try {
      if (showConsole && !console.empty()) streams.out(shownConsole(console) + "\n");
      streams.flush();
      showDiagnostics(report);
      const bool sourceFailed = report.outcome == SourceOutcome::Failed;
      failed = failed || sourceFailed;
      if (!logsToFiles(options)) return;
      const std::string path = logFilePath(options, report.file, options.sources[index] == "-");
      if (const auto error = writeLogFile(options, report, path, sourceFailed ? StatusFailure : StatusSuccess)) {
        streams.err("zolc-gnu: error: " + escapedText(*error) + "\n");
        failed = true;
      }
    } catch (const std::bad_alloc&) {
      failed = true;
      reportOutOfMemory(options, options.sources[index], log, streams);
    }
  };
  if (collisions.empty()) forEachSource(options, country, streams, showConsole, finish);
  const int status = failed ? StatusFailure : StatusSuccess;
  if (log) log->finish(status);
  return status;
}

}  // namespace zolc::gnu
