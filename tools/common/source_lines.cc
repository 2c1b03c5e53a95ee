#include "tools/common/source_lines.h"

#include <algorithm>

#include "base/country.h"
#include "base/diagnostics.h"
#include "expressions/character_classes.h"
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

std::string_view trimmedBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The compiler ignores a line from its first NUL on.
std::string_view compiledPart(std::string_view rawText) { return rawText.substr(0, rawText.find('\0')); }

// For each byte of a raw line, whether it is statement text: not inside a
// string literal (the quotes included) and not part of a comment.
std::vector<bool> statementBytes(std::string_view rawText) {
  std::vector<bool> code(rawText.size(), false);
  bool inQuotes = false;
  for (std::size_t i = 0; i < rawText.size(); ++i) {
    const char c = rawText[i];
    if (c == '"') {
      inQuotes = !inQuotes;
      continue;
    }
    if (inQuotes) continue;
    if (c == '\'' || c == ';') break;
    code[i] = true;
  }
  return code;
}

// Where quoted (blanks ignored) ends when it matches rawText from start on.
std::optional<std::size_t> matchEnd(std::string_view rawText, std::size_t start, std::string_view quoted,
                                    const Country& country) {
  std::size_t r = start;
  for (const char q : quoted) {
    const auto wanted = static_cast<unsigned char>(q);
    if (wanted == ' ') continue;
    while (r < rawText.size() && isBlank(static_cast<unsigned char>(rawText[r]))) ++r;
    if (r >= rawText.size()) return std::nullopt;
    const auto raw = static_cast<unsigned char>(rawText[r]);
    if (raw != wanted && normalised(raw, country) != wanted) return std::nullopt;
    ++r;
  }
  return r;
}

bool isWordAt(std::string_view rawText, std::size_t start, std::size_t end) {
  const bool openBefore = start == 0 || !isNameCharacter(rawText[start - 1]);
  const bool openAfter = end >= rawText.size() || !isNameCharacter(rawText[end]);
  return openBefore && openAfter;
}

// The first start (statement text only, when asked) where wanted matches.
template <typename Accept>
std::optional<std::size_t> firstMatch(std::string_view rawText, std::string_view wanted, bool statementOnly,
                                      const Country& country, Accept accept) {
  const std::vector<bool> code = statementBytes(rawText);
  for (std::size_t start = 0; start < rawText.size(); ++start) {
    if (isBlank(static_cast<unsigned char>(rawText[start]))) continue;
    if (statementOnly && !code[start]) continue;
    const std::optional<std::size_t> end = matchEnd(rawText, start, wanted, country);
    if (end && accept(start, *end)) return start;
  }
  return std::nullopt;
}

std::optional<std::size_t> locateCharacterInBounds(std::string_view rawText, std::string_view substitution,
                                                   const Country& country) {
  if (substitution.size() != 1) return std::nullopt;
  const auto wanted = static_cast<unsigned char>(substitution[0]);
  const std::vector<bool> code = statementBytes(rawText);
  bool inBounds = false;
  for (std::size_t i = 0; i < rawText.size(); ++i) {
    if (!code[i]) continue;
    const unsigned char c = normalised(static_cast<unsigned char>(rawText[i]), country);
    if (inBounds && c == wanted) return i;
    if (c == '(') inBounds = true;
  }
  return std::nullopt;
}

}  // namespace

