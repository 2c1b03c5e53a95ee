// The command line of zolc-lsp: no operands, the options of every tool.
#pragma once

#include <string>

#include "tools/common/command_options.h"

namespace zolc::lsp {

struct CommandLine {
  enum class Action { Serve, Help, Version, UsageError };
  Action action = Action::Serve;
  std::string error;  // for UsageError: what is wrong (empty: getopt has said it)
};

// The options, usage and exit statuses, for --help and the man page.
const tools::ToolCommand& commandDescription();

CommandLine parseCommandLine(int argc, char** argv);

}  // namespace zolc::lsp
