// Text placed inside a larger indented text, as a streamed log writes a
// value's dump where the whole document's dump would have put it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zolc::tools {

// text with every line after the first indented by depth levels of two blanks.
inline std::string indentedBelowFirstLine(std::string_view text, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  std::string shown;
  shown.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    shown.append(text, start, end + 1 - start);
    shown += indent;
    start = end + 1;
  }
  shown.append(text, start);
  return shown;
}

}  // namespace zolc::tools
