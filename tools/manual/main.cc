// zolc-manual: writes a tool's man page from its template, with the OPTIONS
// and EXIT STATUS sections made from the tool's command-line table, the one
// its --help is made from.
//
//   zolc-manual TOOL TEMPLATE OUTPUT
//
// In the template, the line `.\" zolc-manual: options` stands for the body of
// OPTIONS and `.\" zolc-manual: exit status` for the body of EXIT STATUS.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/common/command_options.h"
#include "tools/lsp/command_line.h"
#include "tools/zolc_gnu/command_line.h"
#include "zoxdump/command_line.h"

namespace {

struct Tool {
  std::string_view name;
  const zolc::tools::ToolCommand& (*command)();
};

// Every tool with a man page of its own but zolc, whose command line is its own.
constexpr Tool Tools[] = {
    {"zolc-gnu", zolc::gnu::commandDescription},
    {"zoxdump", zolc::zoxdump::commandDescription},
    {"zolc-lsp", zolc::lsp::commandDescription},
};

constexpr std::string_view OptionsMarker = ".\\\" zolc-manual: options";
constexpr std::string_view ExitStatusMarker = ".\\\" zolc-manual: exit status";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: zolc-manual TOOL TEMPLATE OUTPUT\n", stderr);
    return 2;
  }
  const std::string_view name = argv[1];
  const Tool* tool = nullptr;
  for (const Tool& candidate : Tools) {
    if (candidate.name == name) tool = &candidate;
  }
  if (tool == nullptr) {
    std::fprintf(stderr, "zolc-manual: no command-line table for %s\n", argv[1]);
    return 2;
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "zolc-manual: cannot read %s\n", argv[2]);
    return 1;
  }
  const zolc::tools::ToolCommand& command = tool->command();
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
    std::fprintf(stderr, "zolc-manual: %s lacks the line for %s\n", argv[2], options ? "EXIT STATUS" : "OPTIONS");
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "zolc-manual: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
