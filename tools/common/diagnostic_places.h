// Where a compile's diagnostics stand, read from the script model: the line
// and the text each one is about, and the place its note points at. zolc-gnu
// and the language server both show these, so that they agree on every line,
// column and note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/country.h"
#include "context/script_model.h"
#include "driver/buffer_compile.h"

namespace zolc::tools {

// Bytes [begin, end) of a physical line (1-based; 0 for no line).
struct LineSpan {
  int line = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The physical line (1-based) that holds the source offset.
int physicalLineOf(const ScriptModel& model, std::uint32_t offset);
// The span as bytes of the line its start lies on, its end cut at that line's end.
LineSpan lineSpanOf(const ScriptModel& model, SourceSpan span);

// What a diagnostic's note says; its text comes from noteMessage.
enum class NoteKind : std::uint8_t { None, FirstDefinition, InnermostBlock, OpenBlockOfKind };

struct DiagnosticPlace {
  int line = 0;           // physical, 1-based; 0 for a message without a line
  bool located = false;   // whether text holds the text it is about (else it has no column)
  LineSpan text;
  NoteKind note = NoteKind::None;
  LineSpan noteText;
};

// The place of diagnostic index of the compile of source that recorded
// model (reported is BufferCompileResult::diagnostics[index]); country
// upper-cases as that compile did.
//
// The model places a diagnostic on the innermost statement piece it is about;
// a message that quotes a name goes on to the name in that piece, one about a
// statement's or a function's argument count to the keyword or the function's
// name, one about an array's bounds to the bounds after the declared name,
// and one about a line that was not compiled (an odd quote, a bracket left
// open or closed too often) over the line's text.
DiagnosticPlace diagnosticPlace(const ScriptModel& model, std::string_view source, std::size_t index,
                                const Diagnostic& reported, const Country& country = Country());

// The name the compiler makes of a written name: upper-cased, blanks removed.
std::string compilerName(std::string_view written, const Country& country = Country());

// "first defined here", "the innermost open block began here", "the open IF
// block began here" (the block that message 36 names in its substitution).
std::string noteMessage(NoteKind kind, std::string_view substitution);

}  // namespace zolc::tools
