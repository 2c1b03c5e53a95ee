/*
 * Compiles bytes held in memory within an Environment made for this one call, and hands back
 * diagnostics, console text and program image as values. An observer copies each diagnostic into
 * the result and passes it to the recorder when a model is wanted. The program image is built from
 * the CompileContext only when the passes return 0. The recorder is finished last, once the
 * diagnostics can be counted.
 */
#include "driver/buffer_compile.h"

#include <memory>
#include <new>
#include <optional>

#include "base/environment.h"
#include "context/compile_context.h"
#include "context/model_recorder.h"
#include "driver/entry_point.h"
#include "files/buffered_file.h"
#include "program/program_writer.h"
#include "source/source_passes.h"

namespace zolc {

BufferCompileResult compileBuffer(std::string_view /*sourceName*/, std::string_view sourceBytes,
                                  const Country& country, bool keepConsole, ScriptModel* model) {
  if (model != nullptr) *model = ScriptModel{};
  BufferCompileResult result;
  // Declared before the environment, whose observer refers to result and recorder, so that both
  // outlive it.
  std::optional<ModelRecorder> recorder;
  Environment environment(country);
  if (keepConsole) {
    environment.console.captureInto(&result.console);
  } else {
    environment.console.discardUncaptured();
  }
  environment.diagnostics.observe([&result, &recorder](const ReportedDiagnostic& reported) {
    result.diagnostics.push_back(
        Diagnostic{reported.line, reported.code, reported.warning, std::string(reported.substitution)});
    if (recorder) {
      // A model that cannot hold the place is incomplete (the counts differ).
      try {
        recorder->diagnosticReported(reported.line, reported.code);
      } catch (const std::bad_alloc&) {
      }
    }
  });
  try {
    if (model != nullptr) recorder.emplace(*model, sourceBytes, environment.country);
    auto context = std::make_unique<CompileContext>(environment);
    if (recorder) context->recordModelWith(&*recorder);
    context->source().openSource(std::make_unique<MemoryByteSource>(sourceBytes));
    const int compiled = compileOpenSource(*context);
    if (model != nullptr) model->codeSize = static_cast<std::uint32_t>(context->code().bytes().size());
    if (compiled == 0) {
      result.program = program::programFileImage(*context);
      result.exitCode = environment.diagnostics.warningsIssued() ? ExitSuccessWithWarnings : ExitSuccess;
    }
  } catch (const std::bad_alloc&) {
    result.program.reset();
    result.exitCode = ExitFailed;
    result.outOfMemory = true;
  }
  // A shortage dealt with further down throws nothing here, so the environment is asked as well.
  if (environment.work.ranOut()) result.outOfMemory = true;
  if (recorder) {
    try {
      // With five diagnostics in the result and four in the model, one could not be recorded, and
      // the model is finished as incomplete.
      recorder->finish(result.outOfMemory || model->diagnostics.size() != result.diagnostics.size());
    } catch (const std::bad_alloc&) {
      model->complete = false;
    }
  }
  return result;
}

}  // namespace zolc
