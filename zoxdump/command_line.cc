#include "zoxdump/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>

#include "program/program_checker.h"
#include "zoxdump/program_decompiler.h"
#include "zoxdump/program_file_loader.h"
#include "zoxdump/program_listing.h"
#include "program/program_reader.h"

#ifndef ZOXDUMP_VERSION
#define ZOXDUMP_VERSION "unknown"
#endif

namespace zolc::zoxdump {

using namespace program;

namespace {

constexpr std::string_view UsageLines =
    "Usage: zoxdump [--words] [--format=text|json] FILE\n"
    "       zoxdump --check FILE...\n"
    "       zoxdump --source FILE\n"
    "       zoxdump --help | --version\n";

constexpr std::string_view HelpText =
    "Lists a compiled program file (.ZOX), verifies program files, or prints\n"
    "a source that compiles to a program file.\n"
    "\n"
    "  -w, --words          show the raw code words beside each statement\n"
    "  -f, --format=FORMAT  the listing as text (the default) or json\n"
    "  -j, --json           the same as --format=json\n"
    "  -c, --check          verify the files without listing them: one line\n"
    "                       each, \"valid\" or the byte offset and the problem\n"
    "  -s, --source         print a source that compiles to the same bytes\n"
    "                       (checked by compiling it in memory)\n"
    "  -h, --help           show this help\n"
    "  -V, --version        show the version\n"
    "\n"
    "Exit codes: 0 valid, 1 invalid, 2 usage error, 3 file not readable or\n"
    "standard output not writable, 4 (--source) no source reproduces the file;\n"
    "for several files the highest of them.\n";

// What a run does with its files. A new mode is one more value, one more
// entry in LongOptions and one more case in runMode.
enum class Mode { Listing, Json, Check, Source };

struct Options {
  std::optional<Mode> mode;
  std::string modeOption;  // the option that chose it, as written
  bool words = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

const option LongOptions[] = {
    {"words", no_argument, nullptr, 'w'},    {"format", required_argument, nullptr, 'f'},
    {"json", no_argument, nullptr, 'j'},     {"check", no_argument, nullptr, 'c'},
    {"source", no_argument, nullptr, 's'},   {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},  {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing value its own case.
constexpr const char* ShortOptions = ":wf:jcshV";

// The option a word names: "--format" for "--format=xml" and for "-f".
std::string optionWord(const char* word, int shortOption) {
  const std::string_view text = word == nullptr ? "" : word;
  if (text.starts_with("--")) return std::string(text.substr(0, text.find('=')));
  return std::string("-").append(1, static_cast<char>(shortOption));
}

// The options and files, or the usage error.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  std::vector<std::string> words{"zoxdump"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  Options options;
  const auto setMode = [&](Mode mode, std::string written) {
    if (options.mode && *options.mode != mode) {
      error = options.modeOption + " and " + written + " exclude each other";
      return false;
    }
    options.mode = mode;
    options.modeOption = std::move(written);
    return true;
  };
  // getopt_long keeps its place in globals: optind = 0 starts it afresh.
  optind = 0;
  opterr = 0;
  for (int found; (found = getopt_long(argc, argv.data(), ShortOptions, LongOptions, nullptr)) != -1;) {
    switch (found) {
      case 'w': options.words = true; break;
      case 'j':
        if (!setMode(Mode::Json, "--json")) return std::nullopt;
        break;
      case 'c':
        if (!setMode(Mode::Check, "--check")) return std::nullopt;
        break;
      case 's':
        if (!setMode(Mode::Source, "--source")) return std::nullopt;
        break;
      case 'f': {
        const std::string_view format = optarg;
        if (format != "text" && format != "json") {
          error = "unknown format '" + std::string(format) + "' (text or json)";
          return std::nullopt;
        }
        if (!setMode(format == "json" ? Mode::Json : Mode::Listing, "--format=" + std::string(format))) {
          return std::nullopt;
        }
        break;
      }
      case 'h': options.help = true; break;
      case 'V': options.version = true; break;
      case ':':
        error = "option '" + optionWord(argv[static_cast<std::size_t>(optind - 1)], optopt) +
                "' needs a value";
        return std::nullopt;
      default: {
        const char* word = argv[static_cast<std::size_t>(optind - 1)];
        const std::string name = optionWord(word, optopt);
        const bool known = std::any_of(std::begin(LongOptions), std::end(LongOptions) - 1,
                                       [&](const option& candidate) {
                                         return name == std::string("--").append(candidate.name);
                                       });
        error = known && std::string_view(word).find('=') != std::string_view::npos
                    ? "option '" + name + "' takes no value"
                    : "unknown option '" + name + "'";
        return std::nullopt;
      }
    }
  }
  options.files.assign(argv.begin() + optind, argv.end() - 1);
  if (options.help || options.version) return options;
  const Mode mode = options.mode.value_or(Mode::Listing);
  if (mode == Mode::Check && options.words) {
    error = "--check lists nothing; it cannot be combined with --words";
    return std::nullopt;
  }
  if (mode == Mode::Source && options.words) {
    error = "--source prints a source only; it cannot be combined with --words";
    return std::nullopt;
  }
  if (options.files.empty()) {
    error = "no file given";
    return std::nullopt;
  }
  if (mode != Mode::Check && options.files.size() > 1) {
    error = "a listing shows one file; --check takes several";
    return std::nullopt;
  }
  return options;
}

// One file in the run's mode; returns its exit code.
int runMode(Mode mode, const Options& options, const std::string& name, CommandStreams& streams) {
  const LoadedProgramFile file = loadProgramFile(name);
  if (!file.bytes) {
    if (file.exitCode == ExitInvalid) {
      streams.out(name + ": " + file.reason + "\n");
    } else {
      streams.err("zoxdump: cannot read " + name + ": " + file.reason + "\n");
    }
    return file.exitCode;
  }
  if (mode == Mode::Source) {
    std::ostringstream source;
    std::ostringstream report;
    const int exitCode = printDecompiledSource(*file.bytes, name, source, report);
    streams.out(source.str());
    streams.err(report.str());
    return exitCode;
  }
  const ProgramImage image = readProgram(*file.bytes);
  const std::vector<ProgramProblem> problems = checkProgram(image);
  switch (mode) {
    case Mode::Check:
      streams.out(name + ": " + (problems.empty() ? "valid" : problems.front().line()) + "\n");
      break;
    case Mode::Json: streams.out(formatJson(image, problems)); break;
    case Mode::Listing: streams.out(formatListing(image, problems, ListingOptions{options.words})); break;
    case Mode::Source: break;  // above
  }
  return problems.empty() ? ExitValid : ExitInvalid;
}

}  // namespace

int runZoxdump(const std::vector<std::string>& arguments, CommandStreams& streams) {
  std::string error;
  const std::optional<Options> options = parseOptions(arguments, error);
  if (!options) {
    streams.err("zoxdump: " + error + "\n" + std::string(UsageLines) +
                "Try 'zoxdump --help' for more information.\n");
    return ExitUsage;
  }
  if (options->help) {
    streams.out(std::string(UsageLines) + "\n" + std::string(HelpText));
    return ExitValid;
  }
  if (options->version) {
    streams.out("zoxdump " ZOXDUMP_VERSION "\n");
    return ExitValid;
  }
  int worst = ExitValid;
  for (const std::string& name : options->files) {
    worst = std::max(worst, runMode(options->mode.value_or(Mode::Listing), *options, name, streams));
  }
  return worst;
}

}  // namespace zolc::zoxdump
