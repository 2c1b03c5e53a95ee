#include "zoxdump/command_line.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "zoxdump/program_checker.h"
#include "zoxdump/program_decompiler.h"
#include "zoxdump/program_listing.h"
#include "zoxdump/program_reader.h"

#ifndef ZOXDUMP_VERSION
#define ZOXDUMP_VERSION "unknown"
#endif

namespace zolc::zoxdump {

namespace {

constexpr const char* UsageLines =
    "Usage: zoxdump [--words] [--json] FILE\n"
    "       zoxdump --check FILE\n"
    "       zoxdump --source FILE\n";

constexpr const char* HelpText =
    "Lists a compiled program file (.ZOX), or verifies it.\n"
    "\n"
    "  --words    show the raw code words beside each statement\n"
    "  --json     give the listing as JSON\n"
    "  --check    verify the file without listing it: one line, \"valid\"\n"
    "             or the byte offset and what is wrong there\n"
    "  --source   print a source that compiles to the same bytes (checked by\n"
    "             compiling it); exit 4 when none was found\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit codes: 0 valid, 1 invalid, 2 usage error, 3 file not readable,\n"
    "4 (--source) no source reproduces the file.\n";

int usageError(const std::string& message, std::string& output) {
  output += "zoxdump: " + message + "\n" + UsageLines;
  return ExitUsage;
}

// The file's bytes, or nullopt with the reason.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& name, std::string& reason) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) {
    reason = "is a directory";
    return std::nullopt;
  }
  std::ifstream file(name, std::ios::binary);
  if (!file) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
  if (file.bad()) {
    reason = "read error";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

int runZoxdump(const std::vector<std::string>& arguments, std::string& output,
               std::string* errors) {
  bool words = false;
  bool source = false;
  bool json = false;
  bool check = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (optionsEnded || argument.size() < 2 || !argument.starts_with("-")) {
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--words") {
      words = true;
    } else if (argument == "--json") {
      json = true;
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--source") {
      source = true;
    } else if (argument == "--help") {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else {
      return usageError("unknown option '" + argument + "'", output);
    }
  }
  if (help) {
    output += std::string(UsageLines) + "\n" + HelpText;
    return ExitValid;
  }
  if (version) {
    output += "zoxdump " ZOXDUMP_VERSION "\n";
    return ExitValid;
  }
  if (check && (words || json)) {
    return usageError("--check lists nothing; it cannot be combined with --words or --json",
                      output);
  }
  if (source && (check || words || json)) {
    return usageError("--source prints a source only; it cannot be combined with other modes",
                      output);
  }
  if (files.size() != 1) {
    return usageError(files.empty() ? "no file given" : "only one file at a time", output);
  }

  const std::string& name = files.front();
  std::string reason;
  const std::optional<std::vector<std::uint8_t>> bytes = readFile(name, reason);
  if (!bytes) {
    output += "zoxdump: cannot read " + name + ": " + reason + "\n";
    return ExitUnreadable;
  }
  if (source) {
    std::ostringstream text;
    std::ostringstream report;
    const int exitCode = printDecompiledSource(*bytes, name, text, report);
    output += text.str();
    (errors != nullptr ? *errors : output) += report.str();
    return exitCode;
  }
  const ProgramImage image = readProgram(*bytes);
  const std::vector<ProgramProblem> problems = checkProgram(image);
  if (check) {
    output += name + ": " + (problems.empty() ? "valid" : problems.front().line()) + "\n";
  } else if (json) {
    output += formatJson(image, problems);
  } else {
    output += formatListing(image, problems, ListingOptions{words});
  }
  return problems.empty() ? ExitValid : ExitInvalid;
}

}  // namespace zolc::zoxdump
