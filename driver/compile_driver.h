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

class CompileDriver {
 public:
  explicit CompileDriver(Environment& environment, CompileSteps steps = {});
  ~CompileDriver();
  CompileDriver(const CompileDriver&) = delete;
  CompileDriver& operator=(const CompileDriver&) = delete;

  // Compiles sourceName (which is upper-cased in place) in a context of its
  // own and writes its program file. 0 when the program file was written;
  // -1 when the compile failed, the file was not written or memory ran out.
  int runCompile(std::string& sourceName);

 private:
  // Compiles the source the name as typed stands for, upper-cases the name in
  // place and saves the program file under it; message 24 when the save fails.
  // 0 on success, non-zero on failure.
  int compileAndSave(std::string& sourceName, CompileContext& context);

  Environment& environment_;
  CompileSteps steps_;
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
