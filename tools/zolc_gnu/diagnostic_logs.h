// The diagnostics of a zolc-gnu run as one log for tools: zolc-gnu's own JSON
// (described by docs/zolc-gnu-diagnostics.schema.json) or SARIF 2.1.0.
#pragma once

#include <string>
#include <vector>

#include "tools/zolc_gnu/source_report.h"

namespace zolc::gnu {

// Both end with a newline.
std::string jsonLog(const std::vector<SourceReport>& reports);
std::string sarifLog(const std::vector<SourceReport>& reports, int exitStatus);

// A relative path as a URI reference, an absolute one as a file: URI, with
// every byte outside the unreserved characters and '/' percent-encoded.
std::string fileUri(std::string_view path);

// The 1-based column in Unicode code points of the 1-based byte column on
// line (well-formed UTF-8 sequences count once, every other byte once).
int codePointColumn(std::string_view line, int byteColumn);

}  // namespace zolc::gnu
