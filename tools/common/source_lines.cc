#include "tools/common/source_lines.h"

#include <algorithm>

#include "base/country.h"
#include "source/source_passes.h"

namespace zolc::tools {

namespace {

constexpr char ControlZ = '\x1a';
constexpr std::size_t PieceLength = LineBufferSize;

// How the compiler's normalisation spells a raw character outside quotes.
unsigned char normalised(unsigned char c, const Country& country) {
  switch (c) {
    case '\t':
      return ' ';
    case '[':
    case '{':
      return '(';
    case ']':
    case '}':
      return ')';
    default:
      return country.toUpper(c);
  }
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Whether quoted (blanks ignored) matches rawText from start on.
bool matchesAt(std::string_view rawText, std::size_t start, std::string_view quoted, const Country& country) {
  std::size_t r = start;
  for (const char q : quoted) {
    const auto wanted = static_cast<unsigned char>(q);
    if (wanted == ' ') continue;
    while (r < rawText.size() && isBlank(static_cast<unsigned char>(rawText[r]))) ++r;
    if (r >= rawText.size()) return false;
    const auto raw = static_cast<unsigned char>(rawText[r]);
    if (raw != wanted && normalised(raw, country) != wanted) return false;
    ++r;
  }
  return true;
}

}  // namespace

SourceLineMap::SourceLineMap(std::string_view source) {
  source = source.substr(0, source.find(ControlZ));
  std::size_t start = 0;
  while (start < source.size()) {
    const std::size_t end = source.find_first_of("\r\n", start);
    const bool ended = end != std::string_view::npos;
    const std::string_view text = source.substr(start, ended ? end - start : std::string_view::npos);
    lines_.push_back(text);
    const int physical = static_cast<int>(lines_.size());
    // A line end right after a full piece ends one more, empty, piece.
    const std::size_t pieceCount =
        ended ? text.size() / PieceLength + 1 : std::max<std::size_t>(1, (text.size() + PieceLength - 1) / PieceLength);
    for (std::size_t i = 0; i < pieceCount; ++i) pieces_.push_back(Piece{physical, i * PieceLength});
    if (!ended) break;
    start = end + 1;
    if (source[end] == '\r' && start < source.size() && source[start] == '\n') ++start;
  }
}

std::string_view SourceLineMap::lineText(int physicalLine) const {
  if (physicalLine < 1 || physicalLine > lineCount()) return {};
  return lines_[static_cast<std::size_t>(physicalLine - 1)];
}

int SourceLineMap::physicalLine(int compilerLine) const {
  if (pieces_.empty()) return 1;
  const auto index = static_cast<std::size_t>(std::clamp<long>(compilerLine, 1, static_cast<long>(pieces_.size())) - 1);
  return pieces_[index].physicalLine;
}

std::size_t SourceLineMap::pieceOffset(int compilerLine) const {
  if (compilerLine < 1 || static_cast<std::size_t>(compilerLine) > pieces_.size()) return 0;
  return pieces_[static_cast<std::size_t>(compilerLine - 1)].offset;
}

std::optional<std::size_t> locateQuotedText(std::string_view rawText, std::string_view quoted,
                                            const Country& country) {
  if (quoted.ends_with("...")) quoted.remove_suffix(3);
  const std::size_t first = quoted.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  quoted.remove_prefix(first);
  for (std::size_t start = 0; start < rawText.size(); ++start) {
    if (isBlank(static_cast<unsigned char>(rawText[start]))) continue;
    if (matchesAt(rawText, start, quoted, country)) return start;
  }
  return std::nullopt;
}

}  // namespace zolc::tools
