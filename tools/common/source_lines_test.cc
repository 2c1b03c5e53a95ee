/*
 * Checks the line splitting against a table of sources, comparing the full list of lines and then
 * the lookups just outside the range.
 */
#include "tools/common/source_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolc::tools {
namespace {

TEST(SourceLineMap, EndsLinesAsTheSourceReaderDoes) {
  struct Case {
    std::string source;
    std::vector<std::string> lines;
  };
  // `\n\r\n\r` holds three ends (LF, CR LF, CR) and so three empty lines. The literal after `\x1a`
  // is split because B is a hex digit and would otherwise be read as part of the escape.
  const std::vector<Case> cases = {
      {"", {}},
      {"A", {"A"}},
      {"A\r\nB\rC\nD", {"A", "B", "C", "D"}},
      {"A\r\n", {"A"}},
      {"\n\r\n\r", {"", "", ""}},
      {"A\r\rB", {"A", "", "B"}},
      {"A\n\x1a" "B\r\nC\r\n", {"A"}},
      {std::string(5000, 'X') + "\r\nPRINT A", {std::string(5000, 'X'), "PRINT A"}},
  };
  for (const Case& c : cases) {
    // The map keeps views into c.source, which the table holds for longer than the map lives.
    const SourceLineMap map(c.source);
    std::vector<std::string> lines;
    for (int line = 1; line <= map.lineCount(); ++line) lines.emplace_back(map.lineText(line));
    // Only the first 20 characters are shown on a failure, as one source is over 5000 long.
    EXPECT_EQ(lines, c.lines) << c.source.substr(0, 20);
    EXPECT_EQ(map.lineText(0), "");
    EXPECT_EQ(map.lineText(map.lineCount() + 1), "");
  }
}

}  // namespace
}  // namespace zolc::tools
