// Memory of compileBuffer with a script model, for bench/results/script-model.md.
//
//     model_memory FILE [model|plain]
//
// compiles FILE in memory (without the console text), with a model or
// without, and prints the counts and the bytes the model's vectors hold; run
// it under GNU time for the peak resident memory. It is not part of the
// build: from a Release build directory BUILD,
//
//     g++ -std=c++20 -O2 -I. bench/model_memory.cc -LBUILD -lzolc_driver -lzolc_program \
//         -lzolc_source -lzolc_statements -lzolc_expressions -lzolc_context -lzolc_files \
//         -lzolc_values -lzolc_base -o model_memory
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/buffer_compile.h"

int main(int argc, char** argv) {
  std::ifstream in(argv[1], std::ios::binary);
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool withModel = argc > 2 && std::string(argv[2]) == "model";
  zolc::ScriptModel model;
  const zolc::BufferCompileResult result =
      zolc::compileBuffer("T.ZOS", source, zolc::Country(), false, withModel ? &model : nullptr);
  std::size_t bytes = model.lines.capacity() * sizeof(zolc::ModelLine) +
                      model.compilerLines.capacity() * sizeof(zolc::CompilerLinePiece) +
                      model.statements.capacity() * sizeof(zolc::ModelStatement) +
                      model.pieces.capacity() * sizeof(zolc::ModelPiece) + model.names.capacity() * sizeof(zolc::ModelName) +
                      model.variables.capacity() * sizeof(zolc::ModelVariable) +
                      model.labels.capacity() * sizeof(zolc::ModelLabel) + model.blocks.capacity() * sizeof(zolc::ModelBlock) +
                      model.jumps.capacity() * sizeof(zolc::ModelJump) +
                      model.diagnostics.capacity() * sizeof(zolc::ModelDiagnostic) +
                      model.related.capacity() * sizeof(zolc::ModelRelated);
  std::printf("diagnostics %zu lines %zu statements %zu names %zu model bytes %zu (%.1f per line) complete %d\n",
              result.diagnostics.size(), model.lines.size(), model.statements.size(), model.names.size(), bytes,
              model.lines.empty() ? 0.0 : double(bytes) / model.lines.size(), model.complete);
  return 0;
}
