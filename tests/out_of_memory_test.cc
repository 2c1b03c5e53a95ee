// Running out of memory, through the real binary under a limit on its address
// space: at every limit from the smallest at which the process starts, a
// compile either succeeds as without a limit or fails with message 1 naming
// the work it was building, never with another message or a signal. Which
// allocation fails first moves with the limit, and not monotonically, so the
// limits are swept over a range.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/compile_harness.h"
#include "tests/support/sanitizers.h"
#include "tests/support/test_files.h"

namespace zolc::testing {
namespace {

constexpr rlim_t KiB = 1024;

std::function<bool()> limitAddressSpace(rlim_t bytes) {
  return [bytes] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = bytes;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
  };
}

// A deterministic sequence for the sources' choices.
struct Sequence {
  std::uint32_t state = 12345;
  std::uint32_t next(std::uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  }
};

// "V" and the number. (Appended: GCC 12 warns falsely, -Wrestrict, on literal + string.)
std::string variableName(std::uint32_t number) {
  std::string name = "V";
  name += std::to_string(number);
  return name;
}

// Every variable number in use, then references to random ones: the lookups
// that ran dry reported "Variable not found".
std::string manyVariables() {
  std::string source;
  std::string line;
  for (int i = 1; i <= 32767 - 23; ++i) {
    const std::string item = variableName(static_cast<std::uint32_t>(i));
    if (!line.empty() && line.size() + item.size() > 2000) {
      source += line + "\r\n";
      line.clear();
    }
    line += line.empty() ? "INTEGER " : ",";
    line += item;
  }
  source += line + "\r\n";
  Sequence sequence;
  for (int i = 0; i < 1500; ++i) {
    // No literal: with every number in use there is none left for its hidden constant.
    source += variableName(1 + sequence.next(32744)) + " = " + variableName(1 + sequence.next(32744)) + " + " +
              variableName(1 + sequence.next(32744)) + "\r\n";
  }
  return source;
}

// Forward jumps to labels defined further down, and string literals.
std::string labelsAndStrings() {
  std::string source;
  for (int i = 0; i < 1500; ++i) source += "GOTO L" + std::to_string((i * 7919) % 1500) + "\r\n";
  for (int i = 0; i < 1500; ++i) source += ":L" + std::to_string(i) + "\r\nPRINT \"TEXT " + std::to_string(i) + "\"\r\n";
  return source;
}

// Nesting as deep as a line allows, and blocks inside each other.
std::string deepNesting() {
  const auto nested = [](const std::string& open, const std::string& inner, const std::string& close, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  std::string source = "INTEGER A, X(5)\r\n";
  for (int i = 0; i < 2; ++i) {
    source += "A = " + nested("X(", "1", ")", 680) + "\r\n";
    source += "A = " + nested("ABS(", "1", ")", 406) + "\r\n";
    source += "A = " + nested("(", "1", ")", 1000) + "\r\n";
  }
  for (int i = 0; i < 100; ++i) source += "WHILE (A < 5) DO\r\nFOR A = 1 TO 2\r\nIF (A = 1) THEN\r\n";
  for (int i = 0; i < 100; ++i) source += "ENDIF\r\nNEXT\r\nENDWHILE\r\n";
  return source;
}

// The texts of message 1 that a compile can show.
const std::set<std::string> workTexts = {
    "SCRIPT BUFFER",         "FILE READ BUFFER",        "VARIABLE DECLARATION", "LABEL DEFINITION",
    "CONVERTING EXPRESSION", "BLOCK CONTROL STATEMENT", "STATEMENT ARGUMENTS",  "PROGRAM FILE",
    "SOURCE NAME",
};

// Why the output of a failed run is not the out-of-memory failure it should
// be; empty when it is.
std::string notOutOfMemoryReport(const std::string& output) {
  static const std::regex header("ZOLC Version 1\\.00 - Korvane Programming Language Compiler");
  static const std::regex message("Unable to allocate memory \\(([A-Z ]*)\\)\\.  ");
  std::string rest = std::regex_replace(output, header, "");
  std::smatch found;
  if (!std::regex_search(rest, found, message)) return "no message 1";
  const std::string text = found[1];
  if (workTexts.count(text) == 0) return "unknown work " + text;
  rest = found.prefix().str() + found.suffix().str();
  if (std::regex_search(rest, message)) return "message 1 twice";
  // What else may show: the pass headings with their spinner, the line
  // header of message 1, the end of a failed compile, and for a program
  // file that could not be made, the message that it was not saved.
  static const std::regex allowed(
      "\n|\b|[-/\\\\| ]|Pass [12] \\.\\.\\.  |Error in line number [0-9]+  |Error\\(s\\) encountered, compile "
      "aborted\\.\\.\\.  ");
  rest = std::regex_replace(rest, allowed, "");
  if (text == "PROGRAM FILE") {
    static const std::regex notSaved("Error saving compiled ZOX \\([^)]*\\) to disk");
    rest = std::regex_replace(rest, notSaved, "");
  }
  return rest.empty() ? std::string() : "other output: " + rest.substr(0, 200);
}

// The smallest limit, in steps of 16 KiB, at which zolc starts and prints
// its usage every time, and 32 KiB more: near it, whether the C library's
// start-up (before any code of ours) has room depends on where the address
// layout puts things.
rlim_t smallestStartingLimit(const std::string& directory) {
  for (rlim_t limit = 1024 * KiB; limit < 16384 * KiB; limit += 16 * KiB) {
    bool started = true;
    for (int attempt = 0; attempt < 8 && started; ++attempt) {
      const ChildRun run = runZolcProgram(directory, {}, limitAddressSpace(limit));
      started = run.exitedNormally && run.exitCode == 2;
    }
    if (started) return limit + 32 * KiB;
  }
  return 0;
}

TEST(OutOfMemory, EveryLimitGivesTheProgramOrMessageOne) {
  if (AddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limits";
  TemporaryDirectory directory;
  const rlim_t start = smallestStartingLimit(directory.path());
  ASSERT_NE(start, 0u);
  RecordProperty("smallest_limit_KiB", std::to_string(start / KiB));

  struct Case {
    std::string name;
    std::string source;
  };
  const std::vector<Case> cases = {
      {"VARS", manyVariables()},
      {"LABELS", labelsAndStrings()},
      {"NESTED", deepNesting()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(directory.file(c.name + ".ZOS"), c.source);
    const ChildRun unlimited = runZolcProgram(directory.path(), {c.name});
    ASSERT_EQ(unlimited.exitCode, 0) << unlimited.output.substr(0, 300);
    const std::string program = contents(directory.file(c.name + ".ZOX"));

    int succeeded = 0;
    int failed = 0;
    // Past the first success, on for 2 MiB more: a larger limit can still fail.
    rlim_t stop = 64 * 1024 * KiB;
    for (rlim_t limit = start; limit < stop; limit += 48 * KiB) {
      SCOPED_TRACE(limit / KiB);
      std::filesystem::remove(directory.file(c.name + ".ZOX"));
      const ChildRun run = runZolcProgram(directory.path(), {c.name}, limitAddressSpace(limit));
      ASSERT_TRUE(run.exitedNormally) << "signal " << run.terminatingSignal;
      if (run.exitCode == 0) {
        EXPECT_EQ(run.output, unlimited.output);
        EXPECT_EQ(contents(directory.file(c.name + ".ZOX")), program);
        if (succeeded++ == 0) stop = limit + 2048 * KiB;
      } else {
        ++failed;
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_EQ(notOutOfMemoryReport(run.output), "") << run.output.substr(0, 600);
        EXPECT_FALSE(std::filesystem::exists(directory.file(c.name + ".ZOX")));
      }
    }
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(failed, 0);
  }
}

// A limit as prepare sets it, with standard input and standard error taken
// from and sent to files (the tools' diagnostics would fill a pipe that the
// test reads only after standard output).
std::function<bool()> withFiles(const std::string& input, const std::string& errors) {
  return [input, errors] {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return in >= 0 && err >= 0 && ::dup2(in, STDIN_FILENO) >= 0 && ::dup2(err, STDERR_FILENO) >= 0;
  };
}

std::function<bool()> limitedWithFiles(rlim_t bytes, const std::string& input, const std::string& errors) {
  return [bytes, redirect = withFiles(input, errors)] { return redirect() && limitAddressSpace(bytes)(); };
}

// 262,144 labels of the same name: as many diagnostics as a MiB of source can hold.
std::string duplicateLabels() {
  std::string source;
  for (int i = 0; i < 262144; ++i) source += ":A\r\n";
  return source;
}

// zolc-gnu names the source that memory ran out for, exits 1 and compiles the
// next one; its logs stay valid JSON.
TEST(OutOfMemory, ZolcGnuReportsTheSourceAndGoesOn) {
  if (AddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limits";
  TemporaryDirectory directory;
  writeFile(directory.file("dup.zos"), duplicateLabels());
  writeFile(directory.file("good.zos"), "INTEGER A\r\nA = 1\r\n");
  writeFile(directory.file("empty"), "");
  for (const std::string format : {"text", "json", "sarif"}) {
    for (const rlim_t limit : {16 * 1024 * KiB, 24 * 1024 * KiB, 32 * 1024 * KiB}) {
      SCOPED_TRACE(format + " " + std::to_string(limit / KiB));
      const ChildRun run =
          runProgram(ZOLC_GNU_BINARY, directory.path(), {"--check", "--diagnostics-format=" + format, "dup.zos", "good.zos"},
                     limitedWithFiles(limit, directory.file("empty"), directory.file("errors")));
      ASSERT_TRUE(run.exitedNormally) << "signal " << run.terminatingSignal;
      EXPECT_EQ(run.exitCode, 1);
      const std::string errors = contents(directory.file("errors"));
      // Where the limit leaves enough, every duplicate is reported instead.
      const auto everyDuplicate = [](const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = text.find("Label already used", at)) != std::string::npos; ++at) ++count;
        return count == 262143;
      };
      if (format == "text") {
        EXPECT_TRUE(errors.find("dup.zos: error: compile failed: out of memory") != std::string::npos ||
                    errors.find("Unable to allocate memory") != std::string::npos || everyDuplicate(errors))
            << errors.substr(errors.size() > 300 ? errors.size() - 300 : 0);
        EXPECT_EQ(errors.find("good.zos"), std::string::npos);
        continue;
      }
      const nlohmann::json log = nlohmann::json::parse(run.output, nullptr, false);
      ASSERT_FALSE(log.is_discarded()) << run.output.substr(run.output.size() > 300 ? run.output.size() - 300 : 0);
      const std::string text = log.dump();
      EXPECT_TRUE(text.find("out of memory") != std::string::npos || text.find("Unable to allocate memory") != std::string::npos ||
                  everyDuplicate(text));
      if (format == "json") {
        ASSERT_EQ(log["sources"].size(), 2u);
        EXPECT_EQ(log["sources"][0]["outcome"], "failed");
        EXPECT_EQ(log["sources"][1]["outcome"], "checked");
      }
    }
  }
}

// The lines of the file at path that contain text, read a line at a time.
std::size_t linesContaining(const std::string& path, std::string_view text) {
  std::ifstream in(path, std::ios::binary);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

// zolc-gnu's memory stays within 8 times its source plus 32 MiB in every
// diagnostics format, however many diagnostics the source has. Peak resident
// memory is measured rather than address space, which counts the libraries
// and the allocator's reserves whether or not they are used. The child's
// output goes to files: a forked child's peak counts the pages it shares
// with this process until it starts the binary, so this process holds no
// large output.
TEST(OutOfMemory, ZolcGnuStaysWithinItsBound) {
  if (AddressSanitizer) GTEST_SKIP() << "AddressSanitizer's shadow memory is outside the bound";
  TemporaryDirectory directory;
  const std::size_t sourceBytes = duplicateLabels().size();
  writeFile(directory.file("dup.zos"), duplicateLabels());
  writeFile(directory.file("empty"), "");
  const long boundKiB = 8 * static_cast<long>(sourceBytes / KiB) + 32 * 1024;
  const std::string output = directory.file("output");
  const std::string errors = directory.file("errors");
  const auto toFiles = [redirect = withFiles(directory.file("empty"), errors), output] {
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return redirect() && out >= 0 && ::dup2(out, STDOUT_FILENO) >= 0;
  };
  for (const std::string format : {"text", "json", "sarif", "json-file", "sarif-file"}) {
    SCOPED_TRACE(format);
    const ChildRun run = runProgram(ZOLC_GNU_BINARY, directory.path(),
                                    {"-fsyntax-only", "--diagnostics-format=" + format, "dup.zos"}, toFiles);
    ASSERT_TRUE(run.exitedNormally) << "signal " << run.terminatingSignal;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_LT(run.peakResidentKiB, boundKiB);
    // All 262,143 duplicates are reported. Their model would pass the
    // bound, so they stand at their lines without columns or notes.
    std::string shown = output;
    if (format == "text") shown = errors;
    if (format.ends_with("-file")) shown = directory.file("dup.zos." + format.substr(0, format.find('-')));
    EXPECT_EQ(linesContaining(shown, "Label already used (A)"), 262143u);
    EXPECT_EQ(linesContaining(shown, "first defined here"), 0u);
  }
}

// One request and its answer, framed.
std::string framed(const nlohmann::json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The messages of the server's output.
std::vector<nlohmann::json> messagesOf(const std::string& output) {
  std::vector<nlohmann::json> messages;
  std::size_t at = 0;
  while ((at = output.find("Content-Length: ", at)) != std::string::npos) {
    const std::size_t length = std::stoul(output.substr(at + 16));
    const std::size_t body = output.find("\r\n\r\n", at) + 4;
    messages.push_back(nlohmann::json::parse(output.substr(body, length), nullptr, false));
    at = body + length;
  }
  return messages;
}

// zolc-lsp answers the request that memory ran out for with an error, drops
// what it cannot hold, logs it, and answers the next requests.
TEST(OutOfMemory, ZolcLspAnswersWithAnErrorAndKeepsServing) {
  if (AddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limits";
  TemporaryDirectory directory;
  std::string labels;
  for (int i = 0; i < 150000; ++i) labels += ":L" + std::to_string(i) + "\r\n";
  const auto request = [](int id, const std::string& method, const nlohmann::json& params) {
    return framed({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  };
  const auto notification = [](const std::string& method, const nlohmann::json& params) {
    return framed({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  };
  const auto open = [&](const std::string& uri, const std::string& text) {
    return notification("textDocument/didOpen",
                        {{"textDocument", {{"uri", uri}, {"languageId", "zolc"}, {"version", 1}, {"text", text}}}});
  };
  const std::string input =
      request(1, "initialize", {{"capabilities", nlohmann::json::object()}}) + notification("initialized", {}) +
      open("file:///big.zos", labels) + request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///big.zos"}}}}) +
      open("file:///small.zos", "INTEGER A\r\n:START\r\nA = 1\r\n") +
      request(3, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///small.zos"}}}}) +
      framed({{"jsonrpc", "2.0"}, {"id", 4}, {"method", "shutdown"}}) + framed({{"jsonrpc", "2.0"}, {"method", "exit"}});
  writeFile(directory.file("input"), input);
  int failedRequests = 0;
  int ranOut = 0;
  // From a limit at which the messages can still be read in whole (opening a
  // document holds its text and its lines; it is compiled when first asked about).
  for (rlim_t limit = 16 * 1024 * KiB; limit <= 136 * 1024 * KiB; limit += 8 * 1024 * KiB) {
    SCOPED_TRACE(limit / KiB);
    const ChildRun run = runProgram(ZOLC_LSP_BINARY, directory.path(), {},
                                    limitedWithFiles(limit, directory.file("input"), directory.file("errors")));
    ASSERT_TRUE(run.exitedNormally) << "signal " << run.terminatingSignal;
    EXPECT_EQ(run.exitCode, 0);
    std::map<int, nlohmann::json> answers;
    bool logged = false;
    for (const nlohmann::json& message : messagesOf(run.output)) {
      if (message.contains("id") && message["id"].is_number()) answers[message["id"].get<int>()] = message;
      if (message.value("method", "") == "window/logMessage" &&
          message["params"]["message"].get<std::string>().find("out of memory") != std::string::npos) {
        logged = true;
      }
    }
    ASSERT_EQ(answers.size(), 4u);
    if (answers[2].contains("error")) {
      ++failedRequests;
      EXPECT_EQ(answers[2]["error"]["message"], "out of memory");
    }
    if (answers[2].contains("error") || answers[2]["result"].is_null()) {
      EXPECT_TRUE(logged);
    }
    ranOut += logged ? 1 : 0;
    ASSERT_TRUE(answers[3].contains("result")) << answers[3].dump();
    EXPECT_EQ(answers[3]["result"].size(), 2u);
    EXPECT_TRUE(answers[4].contains("result"));
  }
  EXPECT_GT(failedRequests, 0);
  EXPECT_GT(ranOut, failedRequests);  // a document dropped, too
}

// zoxdump exits 3 with its message in every mode when memory runs out, never
// with a verdict on the file or a signal.
TEST(OutOfMemory, ZoxdumpExitsThreeInEveryMode) {
  if (AddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limits";
  TemporaryDirectory directory;
  writeFile(directory.file("VARS.ZOS"), manyVariables());
  ASSERT_EQ(runZolcProgram(directory.path(), {"VARS"}).exitCode, 0);
  writeFile(directory.file("empty"), "");
  for (const std::string mode : {"--words", "--json", "--check", "--source"}) {
    int outOfMemory = 0;
    for (rlim_t limit = 8 * 1024 * KiB; limit <= 40 * 1024 * KiB; limit += 2 * 1024 * KiB) {
      SCOPED_TRACE(mode + " " + std::to_string(limit / KiB));
      const ChildRun run = runProgram(ZOXDUMP_BINARY, directory.path(), {mode, "VARS.ZOX"},
                                      limitedWithFiles(limit, directory.file("empty"), directory.file("errors")));
      ASSERT_TRUE(run.exitedNormally) << "signal " << run.terminatingSignal;
      if (run.exitCode == 0) continue;
      ++outOfMemory;
      EXPECT_EQ(run.exitCode, 3);
      EXPECT_EQ(contents(directory.file("errors")), "zoxdump: out of memory\n");
    }
    EXPECT_GT(outOfMemory, 0) << mode;
  }
}

}  // namespace
}  // namespace zolc::testing
