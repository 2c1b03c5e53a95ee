#include "tools/zolc_gnu/gnu_diagnostics.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include "statements/statement_dispatch.h"
#include "expressions/text_routines.h"
#include "tools/common/diagnostic_code.h"
#include "tools/common/source_lines.h"
#include "tools/common/utf8.h"

namespace zolc::gnu {

namespace {

using tools::SourceLineMap;

// The 1-based column on its physical line of what a diagnostic of code (on compiler
// line compilerLine) is about; 0 when it is not found.
int columnOf(const SourceLineMap& map, int compilerLine, int code, std::string_view substitution,
             const Country& country) {
  const std::optional<std::size_t> offset =
      tools::locateDiagnostic(map.pieceText(compilerLine), code, substitution, country);
  if (!offset) return 0;
  return static_cast<int>(map.pieceOffset(compilerLine) + *offset + 1);
}

// The statement text of compiler line compilerLine as the compiler sees it.
std::string normalisedLine(const SourceLineMap& map, int compilerLine, const Country& country) {
  const std::string_view raw = map.pieceText(compilerLine);
  std::string text(raw.substr(0, raw.find('\0')));
  bool quoteOpen = false;
  int parenBalance = 0;
  normaliseLine(text, country, quoteOpen, parenBalance);
  return text;
}

std::string_view trimmedBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct NotePlace {
  int line = 0;
  int column = 0;
  NoteKind kind = NoteKind::None;
};

// The block kind (IF, WHILE or FOR) message 36 names in its substitution.
std::string_view blockKind(std::string_view substitution) { return substitution.substr(0, substitution.find('-')); }

std::string noteMessage(NoteKind kind, std::string_view substitution) {
  switch (kind) {
    case NoteKind::FirstDefinition:
      return "first defined here";
    case NoteKind::InnermostBlock:
      return "the innermost open block began here";
    case NoteKind::OpenBlockOfKind: {
      std::string message = "the open ";
      message.append(blockKind(substitution)).append(" block began here");
      return message;
    }
    case NoteKind::None:
      break;
  }
  return {};
}

// Message 7: where each label name is first defined, by compiler line,
// formed as the label table forms names (blanks dropped, MaxNameLength
// characters). Made once per source, when a duplicate is first reported.
class LabelDefinitions {
 public:
  LabelDefinitions(const SourceLineMap& map, const Country& country) : map_(map), country_(country) {}

  std::optional<NotePlace> firstDefinition(int compilerLine, std::string_view name) {
    if (!lines_) index();
    const auto found = lines_->find(std::string(trimmedBlanks(name)));
    if (found == lines_->end() || found->second >= compilerLine) return std::nullopt;
    const int line = found->second;
    return NotePlace{map_.physicalLine(line), columnOf(map_, line, LabelAlreadyUsed, found->first, country_),
                     NoteKind::FirstDefinition};
  }

 private:
  void index() {
    lines_.emplace();
    for (int line = 1; line <= map_.compilerLineCount(); ++line) {
      const std::string text = normalisedLine(map_, line, country_);
      if (!text.starts_with(':')) continue;
      std::string label = text.substr(1);
      label.erase(std::remove(label.begin(), label.end(), ' '), label.end());
      if (label.size() > MaxNameLength) label.resize(MaxNameLength);
      lines_->emplace(std::move(label), line);
    }
  }

