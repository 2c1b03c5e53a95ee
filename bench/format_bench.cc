// The formatter's cost beside a compile, for bench/formatter.sh: reads a
// source and either compiles it in memory once, as the language server does,
// or compiles it recording the script model, or formats it (its compile
// with the model, the layout and the proof).
// Under callgrind, --toggle-collect on runMeasured counts only that work.
//
//   zolc-format-bench compile|model|format FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "driver/buffer_compile.h"
#include "format/script_formatter.h"

namespace {

// Kept out of line so that callgrind can count from its entry to its return.
[[gnu::noinline]] std::size_t runMeasured(std::string_view mode, const std::string& source) {
  if (mode == "format") return zolc::format::formatScript(source, {}).text.size();
  zolc::ScriptModel model;
  const zolc::BufferCompileResult result =
      zolc::compileBuffer("", source, zolc::Country(), false, mode == "model" ? &model : nullptr);
  return result.program ? result.program->size() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 3 ? argv[1] : "";
  if (mode != "compile" && mode != "model" && mode != "format") {
    std::fputs("usage: zolc-format-bench compile|model|format FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return 3;
  std::printf("%zu\n", runMeasured(mode, source));
  return 0;
}
