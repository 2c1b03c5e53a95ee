/*
 * Forms the path of a source's log and writes the report there piece by piece. The caller passes
 * the path in, and one flag carries the first failure through creation and writing to the commit,
 * so a log is committed only when all its text was accepted.
 */
#include "tools/zolc_gnu/log_files.h"

#include <cstring>
#include <filesystem>

#include "files/program_output.h"
#include "tools/zolc_gnu/diagnostic_logs.h"

namespace zolc::gnu {

bool logsToFiles(const GnuOptions& options) {
  return options.format == DiagnosticsFormat::JsonFile || options.format == DiagnosticsFormat::SarifFile;
}

std::string logFilePath(const GnuOptions& options, const std::string& sourceFile, bool fromStandardInput) {
  namespace fs = std::filesystem;
  std::string name = fs::path(sourceFile).filename().string();
  name += options.format == DiagnosticsFormat::SarifFile ? ".sarif" : ".json";
  // Left empty, the folder makes the log land in the current directory. With `-o out/a.zox` and
  // the source src/b.zos, the JSON log is out/b.zos.json.
  fs::path folder;
  if (options.outputDirectory) {
    folder = *options.outputDirectory;
  } else if (options.output && *options.output != "-") {
    folder = fs::path(*options.output).parent_path();
  } else if (!options.output && !fromStandardInput) {
    folder = fs::path(sourceFile).parent_path();
  }
  return (folder / name).string();
}

std::optional<std::string> writeLogFile(const GnuOptions& options, const SourceReport& report, const std::string& path,
                                        int exitStatus) {
  // Written as it is made, so that the log is never held whole.
  ProgramOutput output;
  bool written = output.create(path);
  if (written) {
    // Once a write fails, the short circuit drops all later text, though the writer still runs to
    // its end.
    DiagnosticLogWriter writer(options.format == DiagnosticsFormat::SarifFile ? LogFormat::Sarif : LogFormat::Json,
                               [&](std::string_view text) { written = written && output.write(text.data(), text.size()); });
    writer.add(report);
    writer.finish(exitStatus);
  }
  if (written && output.commit()) return std::nullopt;
  std::string error = "cannot write ";
  // EIO stands in when output holds no error number, since strerror(0) would describe success.
  error.append(path).append(": ").append(std::strerror(output.errorNumber() != 0 ? output.errorNumber() : EIO));
  return error;
}

}  // namespace zolc::gnu
