// One run of zolc-gnu over its sources, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/country.h"
#include "tools/common/standard_streams.h"
#include "tools/zolc_gnu/command_line.h"
#include "tools/zolc_gnu/source_report.h"

namespace zolc::gnu {

// Exit statuses, as gcc's; a write error on standard output or error is
// tools::StatusWriteError.
inline constexpr int StatusSuccess = 0;
inline constexpr int StatusFailure = 1;
inline constexpr int StatusUsage = 2;

// Reads, compiles and writes one source; prints nothing but the program of
// `-o -`, which goes to streams' standard output.
// country: the settings of the run, as zolc's entry point makes them.
SourceReport processSource(const GnuOptions& options, const std::string& argument, const Country& country,
                           std::string* console, tools::TextStreams& streams);

// Processes every source (options.jobs at once, in threads) and hands each
// report, with its console when withConsole, to finish in the order of the
// sources, on the calling thread.
void forEachSource(const GnuOptions& options, const Country& country, tools::TextStreams& streams, bool withConsole,
                   const std::function<void(std::size_t, SourceReport, const std::string&)>& finish);

// Processes every source: console text on standard output (unless quiet, or
// a log or the program goes there), the text diagnostics on standard error
// as each source is done, or one log on standard output at the end.
// Returns the exit status; what could not be written is for streams to tell.
int runSources(const GnuOptions& options, const Country& country, tools::TextStreams& streams);

}  // namespace zolc::gnu
