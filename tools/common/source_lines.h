// Source lines as an editor shows them, and the compiler's line numbers in them.
//
// The compiler reads a source in lines of at most 2048 characters and numbers
// each piece of a longer line as a line of its own, so its line numbers drift
// from an editor's after such a line. SourceLineMap maps them back; the locator
// finds the text a diagnostic quotes on its line, for a column.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/country.h"

namespace zolc::tools {

class SourceLineMap {
 public:
  // source must outlive the map.
  explicit SourceLineMap(std::string_view source);

  // Physical lines (1-based), each without its line end; a final line end
  // opens no further line. What follows a Ctrl-Z is not part of the source.
  int lineCount() const { return static_cast<int>(lines_.size()); }
  std::string_view lineText(int physicalLine) const;
  // How many lines the compiler counts in the source.
  int compilerLineCount() const { return static_cast<int>(pieces_.size()); }

  // The physical line that holds compiler line compilerLine; lines out of
  // range (NoLineNumber among them) give the nearest valid line, 1 for an empty source.
  int physicalLine(int compilerLine) const;
  // The byte offset in its physical line where the piece compilerLine begins.
  std::size_t pieceOffset(int compilerLine) const;

 private:
  struct Piece {
    int physicalLine;
    std::size_t offset;
  };
  std::vector<std::string_view> lines_;
  std::vector<Piece> pieces_;  // indexed by compiler line - 1
};

// The 0-based byte offset in rawText where the text a diagnostic quotes
// (its substitution: an excerpt of the upper-cased statement, blanks dropped,
// at most 37 characters and "..." when cut) begins, when it can be found.
// Letters match in any case, blanks and tabs of the raw text are skipped, and
// brackets match their parenthesis spelling.
std::optional<std::size_t> locateQuotedText(std::string_view rawText, std::string_view quoted,
                                            const Country& country = Country());

}  // namespace zolc::tools