  const SourceLineMap& map_;
  const Country& country_;
  std::optional<std::map<std::string, int>> lines_;
};

// Messages 35 and 36: the innermost block open before compilerLine, found by
// compiling the source up to that line, whose end reports every open block
// (message 34) innermost first. For 36 the block's statement must be of the
// kind the message names (IF, WHILE or FOR), or no note is given. Each note
// costs a compile, so only the first MaxBlockNotes of a source get one.
constexpr int MaxBlockNotes = 32;

std::optional<NotePlace> openBlock(const SourceLineMap& map, std::string_view fileName, std::string_view source,
                                   int compilerLine, int code, std::string_view substitution,
                                   const Country& country) {
  const BufferCompileResult prefix =
      compileBuffer(fileName, source.substr(0, map.pieceStart(compilerLine)), country, /*keepConsole=*/false);
  const auto innermost = std::find_if(prefix.diagnostics.begin(), prefix.diagnostics.end(),
                                      [](const Diagnostic& d) { return d.code == NoBlockEnd; });
  if (innermost == prefix.diagnostics.end()) return std::nullopt;
  NoteKind kind = NoteKind::InnermostBlock;
  if (code == BadStructureEnd) {
    if (normalisedLine(map, innermost->line, country).find(blockKind(substitution)) == std::string::npos) return std::nullopt;
    kind = NoteKind::OpenBlockOfKind;
  }
  return NotePlace{map.physicalLine(innermost->line), columnOf(map, innermost->line, NoBlockEnd, {}, country), kind};
}

}  // namespace

CompiledDiagnostics compiledDiagnostics(std::string_view fileName, std::string_view source,
                                        std::vector<Diagnostic> reported, const WarningPolicy& warnings,
                                        const Country& country) {
  const SourceLineMap map(source);
  CompiledDiagnostics result;
  result.reported = std::move(reported);
  const std::vector<Diagnostic>& diagnostics = result.reported;
  result.shown.reserve(diagnostics.size());
  int blockNotes = 0;
  LabelDefinitions labels(map, country);
  for (std::size_t index = 0; index < diagnostics.size(); ++index) {
    const Diagnostic& reported = diagnostics[index];
    // The summary only repeats that errors were reported, unless none was: a
    // pass whose code fills the buffer exactly fails with no message of its own.
    if (reported.isSummary() &&
        std::any_of(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return !d.warning && !d.isSummary(); })) {
      continue;
    }
    CompactDiagnostic diagnostic;
    diagnostic.reported = static_cast<std::uint32_t>(index);
    diagnostic.severity = Severity::Error;
    if (reported.warning) {
      const std::optional<std::string_view> kind = compilerWarningKind(reported.code, reported.substitution);
      const WarningOutcome outcome = kind ? warnings.outcome(*kind) : WarningOutcome::Warning;
      if (outcome == WarningOutcome::Hidden) continue;
      if (outcome == WarningOutcome::Warning) diagnostic.severity = Severity::Warning;
    }
    if (reported.line != NoLineNumber) {
      diagnostic.line = map.physicalLine(reported.line);
      if (const auto span = tools::locateDiagnosticSpan(map.pieceText(reported.line), reported.code,
                                                        reported.substitution, country)) {
        const auto offset = static_cast<int>(map.pieceOffset(reported.line));
        diagnostic.column = offset + static_cast<int>(span->begin) + 1;
        diagnostic.endColumn = offset + static_cast<int>(span->end) + 1;
      }
      std::optional<NotePlace> note;
      if (reported.code == LabelAlreadyUsed) {
        note = labels.firstDefinition(reported.line, reported.substitution);
      } else if ((reported.code == BlockEndBeforeStart || reported.code == BadStructureEnd) &&
                 blockNotes++ < MaxBlockNotes) {
        note = openBlock(map, fileName, source, reported.line, reported.code, reported.substitution, country);
      }
      if (note) {
        diagnostic.noteLine = note->line;
        diagnostic.noteColumn = note->column;
        diagnostic.note = note->kind;
      }
    }
    result.shown.push_back(diagnostic);
  }
  // The compiler reports pass 1 before pass 2; a reader expects the lines in
  // order. The reported index keeps the order of those at the same place.
  const auto key = [](const CompactDiagnostic& d) {
    return std::tuple(d.line > 0 ? d.line : std::numeric_limits<int>::max(), d.column, d.reported);
  };
  std::sort(result.shown.begin(), result.shown.end(),
            [&key](const CompactDiagnostic& a, const CompactDiagnostic& b) { return key(a) < key(b); });
  return result;
}

GnuDiagnostic gnuDiagnostic(std::string_view fileName, const CompiledDiagnostics& compiled, std::size_t index) {
  const CompactDiagnostic& shown = compiled.shown[index];
  const Diagnostic& reported = compiled.reported[shown.reported];
  GnuDiagnostic diagnostic;
  diagnostic.file = std::string(fileName);
  diagnostic.line = shown.line;
  diagnostic.column = shown.column;
  diagnostic.endColumn = shown.endColumn;
  diagnostic.severity = shown.severity;
  diagnostic.code = reported.code;
  diagnostic.message = reported.text();
  if (shown.note != NoteKind::None) {
    diagnostic.notes.push_back({shown.noteLine, shown.noteColumn, noteMessage(shown.note, reported.substitution)});
  }
  return diagnostic;
}

std::vector<GnuDiagnostic> gnuDiagnostics(std::string_view fileName, std::string_view source,
                                          const std::vector<Diagnostic>& diagnostics,
                                          const WarningPolicy& warnings, const Country& country) {
  const CompiledDiagnostics compiled = compiledDiagnostics(fileName, source, diagnostics, warnings, country);
  std::vector<GnuDiagnostic> result;
  result.reserve(compiled.shown.size());
  for (std::size_t i = 0; i < compiled.shown.size(); ++i) result.push_back(gnuDiagnostic(fileName, compiled, i));
  return result;
}

std::string escapedText(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      escaped += "\\x";
      escaped += Hex[byte >> 4];
      escaped += Hex[byte & 0x0F];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string_view severityName(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    case Severity::Note:
      return "note";
  }
  return "error";
}

