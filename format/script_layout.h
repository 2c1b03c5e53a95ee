// The formatted form of each line of a script, worked out from the model a
// compile recorded of it: indentation from the blocks, letter case from the
// keywords and names, spacing between the tokens of each statement, blank
// runs shortened. Nothing here decides whether a change is safe; the proof
// (script_formatter) compiles the result and keeps a line as written where
// its change would alter the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "context/script_model.h"
#include "format/format_options.h"

namespace zolc::format {

struct LineLayout {
  // The line's new text, without its line end: [begin, end) of ScriptLayout::text.
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool dropped = false;  // a blank line left out to shorten its run
};

// One entry per line of the model; their texts one after another in text.
struct ScriptLayout {
  std::string text;
  std::vector<LineLayout> lines;

  std::string_view lineText(std::uint32_t line) const {
    return std::string_view(text).substr(lines[line].begin, lines[line].end - lines[line].begin);
  }
};

// keepLineCount: no line is left out (for a source that does not compile,
// whose messages must keep their line numbers).
ScriptLayout layoutScript(std::string_view source, const ScriptModel& model, const FormatOptions& options,
                          bool keepLineCount);

// Whether line differs from what the source has there (its line end included).
bool lineChanges(std::string_view source, const ScriptModel& model, const ScriptLayout& layout,
                 const FormatOptions& options, std::uint32_t line);

// The text with the layout's form of each line whose entry in formatted is
// set and the source's own elsewhere; what follows the last line (after a
// Ctrl-Z) is kept as it is.
std::string assembleText(std::string_view source, const ScriptModel& model, const ScriptLayout& layout,
                         const FormatOptions& options, const std::vector<bool>& formatted);

}  // namespace zolc::format
