/*
 * Turns a compile's diagnostics into gcc-style text in two stages. compiledDiagnostics filters,
 * ranks, places and sorts them into small records that refer by index to the compile's own list,
 * and gnuDiagnostic expands one record into a full diagnostic with its message and note. gnuLines
 * then renders a full diagnostic, whether it came from a compile, a lint or the tool itself.
 * Columns stay 1-based byte columns until the source line is drawn; only there do they become
 * 0-based display columns, so that tabs, escaped bytes and multi-byte characters keep the caret in
 * place.
 */
#include "tools/zolc_gnu/gnu_diagnostics.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "tools/common/diagnostic_code.h"
#include "tools/common/diagnostic_places.h"
#include "tools/common/source_lines.h"
#include "tools/common/utf8.h"

namespace zolc::gnu {

// The whole list is kept in the result, entries that are not shown included, because each shown
// record finds its message by index. Trimming or reordering reported afterwards would pair records
// with the wrong messages.
CompiledDiagnostics compiledDiagnostics(std::vector<Diagnostic> reported, const ScriptModel& model,
                                        std::string_view source, const WarningPolicy& warnings,
                                        const Country& country) {
  CompiledDiagnostics result;
  result.reported = std::move(reported);
  // The parameter has been moved from, so the list is read through this reference from here on.
  const std::vector<Diagnostic>& diagnostics = result.reported;
  result.shown.reserve(diagnostics.size());
  // Counts errors as the compile reported them. A warning that the policy raises to an error does
  // not count, so it does not suppress the summary.
  const bool anyError =
      std::any_of(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return !d.warning && !d.isSummary(); });
  for (std::size_t index = 0; index < diagnostics.size(); ++index) {
    const Diagnostic& reported = diagnostics[index];
    // The summary only repeats that errors were reported, unless none was: a
    // pass whose code fills the buffer exactly fails with no message of its own.
    if (reported.isSummary() && anyError) continue;
    CompactDiagnostic diagnostic;
    diagnostic.reported = static_cast<std::uint32_t>(index);
    diagnostic.severity = Severity::Error;
    if (reported.warning) {
      // A warning without a kind cannot be looked up in the policy and stays a warning. A raised
      // one needs no branch below, since the severity already starts as Error.
      const std::optional<std::string_view> kind = compilerWarningKind(reported.code, reported.substitution);
      const WarningOutcome outcome = kind ? warnings.outcome(*kind) : WarningOutcome::Warning;
      if (outcome == WarningOutcome::Hidden) continue;
      if (outcome == WarningOutcome::Warning) diagnostic.severity = Severity::Warning;
    }
    const tools::DiagnosticPlace place = tools::diagnosticPlace(model, source, index, reported, country);
    diagnostic.line = place.line;
    if (place.located) {
      // The span is 0-based with an exclusive end: bytes 17 to 21 give column 18 and endColumn 22.
      // Without a located span both stay 0, which means not known.
      diagnostic.column = static_cast<int>(place.text.begin) + 1;
      diagnostic.endColumn = static_cast<int>(place.text.end) + 1;
    }
    if (place.note != tools::NoteKind::None) {
      diagnostic.note = place.note;
      diagnostic.noteLine = place.noteText.line;
      diagnostic.noteColumn = static_cast<int>(place.noteText.begin) + 1;
    }
    result.shown.push_back(diagnostic);
  }
  // The compiler reports pass 1 before pass 2; a reader expects the lines in
  // order. The reported index keeps the order of those at the same place.
  const auto key = [](const CompactDiagnostic& d) {
    // Diagnostics without a line sort last, and one without a column comes before the others on
    // its line. The index is unique, so no two keys are equal and the unstable sort still gives
    // one fixed order.
    return std::tuple(d.line > 0 ? d.line : std::numeric_limits<int>::max(), d.column, d.reported);
  };
  std::sort(result.shown.begin(), result.shown.end(),
            [&key](const CompactDiagnostic& a, const CompactDiagnostic& b) { return key(a) < key(b); });
  return result;
}

// index counts shown records, not reported ones, and must be below shown.size(); it is not
// checked. The substitution is read again here to build the note's text.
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
  if (shown.note != tools::NoteKind::None) {
    diagnostic.notes.push_back({shown.noteLine, shown.noteColumn, tools::noteMessage(shown.note, reported.substitution)});
  }
  return diagnostic;
}

std::vector<GnuDiagnostic> gnuDiagnostics(std::string_view fileName, const std::vector<Diagnostic>& diagnostics,
                                          const ScriptModel& model, std::string_view source,
                                          const WarningPolicy& warnings, const Country& country) {
  // The list is passed by value, so the caller's diagnostics are copied and stay intact.
  const CompiledDiagnostics compiled = compiledDiagnostics(diagnostics, model, source, warnings, country);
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
    // A plain char may be signed, which would make bytes from 0x80 up compare below 0x20. As
    // unsigned they pass through unchanged and UTF-8 text survives, while 0x1B becomes \x1B.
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

// The colour sequences are themselves control bytes, so text from a source or a file name has to
// be escaped before it comes here; escaping the result would make the colours visible as text.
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
    // The loop advances by this length, so it relies on the decoder giving at least 1 for any
    // byte, malformed ones included.
    const std::size_t length = tools::decodeUtf8(line.substr(i)).length;
    // Every byte of a character maps to the column where the character starts, so an offset into
    // its middle still points at the whole character.
    for (std::size_t k = 0; k < length; ++k) shown.columnAt.push_back(column);
    if (byte == '\t') {
      // Fills up to the next multiple of TabStop: a tab at column 3 takes 5 spaces, one at column
      // 8 takes 8.
      const std::size_t width = TabStop - column % TabStop;
      shown.text.append(width, ' ');
      column += width;
    } else if (byte < 0x20 || byte == 0x7F) {
      shown.text += escapedText(line.substr(i, 1));
      // The escape \xHH is four characters wide.
      column += 4;
    } else {
      shown.text += line.substr(i, length);
      ++column;
    }
    i += length;
  }
  // The entry for the end of the line makes an exclusive end offset valid and keeps columnAt from
  // being empty, which the clamp in addSourceLines depends on.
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
    // Needs a byteColumn of at least 1, or the subtraction would wrap; both calls below ensure it.
    // A column past the end of the line is clamped to the end.
    const auto offset = std::min(static_cast<std::size_t>(byteColumn - 1), shown.columnAt.size() - 1);
    return shown.columnAt[offset];
  };
  const std::size_t start = at(column);
  // The span is at least one column wide, even with no known end or at the end of the line, so the
  // subtraction below cannot wrap. BEEP at columns 1 to 5 gives start 0 and end 4, drawn as ^~~~.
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
  // Source lines need both the style's consent and a map; without either, only the message and
  // note lines come out.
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
    // The flag follows the final severity: a lint named unused-label shows -Wunused-label as a
    // warning and -Werror=unused-label once raised to an error.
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
    // A note carries no end column, so 0 is passed and its mark is a single caret.
    if (withSource && note.line > 0) {
      addSourceLines(lines, sourceLines->lineText(note.line), note.line, note.column, 0, Severity::Note, style);
    }
  }
  return lines;
}

}  // namespace zolc::gnu
