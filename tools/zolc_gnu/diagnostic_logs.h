// The diagnostics of a zolc-gnu run as one log for tools: zolc-gnu's own JSON
// (described by docs/zolc-gnu-diagnostics.schema.json) or SARIF 2.1.0.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lint/lint_catalog.h"
#include "tools/common/file_uri.h"
#include "tools/common/source_lines.h"
#include "tools/zolc_gnu/source_report.h"

namespace zolc::gnu {

enum class LogFormat { Json, Sarif };

// A log written as the sources are compiled: the entries of a source go out
// when its report is added, one diagnostic at a time, so that the log is
// never held whole. Only the rules met so far are kept, for the SARIF
// tool description that follows the results.
class DiagnosticLogWriter {
 public:
  using Output = std::function<void(std::string_view)>;
  DiagnosticLogWriter(LogFormat format, Output out);
  // False when memory ran out on the way: the source's entries then end
  // with one that says they are incomplete.
  bool add(const SourceReport& report);
  // Closes the log, which then ends with a newline.
  void finish(int exitStatus);

 private:
  bool addJson(const SourceReport& report);
  bool addSarif(const SourceReport& report);
  // One SARIF result; the rule of its code is entered when it is new.
  nlohmann::ordered_json sarifResult(const SourceReport& report, const tools::SourceLineMap& map,
                                     const GnuDiagnostic& d);

  LogFormat format_;
  Output out_;
  bool anySource_ = false;  // JSON: a source entry was written
  bool anyResult_ = false;  // SARIF: a result was written
  // SARIF: the rules in the order first met, a message's or a lint's, by their ids.
  struct Rule {
    std::optional<int> code;
    std::optional<lint::LintId> lint;
  };
  std::vector<Rule> rules_;
  std::map<std::string, std::size_t> ruleIndex_;
  // SARIF: the sources that could not be read, one each, for the invocation at the end.
  nlohmann::ordered_json notifications_ = nlohmann::ordered_json::array();
};

// A whole log at once. Both end with a newline.
std::string jsonLog(const std::vector<SourceReport>& reports);
std::string sarifLog(const std::vector<SourceReport>& reports, int exitStatus);

using tools::fileUri;

// The 1-based column in Unicode code points of the 1-based byte column on
// line (well-formed UTF-8 sequences count once, every other byte once).
int codePointColumn(std::string_view line, int byteColumn);

}  // namespace zolc::gnu