namespace {

// gcc's default colours (GCC_COLORS): the location bold, each severity in its own colour.
constexpr std::string_view BoldStart = "\x1b[01m\x1b[K";
constexpr std::string_view ColourEnd = "\x1b[m\x1b[K";

std::string_view severityColour(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return "\x1b[01;31m\x1b[K";
    case Severity::Warning:
      return "\x1b[01;35m\x1b[K";
    case Severity::Note:
      return "\x1b[01;36m\x1b[K";
  }
  return BoldStart;
}

std::string coloured(std::string_view text, std::string_view colour, const TextStyle& style) {
  std::string result;
  if (style.colour) result += colour;
  result += text;
  if (style.colour) result += ColourEnd;
  return result;
}

std::string locationPrefix(std::string_view file, int line, int column) {
  std::string prefix = file.empty() ? std::string("zolc-gnu") : escapedText(file);
  if (line > 0) {
    prefix += ':' + std::to_string(line);
    if (column > 0) prefix += ':' + std::to_string(column);
  }
  return prefix;
}

constexpr std::size_t TabStop = 8;
constexpr std::size_t LineNumberWidth = 5;

// The source line as a terminal shows it (tabs expanded, control bytes as
// \xHH) and, for each byte offset up to its end, the display column it starts at.
struct DisplayedLine {
  std::string text;
  std::vector<std::size_t> columnAt;  // one more than the bytes: the end
};

DisplayedLine displayed(std::string_view line) {
  DisplayedLine shown;
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const std::size_t length = tools::decodeUtf8(line.substr(i)).length;
    for (std::size_t k = 0; k < length; ++k) shown.columnAt.push_back(column);
    if (byte == '\t') {
      const std::size_t width = TabStop - column % TabStop;
      shown.text.append(width, ' ');
      column += width;
    } else if (byte < 0x20 || byte == 0x7F) {
      shown.text += escapedText(line.substr(i, 1));
      column += 4;
    } else {
      shown.text += line.substr(i, length);
      ++column;
    }
    i += length;
  }
  shown.columnAt.push_back(column);
  return shown;
}

// The source line under a location and the caret line under it (none
// without a column).
void addSourceLines(std::vector<std::string>& lines, std::string_view source, int line, int column, int endColumn,
                    Severity severity, const TextStyle& style) {
  const DisplayedLine shown = displayed(source);
  std::string number = std::to_string(line);
  if (number.size() < LineNumberWidth) number.insert(0, LineNumberWidth - number.size(), ' ');
  lines.push_back(number + " | " + shown.text);
  if (column <= 0) return;
  const auto at = [&shown](int byteColumn) {
    const auto offset = std::min(static_cast<std::size_t>(byteColumn - 1), shown.columnAt.size() - 1);
    return shown.columnAt[offset];
  };
  const std::size_t start = at(column);
  const std::size_t end = std::max(start + 1, endColumn > column ? at(endColumn) : start + 1);
  std::string marks = "^";
  marks.append(end - start - 1, '~');
  std::string caret(LineNumberWidth, ' ');
  caret.append(" | ").append(start, ' ');
  lines.push_back(caret + coloured(marks, severityColour(severity), style));
}

}  // namespace

std::vector<std::string> gnuLines(const GnuDiagnostic& diagnostic, const TextStyle& style,
                                  const tools::SourceLineMap* sourceLines) {
  const bool withSource = style.caret && sourceLines != nullptr;
  std::vector<std::string> lines;
  std::string line = coloured(locationPrefix(diagnostic.file, diagnostic.line, diagnostic.column) + ":", BoldStart, style);
  line += ' ';
  line += coloured(std::string(severityName(diagnostic.severity)) + ":", severityColour(diagnostic.severity), style);
  line += ' ';
  line += escapedText(diagnostic.message);
  if (diagnostic.code) line += " [" + coloured(tools::codeName(*diagnostic.code), severityColour(diagnostic.severity), style) + "]";
  if (diagnostic.lint) {
    const lint::LintKind& kind = lint::lintKind(*diagnostic.lint);
    std::string flag = diagnostic.severity == Severity::Error ? "-Werror=" : "-W";
    flag += kind.name;
    line += " [" + coloured(std::string(kind.code), severityColour(diagnostic.severity), style) + "] [" +
            coloured(flag, severityColour(diagnostic.severity), style) + "]";
  }
  lines.push_back(std::move(line));
  if (withSource && diagnostic.line > 0) {
    addSourceLines(lines, sourceLines->lineText(diagnostic.line), diagnostic.line, diagnostic.column,
                   diagnostic.endColumn, diagnostic.severity, style);
  }
  for (const GnuNote& note : diagnostic.notes) {
    lines.push_back(coloured(locationPrefix(diagnostic.file, note.line, note.column) + ":", BoldStart, style) + " " +
                    coloured("note:", severityColour(Severity::Note), style) + " " + escapedText(note.message));
    if (withSource && note.line > 0) {
      addSourceLines(lines, sourceLines->lineText(note.line), note.line, note.column, 0, Severity::Note, style);
    }
  }
  return lines;
}

}  // namespace zolc::gnu
