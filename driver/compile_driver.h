// The compile driver: one compile of one source, from the context's creation
// to the program file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/work_in_progress.h"

namespace zolc {

class CompileContext;
class Console;
struct Environment;

// The compile and save steps that a compile runs. compile gets the upper-cased
// source name and returns 0 when both passes succeeded; save writes the
// program file and returns 0 when it was written completely. A step left
// empty (the default) is the real one: compileSource and writeProgramFile on
// the driver's context. Tests may put other steps in.
struct CompileSteps {
  std::function<int(std::string&)> compile;
  std::function<int(const std::string&)> save;
};

// At most this many contexts are parked while nested compiles run.
inline constexpr std::size_t MaxParkedContexts = 16;

class CompileDriver {
 public:
  explicit CompileDriver(Environment& environment, CompileSteps steps = {});
  ~CompileDriver();
  CompileDriver(const CompileDriver&) = delete;
  CompileDriver& operator=(const CompileDriver&) = delete;

  // Compiles sourceName (which is upper-cased in place) and writes its program
  // file. 0 when the program file was written; -1 when the compile failed, the
  // file was not written or memory ran out; -2 when MaxParkedContexts contexts
  // are already parked (nothing is done or printed then).
  //
  // The host runs one program from inside another, so a compile step may start
  // a compile of its own: the driver parks the context of the compile in
  // progress, up to MaxParkedContexts deep, and brings it back afterwards.
  int runCompile(std::string& sourceName);

  // Whether a compile is in progress, and how many contexts are parked.
  bool hasActiveContext() const { return active_ != nullptr; }
  std::size_t parkedContextCount() const { return parked_.size(); }

 private:
  // Compiles the source the name as typed stands for, upper-cases the name in
  // place and saves the program file under it; message 24 when the save fails.
  // 0 on success, non-zero on failure.
  int compileAndSave(std::string& sourceName, CompileContext& context);
  // Destroys the active context and brings back the most recently parked one.
  void unpark();

  Environment& environment_;
  CompileSteps steps_;
  std::unique_ptr<CompileContext> active_;
  std::vector<std::unique_ptr<CompileContext>> parked_;
};

// "SCRIPT (size/free)": what the out-of-memory message of runCompile names.
std::string insufficientMemoryText(std::size_t objectSize, std::uint64_t freeBytes);
// The available physical memory in bytes (0 when unknown).
std::uint64_t availableMemory();
// Prints the out-of-memory message for an object of objectSize bytes.
void reportInsufficientMemory(Console& console, std::size_t objectSize);
// Reports message 1 for an allocation that failed: with the work that the
// failure left recorded, or fallback. Never throws.
void reportOutOfMemory(Environment& environment, WorkInProgress::Failure fallback);

}  // namespace zolc
