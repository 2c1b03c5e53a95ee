// One run of zolc-gnu over its sources, in order.
#pragma once

#include <vector>

#include "base/country.h"
#include "tools/zolc_gnu/command_line.h"
#include "tools/zolc_gnu/source_report.h"

namespace zolc::gnu {

// Exit statuses, as gcc's.
inline constexpr int StatusSuccess = 0;
inline constexpr int StatusFailure = 1;
inline constexpr int StatusUsage = 2;

// Reads, compiles and writes one source; prints nothing.
// country: the settings of the run, as zolc's entry point makes them.
SourceReport processSource(const GnuOptions& options, const std::string& argument, const Country& country,
                           std::string* console);

// Processes every source: console text on standard output (unless quiet, or
// a log or the program goes there), the text diagnostics on standard error
// as each source is done, or one log on standard output at the end.
// Returns the exit status.
int runSources(const GnuOptions& options, const Country& country);

}  // namespace zolc::gnu
