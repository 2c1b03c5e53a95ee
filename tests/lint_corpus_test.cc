// The lints over every script the project has: the shipped examples give no
// finding (they are meant to be free of these mistakes), and the case files,
// the hostile sources and generated programs of the whole language lint
// without a crash and give the same findings on a second run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/buffer_compile.h"
#include "lint/lint_catalog.h"
#include "lint/script_lints.h"
#include "tests/support/feature_program.h"
#include "tests/support/random_program.h"
#include "tests/support/test_files.h"

namespace zolc {
namespace {

struct Linted {
  bool compiled = false;
  std::vector<lint::LintFinding> findings;
};

Linted lintedSource(const std::string& source) {
  Linted result;
  ScriptModel model;
  const BufferCompileResult compiled = compileBuffer("CORPUS.ZOS", source, Country(), false, &model);
  if (!compiled.program) return result;
  result.compiled = true;
  result.findings = lint::lintScript(source, model, *compiled.program);
  // Deterministic: a second run gives the same.
  const std::vector<lint::LintFinding> again = lint::lintScript(source, model, *compiled.program);
  EXPECT_EQ(again.size(), result.findings.size());
  for (std::size_t i = 0; i < std::min(again.size(), result.findings.size()); ++i) {
    EXPECT_EQ(again[i].message, result.findings[i].message);
    EXPECT_EQ(again[i].span, result.findings[i].span);
  }
  // Every finding points into the source.
  for (const lint::LintFinding& finding : result.findings) {
    EXPECT_LE(finding.span.begin, finding.span.end);
    EXPECT_LE(finding.span.end, source.size()) << finding.message;
  }
  return result;
}

TEST(LintCorpus, ShippedExamplesGiveNoFinding) {
  for (const auto& path : testing::sourcesIn({"examples"})) {
    const Linted result = lintedSource(testing::contents(path.string()));
    EXPECT_TRUE(result.compiled) << path;
    std::string shown;
    for (const lint::LintFinding& finding : result.findings) {
      shown += std::string(lint::lintKind(finding.lint).code) + " " + finding.message + "\n";
    }
    EXPECT_TRUE(result.findings.empty()) << path << "\n" << shown;
  }
}

TEST(LintCorpus, CaseFilesAndHostileSourcesLintWithoutCrashing) {
  int compiled = 0;
  for (const auto& path : testing::sourcesIn({"tests/cases", "tests/data", "tests/torture"})) {
    compiled += lintedSource(testing::contents(path.string())).compiled ? 1 : 0;
  }
  EXPECT_GT(compiled, 0);
}

TEST(LintCorpus, GeneratedProgramsLintWithoutCrashing) {
  int compiled = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    compiled += lintedSource(testing::randomProgram(seed)).compiled ? 1 : 0;
    compiled += lintedSource(testing::featureProgram(seed, false).source).compiled ? 1 : 0;
  }
  EXPECT_GT(compiled, 40);
}

}  // namespace
}  // namespace zolc
