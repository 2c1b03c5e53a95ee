// Formats arbitrary bytes and checks what the formatter promises:
//  - the result compiles to the same program bytes and the same messages as
//    the input (with their line numbers when the input does not compile);
//  - formatting the result again changes nothing;
//  - a result that did not change is the input itself.
// The first byte picks the options, so that every choice is fuzzed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/buffer_compile.h"
#include "format/script_formatter.h"

namespace {

zolc::format::FormatOptions optionsOf(std::uint8_t choice) {
  zolc::format::FormatOptions options;
  options.indentStyle = choice & 1 ? zolc::format::IndentStyle::Tabs : zolc::format::IndentStyle::Spaces;
  options.keywordCase = static_cast<zolc::format::KeywordCase>((choice >> 1) % 3);
  options.names = choice & 8 ? zolc::format::NameSpelling::AsDeclared : zolc::format::NameSpelling::AsWritten;
  options.lineEnds = static_cast<zolc::format::LineEnds>((choice >> 4) % 3);
  options.maxBlankLines = (choice >> 6) & 1;
  options.trimTrailingBlanks = !(choice & 0x80);
  return options;
}

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const zolc::format::FormatOptions options = optionsOf(data[0]);
  const std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
  const zolc::format::FormatResult result = zolc::format::formatScript(source, options);
  check(result.changed == (result.text != source));
  if (!result.failure.empty()) {
    check(!result.changed);
    return 0;
  }
  const zolc::BufferCompileResult before = zolc::compileBuffer("", source, zolc::Country(), false);
  const zolc::BufferCompileResult after = zolc::compileBuffer("", result.text, zolc::Country(), false);
  check(before.program == after.program);
  check(before.diagnostics.size() == after.diagnostics.size());
  for (std::size_t index = 0; index < before.diagnostics.size(); ++index) {
    check(before.diagnostics[index].code == after.diagnostics[index].code);
    check(before.diagnostics[index].substitution == after.diagnostics[index].substitution);
    if (!before.program) check(before.diagnostics[index].line == after.diagnostics[index].line);
  }
  const zolc::format::FormatResult again = zolc::format::formatScript(result.text, options);
  check(!again.changed);
  return 0;
}