SourceLineMap::SourceLineMap(std::string_view source) : source_(source.substr(0, source.find(ControlZ))) {
  std::size_t start = 0;
  while (start < source_.size()) {
    const std::size_t end = source_.find_first_of("\r\n", start);
    const bool ended = end != std::string_view::npos;
    const std::string_view text = source_.substr(start, ended ? end - start : std::string_view::npos);
    lines_.push_back(text);
    const int physical = static_cast<int>(lines_.size());
    // A line end right after a full piece ends one more, empty, piece.
    const std::size_t pieceCount =
        ended ? text.size() / PieceLength + 1 : std::max<std::size_t>(1, (text.size() + PieceLength - 1) / PieceLength);
    for (std::size_t i = 0; i < pieceCount; ++i) pieces_.push_back(Piece{physical, i * PieceLength});
    if (!ended) break;
    start = end + 1;
    if (source_[end] == '\r' && start < source_.size() && source_[start] == '\n') ++start;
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

std::string_view SourceLineMap::pieceText(int compilerLine) const {
  if (compilerLine < 1 || static_cast<std::size_t>(compilerLine) > pieces_.size()) return {};
  const Piece& piece = pieces_[static_cast<std::size_t>(compilerLine - 1)];
  return lineText(piece.physicalLine).substr(piece.offset, PieceLength);
}

std::size_t SourceLineMap::pieceStart(int compilerLine) const {
  if (compilerLine < 1 || static_cast<std::size_t>(compilerLine) > pieces_.size()) return source_.size();
  const Piece& piece = pieces_[static_cast<std::size_t>(compilerLine - 1)];
  const std::string_view line = lines_[static_cast<std::size_t>(piece.physicalLine - 1)];
  return static_cast<std::size_t>(line.data() - source_.data()) + piece.offset;
}

std::optional<std::size_t> locateQuotedText(std::string_view rawText, std::string_view quoted,
                                            const Country& country) {
  if (quoted.ends_with("...")) quoted.remove_suffix(3);
  quoted = trimmedBlanks(quoted);
  if (quoted.empty()) return std::nullopt;
  const auto any = [](std::size_t, std::size_t) { return true; };
  if (const auto found = firstMatch(rawText, quoted, true, country, any)) return found;
  return firstMatch(rawText, quoted, false, country, any);
}

std::optional<QuotedSpan> locateQuotedSpan(std::string_view rawText, std::string_view quoted,
                                           const Country& country) {
  const auto begin = locateQuotedText(rawText, quoted, country);
  if (!begin) return std::nullopt;
  if (quoted.ends_with("...")) quoted.remove_suffix(3);
  const auto end = matchEnd(rawText, *begin, trimmedBlanks(quoted), country);
  return QuotedSpan{*begin, end.value_or(*begin)};
}

std::optional<std::size_t> locateName(std::string_view rawText, std::string_view name, const Country& country) {
  name = trimmedBlanks(name);
  if (name.empty()) return std::nullopt;
  return firstMatch(rawText, name, true, country,
                    [rawText](std::size_t start, std::size_t end) { return isWordAt(rawText, start, end); });
}

std::optional<std::size_t> locateStatementStart(std::string_view rawText) {
  const std::vector<bool> code = statementBytes(rawText);
  for (std::size_t i = 0; i < rawText.size(); ++i) {
    const auto c = static_cast<unsigned char>(rawText[i]);
    if (isBlank(c)) continue;
    if (code[i] || c == '"') return i;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::size_t> locateDiagnostic(std::string_view rawText, int code, std::string_view substitution,
                                            const Country& country) {
  rawText = compiledPart(rawText);
  switch (code) {
    case ClosingQuoteNotFound:
    case ClosingParenthesisNotFound:
    case TooManyClosingParentheses:
    case ConstantExpressionError:
    case EndsWithOperator:
      return locateQuotedText(rawText, substitution, country);
    case VariableNameAlreadyUsed: {
      // A name declared twice in one list is the second one.
      std::optional<std::size_t> last;
      for (std::size_t from = 0; from < rawText.size();) {
        const auto found = locateName(rawText.substr(from), substitution, country);
        if (!found) break;
        last = from + *found;
        from = *last + 1;
      }
      if (last) return last;
      return locateQuotedText(rawText, substitution, country);
    }
    case IllegalLabel:
    case LabelAlreadyUsed:
    case IllegalVariableName:
    case VariableNotFound:
    case LabelNotFound:
    case ReservedConstantName: {
      if (const auto found = locateName(rawText, substitution, country)) return found;
      return locateQuotedText(rawText, substitution, country);
    }
    case NotEnoughArguments:
    case TooManyArguments:
      // NAME:NEEDED:GIVEN; the keyword of a statement may hold a blank ("GO SUB").
      return locateName(rawText, substitution.substr(0, substitution.find(':')), country);
    case BadStructureEnd: {
      const std::size_t dash = substitution.find('-');
      if (dash != std::string_view::npos) {
        if (const auto found = locateName(rawText, substitution.substr(dash + 1), country)) return found;
      }
      return locateStatementStart(rawText);
    }
    case InvalidConstantCharacter:
      return locateCharacterInBounds(rawText, substitution, country);
    case ConditionRequired:
    case StatementRequired:
    case MissingLabel:
    case MissingVariableNames:
    case NoBlockEnd:
    case BlockEndBeforeStart:
      return locateStatementStart(rawText);
    default:
      return std::nullopt;
  }
}

namespace {

bool isNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::optional<QuotedSpan> locateDiagnosticSpan(std::string_view rawText, int code, std::string_view substitution,
                                               const Country& country) {
  const auto begin = locateDiagnostic(rawText, code, substitution, country);
  if (!begin) return std::nullopt;
  const std::string_view from = rawText.substr(*begin);
  std::string_view quoted = substitution;
  if (code == NotEnoughArguments || code == TooManyArguments) {
    quoted = quoted.substr(0, quoted.find(':'));
  } else if (code == BadStructureEnd && quoted.find('-') != std::string_view::npos) {
    quoted = quoted.substr(quoted.find('-') + 1);
  }
  if (const auto span = locateQuotedSpan(from, quoted, country); span && span->begin == 0 && span->end > 0) {
    return QuotedSpan{*begin, *begin + span->end};
  }
  const bool aboutTheStatement = code == ConditionRequired || code == StatementRequired || code == MissingLabel ||
                                 code == MissingVariableNames || code == NoBlockEnd || code == BlockEndBeforeStart;
  std::size_t end = 0;
  while (!aboutTheStatement && end < from.size() && isNameByte(from[end])) ++end;
  if (end == 0) {
    // The whole statement: up to a comment, trailing blanks left out.
    end = from.size();
    bool inQuotes = false;
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (from[i] == '"') inQuotes = !inQuotes;
      if (!inQuotes && (from[i] == '\'' || from[i] == ';')) {
        end = i;
        break;
      }
    }
    while (end > 1 && (from[end - 1] == ' ' || from[end - 1] == '\t')) --end;
    end = std::max<std::size_t>(end, 1);
  }
  return QuotedSpan{*begin, *begin + std::min(end, from.size())};
}

}  // namespace zolc::tools
