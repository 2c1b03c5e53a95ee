// Diagnostics in the form of gcc and clang, for editors, builds and linters.
//
//   FILE:LINE:COLUMN: error: MESSAGE [Z16]
//   FILE:LINE:COLUMN: note: first defined here
//   FILE:LINE:COLUMN: warning: label 'START' is never jumped to [L105] [-Wunused-label]
//
// LINE is the line an editor shows (the compiler counts a line longer than
// 2048 characters once per piece), COLUMN the 1-based byte column of the text
// the message is about when it can be found, and the bracketed code the
// message number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "context/script_model.h"
#include "driver/buffer_compile.h"
#include "lint/lint_catalog.h"
#include "tools/common/diagnostic_places.h"
#include "tools/common/source_lines.h"
#include "tools/zolc_gnu/warning_flags.h"

namespace zolc::gnu {

enum class Severity { Error, Warning, Note };
// "error", "warning" or "note", as the GNU form and the logs spell them.
std::string_view severityName(Severity severity);

struct GnuNote {
  int line = 0;    // 1-based physical line
  int column = 0;  // 1-based byte column; 0 when not known
  std::string message;
};

struct GnuDiagnostic {
  std::string file;  // as the diagnostics name it; empty for zolc-gnu's own messages
  int line = 0;      // 1-based physical line; 0 for none
  int column = 0;    // 1-based byte column; 0 when not known
  Severity severity = Severity::Error;
  std::optional<int> code;  // the message number; none for zolc-gnu's own messages
  std::string rule;         // for zolc-gnu's own messages: what failed ("source-not-read", ...)
  std::string message;
  std::vector<GnuNote> notes;  // in the same file
  int endColumn = 0;  // 1-based byte column just past the text the message is about; 0 when not known
  // For a lint's finding: the lint (code is then empty); shown with its code and flag.
  std::optional<lint::LintId> lint = std::nullopt;
};

// A diagnostic of the compile as it is kept until it is shown: where it is
// and how severe, with the message and the note made from the compile's
// diagnostic only when shown, so that a source of many diagnostics costs
// little more than the compile's own list of them.
struct CompactDiagnostic {
  // Its index in CompiledDiagnostics::reported: 32 bits keep the record small,
  // and a source would need many GiB to report more diagnostics.
  std::uint32_t reported = 0;
  int line = 0;                // as GnuDiagnostic's
  int column = 0;
  int endColumn = 0;
  int noteLine = 0;
  int noteColumn = 0;
  Severity severity = Severity::Error;
  tools::NoteKind note = tools::NoteKind::None;  // its text is made when it is shown
};

struct CompiledDiagnostics {
  std::vector<Diagnostic> reported;      // as the compile reported them
  std::vector<CompactDiagnostic> shown;  // those shown, in source order
};

// The diagnostics gnuDiagnostics gives, kept compact; reported is the
// compile's list, model what the same compile of source recorded.
CompiledDiagnostics compiledDiagnostics(std::vector<Diagnostic> reported, const ScriptModel& model,
                                        std::string_view source, const WarningPolicy& warnings = WarningPolicy(),
                                        const Country& country = Country());
// The index-th shown diagnostic of compiled in full, naming fileName.
GnuDiagnostic gnuDiagnostic(std::string_view fileName, const CompiledDiagnostics& compiled, std::size_t index);

// The diagnostics of a compile (named fileName in them), placed by the
// model it recorded, in source order (line, then column; those without a line last), without the closing
// summary unless it is the only error (message 0 then stands for a compile
// that failed without a message of its own, as a FOR without TO or code
// filling the buffer exactly). Each warning is kept, raised to an error or
// left out as warnings says. country: the settings source was compiled with.
std::vector<GnuDiagnostic> gnuDiagnostics(std::string_view fileName, const std::vector<Diagnostic>& diagnostics,
                                          const ScriptModel& model, std::string_view source,
                                          const WarningPolicy& warnings = WarningPolicy(),
                                          const Country& country = Country());

// text with every control byte shown as \xHH, so that no source byte reaches a terminal raw.
std::string escapedText(std::string_view text);

// How the text form is shown: gcc's colours (SGR escapes) and, under each
// line with a location, its source line and a caret under the column with
// the span underlined:
//       5 | BEEP 1
//         | ^~~~
struct TextStyle {
  bool colour = false;
  bool caret = false;
};

// The diagnostic's line and then one line per note, each without a line end;
// with style.caret each followed by its source line from lines (the map of
// the diagnostic's source) and the caret line, when the line is known.
std::vector<std::string> gnuLines(const GnuDiagnostic& diagnostic, const TextStyle& style = {},
                                  const tools::SourceLineMap* lines = nullptr);

}  // namespace zolc::gnu
