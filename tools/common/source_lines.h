// Source lines as an editor shows them.
//
// A tool that holds a source's text but no compile of it (a text an editor
// just sent, a source shown under a diagnostic) finds its lines here; what
// the compiler read of them comes from the script model.
#pragma once

#include <string_view>
#include <vector>

namespace zolc::tools {

class SourceLineMap {
 public:
  // source must outlive the map.
  explicit SourceLineMap(std::string_view source);

  // Physical lines (1-based), each without its line end: CR LF, a lone CR and
  // a lone LF each end one, and a final line end opens no further line. What
  // follows a Ctrl-Z is not part of the source.
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // Empty out of range.
  std::string_view lineText(int physicalLine) const;

 private:
  std::vector<std::string_view> lines_;
};

}  // namespace zolc::tools
