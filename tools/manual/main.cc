// zolc-manual: writes what is made from a tool's command-line table (the one
// its --help is made from): its man page, from a template whose OPTIONS and
// EXIT STATUS it fills, and its shell completions.
//
//   zolc-manual man TOOL TEMPLATE OUTPUT
//   zolc-manual bash|zsh|fish TOOL OUTPUT
//
// In the template, the line `.\" zolc-manual: options` stands for the body of
// OPTIONS and `.\" zolc-manual: exit status` for the body of EXIT STATUS.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/common/command_options.h"
#include "tools/manual/shell_completions.h"
#include "tools/lsp/command_line.h"
#include "tools/zolc_fmt/command_line.h"
#include "tools/zolc_gnu/command_line.h"
#include "zoxdump/command_line.h"

namespace {

struct Tool {
  std::string_view name;
  const zolc::tools::ToolCommand& (*command)();
};

// zolc has no options: its one argument is the source (the completions offer
// the scripts).
constexpr zolc::tools::ToolCommand ZolcCommand{"zolc", {}, {}, {}, {}, {}, "zos"};
const zolc::tools::ToolCommand& zolcCommand() { return ZolcCommand; }

// Every tool, with its table.
constexpr Tool Tools[] = {
    {"zolc", zolcCommand},
    {"zolc-gnu", zolc::gnu::commandDescription},
    {"zoxdump", zolc::zoxdump::commandDescription},
    {"zolc-lsp", zolc::lsp::commandDescription},
    {"zolc-fmt", zolc::fmt::commandDescription},
};

constexpr std::string_view OptionsMarker = ".\\\" zolc-manual: options";
constexpr std::string_view ExitStatusMarker = ".\\\" zolc-manual: exit status";

int writeFile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "zolc-manual: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

int writeManPage(const zolc::tools::ToolCommand& command, const char* templatePath, const char* output) {
  std::ifstream in(templatePath);
  if (!in) {
    std::fprintf(stderr, "zolc-manual: cannot read %s\n", templatePath);
    return 1;
  }
  std::string page;
  bool options = false;
  bool exitStatus = false;
  for (std::string line; std::getline(in, line);) {
    if (line == OptionsMarker) {
      page += zolc::tools::manOptions(command);
      options = true;
    } else if (line == ExitStatusMarker) {
      page += zolc::tools::manExitStatus(command);
      exitStatus = true;
    } else {
      page += line + "\n";
    }
  }
  if (!options || !exitStatus) {
    std::fprintf(stderr, "zolc-manual: %s lacks the line for %s\n", templatePath, options ? "EXIT STATUS" : "OPTIONS");
    return 1;
  }
  return writeFile(output, page);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "";
  if (!(kind == "man" && argc == 5) && !((kind == "bash" || kind == "zsh" || kind == "fish") && argc == 4)) {
    std::fputs("usage: zolc-manual man TOOL TEMPLATE OUTPUT\n       zolc-manual bash|zsh|fish TOOL OUTPUT\n", stderr);
    return 2;
  }
  const std::string_view name = argv[2];
  const Tool* tool = nullptr;
  for (const Tool& candidate : Tools) {
    if (candidate.name == name) tool = &candidate;
  }
  if (tool == nullptr) {
    std::fprintf(stderr, "zolc-manual: no command-line table for %s\n", argv[2]);
    return 2;
  }
  const zolc::tools::ToolCommand& command = tool->command();
  if (kind == "man") return writeManPage(command, argv[3], argv[4]);
  if (kind == "bash") return writeFile(argv[3], zolc::manual::bashCompletion(command));
  if (kind == "zsh") return writeFile(argv[3], zolc::manual::zshCompletion(command));
  return writeFile(argv[3], zolc::manual::fishCompletion(command));
}
