// The log files of -fdiagnostics-format=json-file and sarif-file: one per
// source, named after it, where its program goes.
#pragma once

#include <optional>
#include <string>

#include "tools/zolc_gnu/command_line.h"
#include "tools/zolc_gnu/source_report.h"

namespace zolc::gnu {

bool logsToFiles(const GnuOptions& options);

// The log file of the source named sourceFile in the diagnostics (as found,
// as typed when not found, or the name of standard input): its file name and
// ".sarif" or ".json", as gcc 13 forms it, in --output-dir, beside the -o
// file, beside the source, or in the current folder with -o - and for
// standard input.
std::string logFilePath(const GnuOptions& options, const std::string& sourceFile, bool fromStandardInput);

// Writes the report's log to its file; an error text when that fails.
// exitStatus: the status of this source alone.
std::optional<std::string> writeLogFile(const GnuOptions& options, const SourceReport& report, const std::string& path,
                                        int exitStatus);

}  // namespace zolc::gnu
