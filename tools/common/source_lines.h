// Source lines as an editor shows them, and the compiler's line numbers in them.
//
// The compiler reads a source in lines of at most 2048 characters and numbers
// each piece of a longer line as a line of its own, so its line numbers drift
// from an editor's after such a line. SourceLineMap maps them back; the locator
// finds the text a diagnostic is about on its line, for a column.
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
  // The text the compiler reads as line compilerLine (at most 2048 bytes of
  // its physical line); empty out of range.
  std::string_view pieceText(int compilerLine) const;
  // The byte offset in the source where compiler line compilerLine begins
  // (the source's size past the last line).
  std::size_t pieceStart(int compilerLine) const;

 private:
  struct Piece {
    int physicalLine;
    std::size_t offset;  // in its physical line
  };
  std::string_view source_;
  std::vector<std::string_view> lines_;
  std::vector<Piece> pieces_;  // indexed by compiler line - 1
};

// The 0-based byte offset in rawText where the text a diagnostic quotes
// (its substitution: an excerpt of the upper-cased statement, blanks dropped,
// at most 37 characters and "..." when cut) begins, when it can be found.
// Letters match in any case, blanks and tabs of the raw text are skipped, and
// brackets match their parenthesis spelling. A match outside string literals
// and comments is preferred. country upper-cases as the compile did.
std::optional<std::size_t> locateQuotedText(std::string_view rawText, std::string_view quoted,
                                            const Country& country = Country());

// The same match as a span of rawText: from its first to just after its last
// matched character (an excerpt cut with "..." spans the part it shows).
struct QuotedSpan {
  std::size_t begin;
  std::size_t end;
};
std::optional<QuotedSpan> locateQuotedSpan(std::string_view rawText, std::string_view quoted,
                                           const Country& country = Country());

// The 0-based offset of name as a whole word (a keyword, variable, label or
// function name; blanks inside it may be spelt as any run of blanks) outside
// string literals and comments.
std::optional<std::size_t> locateName(std::string_view rawText, std::string_view name,
                                      const Country& country = Country());

// The 0-based offset of the first character of the statement: the first
// character that is not a blank or a tab, unless the line is only a comment.
std::optional<std::size_t> locateStatementStart(std::string_view rawText);

// Where on its line (the compiler's text of that line, rawText) the text that
// a diagnostic of message code `code` is about begins, as a 0-based byte
// offset, when it can be found:
// - an excerpt of a statement, an expression or an array bound (messages 3,
//   4, 5, 27, 29): that text;
// - a name (6, 7, 11, 12, 16, 20, 33): the name;
// - NAME:NEEDED:GIVEN (15, 26): the statement keyword or function name;
// - the open block and the end statement, OPEN-END (36): the end statement;
// - one character of an array bound (30): that character inside the bounds;
// - the whole statement (18, 19, 22, 23, 34, 35): its first character.
// Messages about no particular text (17, 21, 37, the messages without a line)
// have no column.
std::optional<std::size_t> locateDiagnostic(std::string_view rawText, int code, std::string_view substitution,
                                            const Country& country = Country());

// The text the diagnostic is about as a span of rawText: from where
// locateDiagnostic puts it to where the quoted text matched from there ends,
// else to the end of the statement (before a comment, trailing blanks left
// out) for a message about the whole statement, else past the name there;
// at least one character unless the text ends there.
std::optional<QuotedSpan> locateDiagnosticSpan(std::string_view rawText, int code, std::string_view substitution,
                                               const Country& country = Country());

}  // namespace zolc::tools
