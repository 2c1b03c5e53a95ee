#include "driver/compile_driver.h"

#include <unistd.h>

#include <new>
#include <optional>

#include "base/environment.h"
#include "context/compile_context.h"
#include "program/program_writer.h"
#include "source/source_passes.h"

namespace zolc {

CompileDriver::CompileDriver(Environment& environment, CompileSteps steps)
    : environment_(environment), steps_(std::move(steps)) {}

CompileDriver::~CompileDriver() = default;

std::string insufficientMemoryText(std::size_t objectSize, std::uint64_t freeBytes) {
  return formatText("SCRIPT (%zu/%llu)", objectSize, static_cast<unsigned long long>(freeBytes));
}

std::uint64_t availableMemory() {
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf answers -1 for a value it cannot tell, which the casts below would turn into a huge
  // number.
  if (pages < 0 || pageSize < 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void reportInsufficientMemory(Console& console, std::size_t objectSize) {
  // Cut like a message's substitution text.
  const std::string text = insufficientMemoryText(objectSize, availableMemory()).substr(0, OpTextCapacity);
  console.newLine();
  console.printText("Insufficient Memory for Operation ");
  console.printText(text);
  console.newLine();
  console.newLine();
  console.newLine();
}

void reportOutOfMemory(Environment& environment, WorkInProgress::Failure fallback) {
  const WorkInProgress::Failure failure = environment.work.takeFailure(fallback);
  try {
    environment.diagnostics.report(failure.line, OutOfMemory, failure.text);
  } catch (const std::bad_alloc&) {
    // Not even the message fits; the exit code still tells.
  }
}

int CompileDriver::runCompile(std::string& sourceName) {
  std::unique_ptr<CompileContext> context;
  try {
    context = std::make_unique<CompileContext>(environment_);
  } catch (const std::bad_alloc&) {
    reportInsufficientMemory(environment_.console, sizeof(CompileContext));
    return -1;
  }
  int result = 1;
  try {
    result = compileAndSave(sourceName, *context);
  } catch (const std::bad_alloc&) {
    result = 1;
    reportOutOfMemory(environment_, {"SOURCE NAME", NoLineNumber});
  }
  return result == 0 ? 0 : -1;
}

int CompileDriver::compileAndSave(std::string& sourceName, CompileContext& context) {
  // The file opened is the one the existence test found for the name as typed;
  // the upper-cased name forms the program file's name and shows in messages.
  const std::string typedName = sourceName;
  environment_.country.upperCaseFileName(sourceName);
  // The program never replaces the file compiled, whatever name reaches it.
  std::optional<FileIdentity> sourceFile;
  const int compiled = steps_.compile ? steps_.compile(sourceName) : compileSource(typedName, context, &sourceFile);
  if (compiled != 0) return compiled;
  const int saved = steps_.save ? steps_.save(sourceName) : program::writeProgramFile(sourceName, context, sourceFile);
  if (saved != 0) {
    environment_.diagnostics.report(NoLineNumber, ErrorSavingZox, excerpt(sourceName));
    environment_.console.newLine();
    environment_.console.newLine();
    return saved;
  }
  return 0;
}

}  // namespace zolc
