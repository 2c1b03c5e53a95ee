#include "tools/zolc_gnu/gnu_diagnostics.h"

#include <utility>

#include "driver/entry_point.h"
#include "files/host_path.h"

namespace zolc::gnu {

namespace {

constexpr std::string_view UsageText = "usage: zolc-gnu SRCNAME[.EXT]";

}  // namespace

std::string gnuLine(std::string_view fileName, const ReportedDiagnostic& diagnostic) {
  std::string line(fileName);
  if (diagnostic.line != NoLineNumber) {
    line.push_back(':');
    line.append(std::to_string(diagnostic.line));
  }
  line.append(diagnostic.warning ? ": warning: " : ": error: ");
  line.append(renderedMessage(diagnostic.code, diagnostic.substitution));
  return line;
}

std::string reportedFileName(std::string_view argument, const Country& country) {
  const std::string completed = completeSourceName(std::string(argument));
  return resolveExistingPath(completed, country).value_or(completed);
}

GnuDiagnostics::GnuDiagnostics(Environment& environment, std::optional<std::string> argument)
    : country_(environment.country), argument_(std::move(argument)) {
  environment.diagnostics.observe([this](const ReportedDiagnostic& diagnostic) {
    if (!diagnostic.warning) errorSeen_ = true;
    lines_.push_back(gnuLine(fileName(), diagnostic));
  });
}

const std::string& GnuDiagnostics::fileName() {
  if (!fileName_) fileName_ = argument_ ? reportedFileName(*argument_, country_) : std::string();
  return *fileName_;
}

void GnuDiagnostics::finish(int exitCode) {
  switch (exitCode) {
    case ExitUsage:
      lines_.emplace_back(UsageText);
      break;
    case ExitNotFound:
      lines_.push_back(fileName() + ": error: source file not found");
      break;
    case ExitFailed:
      // A source that exists but does not open fails without a message.
      if (!errorSeen_) lines_.push_back(fileName() + ": error: source file could not be opened");
      break;
    default:
      break;
  }
}

}  // namespace zolc::gnu
