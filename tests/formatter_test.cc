// The formatter against the compiler: on every case file, example, bench
// source and many generated scripts (clean and broken, in two countries) the
// formatted text compiles to the same program bytes and messages, formatting
// it again changes nothing, and every quoted text and comment stays byte for
// byte. Then the proof at work on the changes it must turn down, and the
// messy script with its expected form.
#include "format/script_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "context/script_model.h"
#include "driver/buffer_compile.h"
#include "tests/support/random_program.h"

namespace zolc::format {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The defaults, and a country that reads dates day first and leaves bytes
// above 127 as they are (as a UTF-8 locale does).
std::vector<Country> countries() {
  Country dayFirst;
  dayFirst.setInfo(CountryInfo{1, '.'});
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = static_cast<unsigned char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
  }
  dayFirst.setUpperCaseTable(table);
  return {Country(), dayFirst};
}

// What the oracle compares beside the compile: the comments and the quoted
// texts of a script, in order (a comment without the blanks that end its line).
struct Untouchable {
  std::vector<std::string> comments;
  std::vector<std::string> quoted;
  bool operator==(const Untouchable&) const = default;
};

Untouchable untouchable(std::string_view source, const Country& country) {
  ScriptModel model;
  compileBuffer("", source, country, false, &model);
  Untouchable found;
  for (const ModelLine& line : model.lines) {
    const std::uint32_t codeEnd = line.comment.empty() ? line.text.end : line.comment.begin;
    std::string_view code = source.substr(line.text.begin, codeEnd - line.text.begin);
    for (std::size_t open; (open = code.find('"')) != std::string_view::npos;) {
      const std::size_t close = code.find('"', open + 1);
      found.quoted.emplace_back(code.substr(open, close == std::string_view::npos ? close : close - open + 1));
      if (close == std::string_view::npos) break;
      code.remove_prefix(close + 1);
    }
    if (!line.comment.empty()) {
      std::string comment(source.substr(line.comment.begin, line.comment.size()));
      while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t')) comment.pop_back();
      found.comments.push_back(comment);
    }
  }
  return found;
}

// Every property the formatter promises, for one source.
void expectProven(const std::string& source, const Country& country, const FormatOptions& options = {}) {
  const FormatResult result = formatScript(source, options, country);
  ASSERT_TRUE(result.failure.empty()) << result.failure;
  const BufferCompileResult before = compileBuffer("", source, country, false);
  const BufferCompileResult after = compileBuffer("", result.text, country, false);
  EXPECT_EQ(before.program, after.program);
  ASSERT_EQ(before.diagnostics.size(), after.diagnostics.size());
  for (std::size_t index = 0; index < before.diagnostics.size(); ++index) {
    EXPECT_EQ(before.diagnostics[index].code, after.diagnostics[index].code);
    EXPECT_EQ(before.diagnostics[index].substitution, after.diagnostics[index].substitution);
    // A source that does not compile keeps its lines, so its messages keep their numbers.
    if (!before.program) {
      EXPECT_EQ(before.diagnostics[index].line, after.diagnostics[index].line);
    }
  }
  EXPECT_EQ(untouchable(source, country), untouchable(result.text, country));
  const FormatResult again = formatScript(result.text, options, country);
  EXPECT_FALSE(again.changed) << "not idempotent";
  EXPECT_EQ(again.text, result.text);
}

TEST(FormatterProof, HoldsOnEveryCaseFileExampleAndTestScript) {
  std::vector<fs::path> sources = filesIn(fs::path(ZOLC_SOURCE_DIR) / "tests" / "cases", ".zos");
  for (const char* folder : {"examples", "tests/data"}) {
    const std::vector<fs::path> more = filesIn(fs::path(ZOLC_SOURCE_DIR) / folder, ".zos");
    sources.insert(sources.end(), more.begin(), more.end());
  }
  ASSERT_GT(sources.size(), 4u);
  for (const Country& country : countries()) {
    for (const fs::path& path : sources) {
      SCOPED_TRACE(path.filename().string());
      expectProven(readFile(path), country);
    }
  }
}

