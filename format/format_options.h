// What a formatting run may change, as values (no file is read to find them).
#pragma once

#include <cstdint>

namespace zolc::format {

enum class IndentStyle : std::uint8_t { Spaces, Tabs };
// How keywords, functions and predefined constants are written.
enum class KeywordCase : std::uint8_t { Upper, Lower, AsWritten };
// How a variable or label name is written where it is used.
enum class NameSpelling : std::uint8_t { AsWritten, AsDeclared };
enum class LineEnds : std::uint8_t { AsWritten, Lf, CrLf };

struct FormatOptions {
  IndentStyle indentStyle = IndentStyle::Spaces;
  int indentWidth = 2;  // blanks per depth with Spaces, 0 to MaxIndentWidth
  KeywordCase keywordCase = KeywordCase::Upper;
  NameSpelling names = NameSpelling::AsWritten;
  LineEnds lineEnds = LineEnds::AsWritten;
  int maxBlankLines = 1;  // a longer run of blank lines is shortened to this, 0 to MaxBlankLinesLimit
  bool trimTrailingBlanks = true;
  // A source that does not compile is left as it is (otherwise it is
  // formatted within its lines).
  bool strict = false;
  // Only the lines firstLine to lastLine (1-based, as an editor counts them)
  // may change: an editor's selection.
  std::uint32_t firstLine = 1;
  std::uint32_t lastLine = UINT32_MAX;
};

inline constexpr int MaxIndentWidth = 16;
inline constexpr int MaxBlankLinesLimit = 100;

}  // namespace zolc::format
