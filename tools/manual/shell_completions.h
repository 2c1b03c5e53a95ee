// Shell completions of a tool, made from its command-line table: every
// option, the words an argument may be, files or folders where it names one,
// and the tool's operands by their file name ending.
#pragma once

#include <string>

#include "tools/common/command_options.h"

namespace zolc::manual {

// For bash-completion (completions/NAME), zsh (_NAME) and fish (NAME.fish).
std::string bashCompletion(const tools::ToolCommand& command);
std::string zshCompletion(const tools::ToolCommand& command);
std::string fishCompletion(const tools::ToolCommand& command);

}  // namespace zolc::manual