TEST(FormatterProof, HoldsOnTheBenchSources) {
  const std::vector<fs::path> sources = filesIn(ZOLC_BENCH_SOURCE_DIR, ".zos");
  if (sources.empty()) GTEST_SKIP() << "no bench sources (python3 bench/generate.py)";
  for (const fs::path& path : sources) {
    SCOPED_TRACE(path.filename().string());
    expectProven(readFile(path), Country());
  }
}

// A generated script made untidy: lines lower-cased, indented at random,
// with LF and CR LF mixed; with errors, a line now and then that fails.
std::string untidy(const std::string& script, std::uint32_t seed, bool withErrors) {
  std::mt19937 random(seed);
  std::string text;
  std::size_t start = 0;
  while (start < script.size()) {
    std::size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines without quotes or comments may be lower-cased whole.
    if (line.find_first_of("\"';") == std::string::npos && random() % 3 == 0) {
      std::transform(line.begin(), line.end(), line.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    }
    line.insert(0, random() % 4, random() % 2 ? ' ' : '\t');
    if (withErrors && random() % 17 == 0) text += "x = (1 +  2\r\n";
    if (withErrors && random() % 23 == 0) text += "printl   \"no\"\n";
    text += line + (random() % 2 ? "\r\n" : "\n");
    start = end + 1;
  }
  return text;
}

TEST(FormatterProof, HoldsOnGeneratedScriptsCleanAndBrokenInTwoCountries) {
  const std::vector<Country> inCountries = countries();
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string script = testing::randomProgram(seed);
    expectProven(script, inCountries[seed % 2]);
    expectProven(untidy(script, seed, false), inCountries[seed % 2]);
    expectProven(untidy(script, seed, true), inCountries[(seed + 1) % 2]);
  }
}

TEST(FormatterProof, HoldsWithEveryChoiceOfOptions) {
  FormatOptions tabsLowerDeclared;
  tabsLowerDeclared.indentStyle = IndentStyle::Tabs;
  tabsLowerDeclared.keywordCase = KeywordCase::Lower;
  tabsLowerDeclared.names = NameSpelling::AsDeclared;
  tabsLowerDeclared.lineEnds = LineEnds::CrLf;
  tabsLowerDeclared.maxBlankLines = 0;
  FormatOptions wideKeepLf;
  wideKeepLf.indentWidth = 8;
  wideKeepLf.keywordCase = KeywordCase::AsWritten;
  wideKeepLf.lineEnds = LineEnds::Lf;
  wideKeepLf.trimTrailingBlanks = false;
  for (std::uint32_t seed = 100; seed < 110; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string script = untidy(testing::randomProgram(seed), seed, seed % 2 == 0);
    expectProven(script, Country(), tabsLowerDeclared);
    expectProven(script, Country(), wideKeepLf);
  }
}

// The changes the proof must turn down, and what it keeps of the rest.
struct TurnedDown {
  const char* name;
  std::string source;
  std::vector<std::uint32_t> keptLines;
};

class ProofTurnsDown : public ::testing::TestWithParam<TurnedDown> {};

TEST_P(ProofTurnsDown, TheLinesWhoseChangeWouldAlterTheOutcome) {
  const TurnedDown& turned = GetParam();
  const FormatResult result = formatScript(turned.source, {});
  ASSERT_TRUE(result.failure.empty()) << result.failure;
  std::vector<std::uint32_t> kept;
  for (const KeptLine& line : result.keptLines) {
    kept.push_back(line.line);
    EXPECT_FALSE(line.reason.empty());
  }
  EXPECT_EQ(kept, turned.keptLines);
  EXPECT_TRUE(result.changed);
  expectProven(turned.source, Country());
}

