#include "driver/compile_driver.h"

#include <unistd.h>

#include <new>

#include "context/compile_context.h"
#include "driver/console.h"
#include "driver/country.h"
#include "driver/diagnostics.h"
#include "files/program_writer.h"
#include "source/source_passes.h"

namespace zolc {

namespace {

struct DriverState {
  std::unique_ptr<DriverContext> activeContext;
  std::vector<std::unique_ptr<DriverContext>> contextStack;
};

DriverState& driverState() {
  static DriverState state;
  return state;
}

// Empty steps: compileAndSave runs the real passes and the program file writer.
CompileSteps defaultCompileSteps() { return CompileSteps{}; }

// Destroys the active context and brings back the most recently parked one.
void unpark(DriverState& state) {
  state.activeContext.reset();
  if (!state.contextStack.empty()) {
    state.activeContext = std::move(state.contextStack.back());
    state.contextStack.pop_back();
  }
}

}  // namespace

CompileSteps& compileSteps() {
  static CompileSteps steps = defaultCompileSteps();
  return steps;
}

void resetCompileSteps() { compileSteps() = defaultCompileSteps(); }

bool hasActiveContext() { return driverState().activeContext != nullptr; }

std::size_t parkedContextCount() { return driverState().contextStack.size(); }

std::string insufficientMemoryText(std::size_t objectSize, std::uint64_t freeBytes) {
  return formatText("SCRIPT (%zu/%llu)", objectSize, static_cast<unsigned long long>(freeBytes));
}

std::uint64_t availableMemory() {
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize < 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void reportInsufficientMemory(std::size_t objectSize) {
  // The text is formed in the substitution buffer, as for any message.
  std::string& opText = diagnosticState().opText;
  opText = insufficientMemoryText(objectSize, availableMemory()).substr(0, OpTextCapacity);
  newLine();
  printText("Insufficient Memory for Operation ");
  printText(opText);
  newLine();
  newLine();
  newLine();
}

int runCompile(std::string& sourceName) {
  DriverState& state = driverState();
  if (state.activeContext != nullptr) {
    if (state.contextStack.size() >= MaxParkedContexts) return -2;
    state.contextStack.push_back(std::move(state.activeContext));
  }

  int result = 1;
  try {
    state.activeContext = std::make_unique<DriverContext>();
  } catch (const std::bad_alloc&) {
    reportInsufficientMemory(sizeof(DriverContext));
  }
  if (state.activeContext != nullptr) {
    try {
      result = compileAndSave(sourceName, *state.activeContext);
    } catch (const std::bad_alloc&) {
      // Memory ran out where no routine could report it: the compile has failed.
      result = 1;
    } catch (...) {
      unpark(state);
      throw;
    }
  }
  unpark(state);
  return result == 0 ? 0 : -1;
}

int compileAndSave(std::string& sourceName, DriverContext& context) {
  // The file opened is the one the existence test found for the name as typed;
  // the upper-cased name forms the program file's name and shows in messages.
  const std::string typedName = sourceName;
  upperCaseFileName(sourceName);
  CompileSteps& steps = compileSteps();
  const int compiled = steps.compile ? steps.compile(sourceName) : compileSource(typedName, context);
  if (compiled != 0) return compiled;
  const int saved = steps.save ? steps.save(sourceName) : writeProgramFile(sourceName, context);
  if (saved != 0) {
    report(NoLineNumber, ErrorSavingZox, excerpt(sourceName));
    newLine();
    newLine();
    return saved;
  }
  return 0;
}

}  // namespace zolc
