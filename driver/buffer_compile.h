// Compiling a source held in memory.
//
// The same two passes as `zolc NAME`, over bytes a tool already holds (an
// editor's buffer, standard input, a decompiled text): no file is read or
// written, and every diagnostic comes back as a value instead of only as
// console text. The console text is kept too, for tools that show it, unless
// the caller asks to go without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "base/diagnostics.h"
#include "context/script_model.h"

namespace zolc {

// One report of a compile.
struct Diagnostic {
  // The line as the compiler counts it (a source line longer than 2048
  // characters counts once per 2048-character piece), or NoLineNumber.
  int line = NoLineNumber;
  int code = 0;  // message number 0..38
  bool warning = false;
  std::string substitution;  // the text in place of "@OPTEXT@", as formatted

  // The message as zolc shows it, without its frame.
  std::string text() const { return renderedMessage(code, substitution); }
  // The closing "compile aborted" summary of a failed compile, which tools
  // that list diagnostics leave out.
  bool isSummary() const { return code == CompileAborted; }
};

struct BufferCompileResult {
  int exitCode = 4;  // as zolc's: 0 written, 1 written with warnings, 4 failed
  std::vector<Diagnostic> diagnostics;               // every report, in order
  std::optional<std::vector<std::uint8_t>> program;  // the program file's bytes, on success
  std::string console;  // what the passes printed (empty when not kept)
  bool outOfMemory = false;                          // the compile failed for want of memory
};

// Compiles sourceBytes as the source named sourceName in an environment of its
// own: the console is captured, the diagnostics are collected, and country
// (the defaults when not given; Country::fromLocale() for the locale's)
// upper-cases the text and reads dates, as for a file. Without keepConsole
// the console text is dropped as it is printed: it can be many times the
// size of the source. With a model, the compile records into it what it
// learns of the script (see ScriptModel); what it writes and reports stays the
// same. A model that would take more than modelByteLimit bytes is dropped as
// soon as it grows past them: it is left empty and incomplete.
BufferCompileResult compileBuffer(std::string_view sourceName, std::string_view sourceBytes,
                                  const Country& country = Country(), bool keepConsole = true,
                                  ScriptModel* model = nullptr,
                                  std::size_t modelByteLimit = std::numeric_limits<std::size_t>::max());

// The bound on the model that the tools keep to: four times the source and 4 MiB.
inline std::size_t modelByteLimitFor(std::string_view sourceBytes) {
  return 4 * sourceBytes.size() + (std::size_t{4} << 20);
}

}  // namespace zolc
