// Diagnostics in the form editors parse ("FILE:LINE: error: MESSAGE").
//
// zolc's console shows a diagnostic as a framed message under a separate
// "Error in line number N" header and never names the file, which no editor
// can follow. zolc-gnu runs the same compile and repeats every diagnostic once
// more, one line each, in the GNU form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "base/diagnostics.h"
#include "base/environment.h"

namespace zolc::gnu {

// "FILE:LINE: error: MESSAGE", "warning:" for a warning, and "FILE: error: MESSAGE"
// for a diagnostic without a line number.
std::string gnuLine(std::string_view fileName, const ReportedDiagnostic& diagnostic);

// The name under which the GNU lines name the source of `zolc-gnu argument`:
// the argument with ".ZOS" appended where the compiler appends it, and with
// each component spelt as on disk when the typed spelling does not exist (so
// that `zolc-gnu hello` names hello.zos, the file an editor can open).
std::string reportedFileName(std::string_view argument, const Country& country);

// Collects the GNU lines of one run of the compiler in environment: every
// report becomes a line. It observes the environment's diagnostics, so it
// lives as long as the run does.
class GnuDiagnostics {
 public:
  // argument: the first command-line argument, none when there was none.
  GnuDiagnostics(Environment& environment, std::optional<std::string> argument);
  GnuDiagnostics(const GnuDiagnostics&) = delete;
  GnuDiagnostics& operator=(const GnuDiagnostics&) = delete;

  // Adds the lines for the outcomes the compiler reports without a message
  // (no argument, source not found, source not opened), from the exit code.
  void finish(int exitCode);

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Formed on first use, after the compiler has looked for the source.
  const std::string& fileName();

  const Country& country_;
  std::optional<std::string> argument_;
  std::optional<std::string> fileName_;
  std::vector<std::string> lines_;
  bool errorSeen_ = false;
};

}  // namespace zolc::gnu
