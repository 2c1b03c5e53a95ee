/*
 * Checks the column and URI helpers on their own, then the two log formats through jsonLog and
 * sarifLog. The log tests build SourceReport values by hand, so nothing is compiled, and render
 * the same reports in both formats. The finished text is parsed back before single fields are
 * compared. As the writer emits brackets and commas piecemeal, a misplaced separator already fails
 * in the parse, which throws.
 */
#include "tools/zolc_gnu/diagnostic_logs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zolc::gnu {
namespace {

TEST(SarifColumns, CountCodePoints) {
  struct Case {
    std::string line;
    int byteColumn;
    int codePointColumn;
  };
  // In the first accented case 13 bytes precede byte column 14, but the two é take two bytes each,
  // so 11 code points precede it and the column is 12. Past the end, "A" gives column 2 and the
  // three remaining bytes add one each, giving 5.
  const std::vector<Case> cases = {
      {"PRINT A", 7, 7},
      {"PRINT \"\xC3\xA9t\xC3\xA9\", B", 14, 12},     // two-byte é counts once
      {"PRINT \"\xE9t\xE9\", B", 12, 12},             // bytes that are not UTF-8 count once each
      {"\xF0\x9F\x98\x80 X", 6, 3},                   // a four-byte sequence
      {"\xC3", 2, 2},                                 // a sequence cut short
      {"A", 5, 5},                                    // past the end: bytes
  };
  for (const Case& c : cases) EXPECT_EQ(codePointColumn(c.line, c.byteColumn), c.codePointColumn) << c.line;
}

// A relative path stays a relative reference; only an absolute one gains the file scheme. Slashes
// stay as separators, and é is escaped byte by byte.
TEST(SarifUris, EncodeWhatAUriCannotHold) {
  EXPECT_EQ(fileUri("menu.zos"), "menu.zos");
  EXPECT_EQ(fileUri("my scripts/bad #1.zos"), "my%20scripts/bad%20%231.zos");
  EXPECT_EQ(fileUri("/srv/board/M\xC3\xA9nu.zos"), "file:///srv/board/M%C3%A9nu.zos");
}

TEST(DiagnosticLogs, CarryEveryDiagnosticAndNote) {
  SourceReport report;
  report.file = "t.zos";
  report.read = true;
  report.bytes = "X\n:START\n:START\n";
  report.diagnostics.push_back(
      {"t.zos", 3, 2, Severity::Error, 7, "", "Label already used (START)", {{2, 2, "first defined here"}}});
  // With read left unset and no message code, addSarif turns this diagnostic into a notification,
  // while the JSON log still lists it under its source.
  SourceReport missing;
  missing.file = "nosuch";
  missing.diagnostics.push_back({"", 0, 0, Severity::Error, std::nullopt, "source-not-read", "nosuch: No such file or directory", {}});

  const auto json = nlohmann::json::parse(jsonLog({report, missing}));
  EXPECT_EQ(json["sources"][0]["outcome"], "failed");
  EXPECT_EQ(json["sources"][0]["diagnostics"][0]["code"], "Z7");
  EXPECT_EQ(json["sources"][0]["diagnostics"][0]["notes"][0]["line"], 2);
  EXPECT_EQ(json["sources"][1]["diagnostics"][0]["code"], "source-not-read");
  EXPECT_TRUE(json["sources"][1]["diagnostics"][0]["line"].is_null());

  const auto sarif = nlohmann::json::parse(sarifLog({report, missing}, 1));
  const auto& run = sarif["runs"][0];
  EXPECT_EQ(run["columnKind"], "unicodeCodePoints");
  EXPECT_EQ(run["tool"]["driver"]["rules"][0]["id"], "Z7");
  EXPECT_EQ(run["results"][0]["locations"][0]["physicalLocation"]["region"]["startLine"], 3);
  EXPECT_EQ(run["results"][0]["relatedLocations"][0]["message"]["text"], "first defined here");
  EXPECT_EQ(run["tool"]["driver"]["rules"][0]["fullDescription"]["text"].get<std::string>().empty(), false);
  // A source that was not found is the run's failure, not a finding.
  EXPECT_EQ(run["results"].size(), 1u);
  // executionSuccessful is false because a notification exists, not because the exit status passed
  // is 1.
  const auto& invocation = run["invocations"][0];
  EXPECT_EQ(invocation["executionSuccessful"], false);
  EXPECT_EQ(invocation["toolExecutionNotifications"][0]["descriptor"]["id"], "source-not-read");
  EXPECT_EQ(invocation["toolExecutionNotifications"][0]["message"]["text"], "nosuch: No such file or directory");
}

// A lint's finding carries its code; its SARIF rule comes from its page.
TEST(DiagnosticLogs, CarryLintFindingsWithTheirRules) {
  SourceReport report;
  report.file = "t.zos";
  report.read = true;
  report.bytes = "GOTO X\nPRINTLN 1\n:X\nEND\n";
  GnuDiagnostic finding{"t.zos", 2, 1, Severity::Warning, std::nullopt, "", "this statement is never reached", {}};
  // The lint id alone selects the code and the rule here, as both the message code and the rule
  // name are empty.
  finding.lint = lint::LintId::UnreachableCode;
  report.lints.push_back(finding);

  const auto json = nlohmann::json::parse(jsonLog({report}));
  EXPECT_EQ(json["sources"][0]["diagnostics"][0]["code"], "L103");

  const auto sarif = nlohmann::json::parse(sarifLog({report}, 0));
  const auto& run = sarif["runs"][0];
  EXPECT_EQ(run["results"][0]["ruleId"], "L103");
  // Rules are numbered from 0 in the order first met.
  EXPECT_EQ(run["results"][0]["ruleIndex"], 0);
  const auto& rule = run["tool"]["driver"]["rules"][0];
  EXPECT_EQ(rule["id"], "L103");
  EXPECT_EQ(rule["name"], "unreachable-code");
  const std::string help = rule["help"]["markdown"];
  EXPECT_NE(help.find(lint::lintKind(lint::LintId::UnreachableCode).example), std::string::npos);
  EXPECT_NE(help.find(lint::lintKind(lint::LintId::UnreachableCode).fixed), std::string::npos);
  EXPECT_NE(rule["fullDescription"]["text"].get<std::string>().find("never runs"), std::string::npos);
  EXPECT_TRUE(rule["helpUri"].get<std::string>().ends_with("/L103.md"));
}

}  // namespace
}  // namespace zolc::gnu
