/*
 * Splits a source into views of its lines once, in the constructor, and then answers lookups by
 * line number from that list. The views point into the caller's text; nothing is copied.
 */
#include "tools/common/source_lines.h"

namespace zolc::tools {

namespace {

constexpr char ControlZ = '\x1a';

}  // namespace

SourceLineMap::SourceLineMap(std::string_view source) {
  // Without a Ctrl-Z find returns npos, and substr then keeps the whole source.
  source = source.substr(0, source.find(ControlZ));
  std::size_t start = 0;
  while (start < source.size()) {
    const std::size_t end = source.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      // Text after the last line end is still a line; a source that ends with a line end leaves
      // the loop at its condition instead and adds none.
      lines_.push_back(source.substr(start));
      break;
    }
    lines_.push_back(source.substr(start, end - start));
    start = end + 1;
    // CR LF is one line end, so the LF is skipped with its CR; otherwise `A\r\nB` would get an
    // empty line between A and B. In `\r\r` the second CR ends a line of its own.
    if (source[end] == '\r' && start < source.size() && source[start] == '\n') ++start;
  }
}

std::string_view SourceLineMap::lineText(int physicalLine) const {
  if (physicalLine < 1 || physicalLine > lineCount()) return {};
  return lines_[static_cast<std::size_t>(physicalLine - 1)];
}

}  // namespace zolc::tools