// A line that formatting would push past the 2048-character cut.
std::string nearTheCut() {
  std::string line = "PRINTLN 1";
  while (line.size() < 2040) line += ",1";
  return "beep\n" + line + "\nbeep\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProofTurnsDown,
    ::testing::Values(
        TurnedDown{"LongLineCut", nearTheCut(), {2}},
        // Broken, so formatted within lines: a cut would move the messages after it.
        TurnedDown{"LongLineCutInABrokenSource", "x = (1 +  2\n" + nearTheCut() + "x = (1\n", {3}}),
    [](const ::testing::TestParamInfo<TurnedDown>& info) { return std::string(info.param.name); });

TEST(Formatter, ASourceThatDoesNotCompileKeepsItsLinesOrUnderStrictStaysAsItIs) {
  const std::string broken = "beep\n\n\n\nx = (1 +  2\n";
  const FormatResult formatted = formatScript(broken, {});
  EXPECT_FALSE(formatted.compiles);
  EXPECT_EQ(formatted.text, "BEEP\n\n\n\nx = (1 +  2\n");
  FormatOptions strict;
  strict.strict = true;
  const FormatResult left = formatScript(broken, strict);
  EXPECT_FALSE(left.failure.empty());
  EXPECT_EQ(left.text, broken);
  EXPECT_FALSE(left.changed);
}

// A refused statement can read otherwise once laid out: the blank that the
// spacing puts after `step` makes " STEP " of it. The source is laid out
// until it settles, so that formatting the result changes nothing.
TEST(Formatter, ASourceThatDoesNotCompileIsLaidOutUntilItSettles) {
  const FormatResult formatted = formatScript("for \x16i=1 to 3 step+x(g)\n", {});
  EXPECT_FALSE(formatted.compiles);
  EXPECT_EQ(formatted.text, "FOR \x16i = 1 TO 3 STEP +x(g)\n");
  EXPECT_FALSE(formatScript(formatted.text, {}).changed);
}

TEST(Formatter, FormattedTextAndInvalidOptionsChangeNothing) {
  const FormatResult tidy = formatScript("BEEP\r\nPRINTLN 1, 2\r\n", {});
  EXPECT_FALSE(tidy.changed);
  EXPECT_TRUE(tidy.keptLines.empty());
  FormatOptions wide;
  wide.indentWidth = MaxIndentWidth + 1;
  const FormatResult refused = formatScript("beep\n", wide);
  EXPECT_FALSE(refused.failure.empty());
  EXPECT_EQ(refused.text, "beep\n");
  EXPECT_TRUE(formatScript("", {}).text.empty());
  // The blanks that end a quoted text left open are inside the quotes.
  EXPECT_EQ(formatScript("beep\n  x = \"open   \n", {}).text, "BEEP\nx = \"open   \n");
  EXPECT_EQ(formatScript("beep  \n\x1A  rest, not read  \n", {}).text, "BEEP\n\x1A  rest, not read  \n");
}

TEST(Formatter, OnlyTheSelectedLinesChange) {
  FormatOptions selection;
  selection.firstLine = 2;
  selection.lastLine = 3;
  EXPECT_EQ(formatScript("beep\nbeep\n\n\n\nbeep\n", selection).text, "beep\nBEEP\n\n\n\nbeep\n");
}

TEST(Formatter, TheMessyScriptBecomesItsExpectedForm) {
  const fs::path folder = fs::path(ZOLC_SOURCE_DIR) / "tests" / "data";
  const std::string messy = readFile(folder / "formatter_messy.zos");
  const std::string expected = readFile(folder / "formatter_tidy.zos");
  ASSERT_FALSE(messy.empty());
  const FormatResult result = formatScript(messy, {});
  EXPECT_EQ(result.text, expected);
  EXPECT_TRUE(result.keptLines.empty());
  expectProven(messy, Country());
}

}  // namespace
}  // namespace zolc::format
