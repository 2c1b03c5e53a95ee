// Running out of memory, through the real binary under a limit on its address
// space: at every limit from the smallest at which the process starts, a
// compile either succeeds as without a limit or fails with message 1 naming
// the work it was building, never with another message or a signal. Which
// allocation fails first moves with the limit, and not monotonically, so the
// limits are swept over a range.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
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

// Every variable number in use, then references to random ones: the lookups
// that ran dry reported "Variable not found".
std::string manyVariables() {
  std::string source;
  std::string line;
  for (int i = 1; i <= 32767 - 23; ++i) {
    const std::string item = "V" + std::to_string(i);
    if (!line.empty() && line.size() + item.size() > 2000) {
      source += line + "\r\n";
      line.clear();
    }
    line += line.empty() ? "INTEGER " + item : "," + item;
  }
  source += line + "\r\n";
  Sequence sequence;
  for (int i = 0; i < 1500; ++i) {
    // No literal: with every number in use there is none left for its hidden constant.
    source += "V" + std::to_string(1 + sequence.next(32744)) + " = V" + std::to_string(1 + sequence.next(32744)) +
              " + V" + std::to_string(1 + sequence.next(32744)) + "\r\n";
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

}  // namespace
}  // namespace zolc::testing
