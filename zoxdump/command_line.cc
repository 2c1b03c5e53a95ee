#include "zoxdump/command_line.h"

#include <cstdint>
#include <optional>

#include "files/program_checker.h"
#include "zoxdump/program_file_loader.h"
#include "zoxdump/program_listing.h"
#include "files/program_reader.h"

#ifndef ZOXDUMP_VERSION
#define ZOXDUMP_VERSION "unknown"
#endif

namespace zolc::zoxdump {

namespace {

constexpr const char* UsageLines =
    "Usage: zoxdump [--words] [--json] FILE\n"
    "       zoxdump --check FILE\n";

constexpr const char* HelpText =
    "Lists a compiled program file (.ZOX), or verifies it.\n"
    "\n"
    "  --words    show the raw code words beside each statement\n"
    "  --json     give the listing as JSON\n"
    "  --check    verify the file without listing it: one line, \"valid\"\n"
    "             or the byte offset and what is wrong there\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit codes: 0 valid, 1 invalid, 2 usage error, 3 file not readable.\n";

int usageError(const std::string& message, std::string& output) {
  output += "zoxdump: " + message + "\n" + UsageLines;
  return ExitUsage;
}

}  // namespace

int runZoxdump(const std::vector<std::string>& arguments, std::string& output) {
  bool words = false;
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
  if (files.size() != 1) {
    return usageError(files.empty() ? "no file given" : "only one file at a time", output);
  }

  const std::string& name = files.front();
  const LoadedProgramFile file = loadProgramFile(name);
  if (!file.bytes) {
    if (file.exitCode == ExitInvalid) {
      output += name + ": " + file.reason + "\n";
    } else {
      output += "zoxdump: cannot read " + name + ": " + file.reason + "\n";
    }
    return file.exitCode;
  }
  const ProgramImage image = readProgram(*file.bytes);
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
