// zolc-gnu and the language server place a compile's diagnostics alike: the
// same line, column, code, severity and notes for the same source, as both
// read them from the script model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driver/buffer_compile.h"
#include "tests/support/random_program.h"
#include "tools/common/diagnostic_code.h"
#include "tools/lsp/language_server.h"
#include "tools/lsp/message_framing.h"
#include "tools/zolc_gnu/gnu_diagnostics.h"

namespace zolc {
namespace {

using nlohmann::json;

// One diagnostic as both tools can show it: 1-based line and byte column
// (zolc-gnu's "no column" is the whole line, from column 1, in an editor),
// code, whether an error, and each note as line, column and text.
struct Shown {
  int line = 0;
  int column = 0;
  std::string code;
  bool error = true;
  std::vector<std::tuple<int, int, std::string>> notes;
  friend bool operator<(const Shown& a, const Shown& b) {
    return std::tie(a.line, a.column, a.code) < std::tie(b.line, b.column, b.code);
  }
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::string describe(const std::vector<Shown>& list) {
  std::ostringstream out;
  for (const Shown& d : list) {
    out << d.line << ":" << d.column << " " << d.code << (d.error ? " error" : " warning");
    for (const auto& [line, column, text] : d.notes) out << " [note " << line << ":" << column << " " << text << "]";
    out << "\n";
  }
  return out.str();
}

// zolc-gnu's diagnostics that have a line (the others have none in an editor).
std::vector<Shown> gnuShown(const std::string& source) {
  ScriptModel model;
  const BufferCompileResult compiled = compileBuffer("t.zos", source, Country(), false, &model);
  std::vector<Shown> shown;
  for (const gnu::GnuDiagnostic& d : gnu::gnuDiagnostics("t.zos", compiled.diagnostics, model, source)) {
    if (d.line == 0) continue;
    Shown entry{d.line, std::max(d.column, 1), tools::codeName(*d.code), d.severity == gnu::Severity::Error, {}};
    for (const gnu::GnuNote& note : d.notes) entry.notes.emplace_back(note.line, note.column, note.message);
    shown.push_back(std::move(entry));
  }
  std::sort(shown.begin(), shown.end());
  return shown;
}

// The language server's, with UTF-8 positions so that columns are bytes;
// withoutLine: how many of the compile's messages have no line.
std::vector<Shown> lspShown(const std::string& source, int& withoutLine) {
  lsp::LanguageServer server;
  const auto now = lsp::Clock::now();
  const auto send = [&](const json& message) { server.handleMessage(message.dump(), now); };
  send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
        {"params", {{"capabilities", {{"general", {{"positionEncodings", {"utf-8"}}}}}},
                    // The compiler's own diagnostics: zolc-gnu shows no lint by default.
                    {"initializationOptions", {{"diagnosticsDelay", 0}, {"lints", "none"}}}}}});
  send({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
        {"params", {{"textDocument", {{"uri", "file:///t.zos"}, {"languageId", "zolc"}, {"version", 1}, {"text", source}}}}}});
  server.publishDueDiagnostics(now);
  lsp::FrameReader reader;
  reader.feed(server.takeOutput());
  json diagnostics = json::array();
  while (auto event = reader.next()) {
    const json message = json::parse(event->body);
    if (message.value("method", "") == "textDocument/publishDiagnostics") diagnostics = message["params"]["diagnostics"];
  }
  const BufferCompileResult compiled = compileBuffer("t.zos", source, Country(), false);
  withoutLine = static_cast<int>(std::count_if(compiled.diagnostics.begin(), compiled.diagnostics.end(),
                                               [](const Diagnostic& d) { return d.line == NoLineNumber; }));
  std::vector<Shown> shown;
  for (const json& d : diagnostics) {
    const json& range = d["range"];
    Shown entry{range["start"]["line"].get<int>() + 1, range["start"]["character"].get<int>() + 1, d.value("code", ""),
                d["severity"] == 1, {}};
    for (const json& note : d.value("relatedInformation", json::array())) {
      const json& start = note["location"]["range"]["start"];
      entry.notes.emplace_back(start["line"].get<int>() + 1, start["character"].get<int>() + 1, note["message"]);
    }
    shown.push_back(std::move(entry));
  }
  std::sort(shown.begin(), shown.end());
  return shown;
}

std::size_t expectAgreement(const std::string& source, const std::string& name) {
  const std::vector<Shown> gnu = gnuShown(source);
  int withoutLine = 0;
  std::vector<Shown> lsp = lspShown(source, withoutLine);
  // What has no line in zolc-gnu stands on a line of the server's choosing: left out here.
  if (withoutLine > 0) {
    std::vector<Shown> kept;
    for (const Shown& d : lsp) {
      const bool lineless = std::none_of(gnu.begin(), gnu.end(), [&d](const Shown& g) { return g.line == d.line && g.code == d.code; });
      if (!lineless) kept.push_back(d);
    }
    lsp = std::move(kept);
  }
  EXPECT_EQ(describe(gnu), describe(lsp)) << name;
  return gnu.size();
}

std::vector<std::pair<std::string, std::string>> caseFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZOLC_SOURCE_DIR) / "tests/cases")) {
    if (entry.path().extension() != ".zos") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ToolAgreement, OnTheCaseFiles) {
  for (const auto& [name, source] : caseFiles()) expectAgreement(source, name);
}

// Generated programs, and the same with faults put in: a line dropped (blocks
// left open or closed twice), a label line repeated, a stray block end, a
// misspelt keyword.
TEST(ToolAgreement, OnGeneratedPrograms) {
  std::size_t diagnostics = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const std::string program = testing::randomProgram(seed);
    std::vector<std::string> lines;
    std::istringstream in(program);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto joined = [](const std::vector<std::string>& parts) {
      std::string text;
      for (const std::string& part : parts) text += part + "\n";
      return text;
    };
    expectAgreement(program, "seed " + std::to_string(seed));
    if (lines.size() < 4) continue;
    std::vector<std::string> faulty = lines;
    faulty.erase(faulty.begin() + static_cast<std::ptrdiff_t>(seed * 7919 % faulty.size()));
    const auto label = std::find_if(faulty.begin(), faulty.end(), [](const std::string& l) {
      return l.find_first_not_of(" \t") != std::string::npos && l[l.find_first_not_of(" \t")] == ':';
    });
    if (label != faulty.end()) faulty.push_back(*label);
    faulty.insert(faulty.begin() + static_cast<std::ptrdiff_t>(seed % faulty.size()), seed % 2 ? "ENDIF" : "  NEXT");
    faulty.insert(faulty.begin() + static_cast<std::ptrdiff_t>(seed * 31 % faulty.size()), "PRNT \"x\"");
    diagnostics += expectAgreement(joined(faulty), "faulty seed " + std::to_string(seed));
  }
  EXPECT_GT(diagnostics, 100u) << "the faults make diagnostics of many kinds";
}

}  // namespace
}  // namespace zolc
