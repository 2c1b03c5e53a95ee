// The compile driver: one compile of one source, from the context's creation
// to the program file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zolc {

class CompileContext;

// The state the driver creates for one compile, parks while a nested compile
// runs, and destroys when the compile ends.
using DriverContext = CompileContext;

// The compile and save steps that compileAndSave runs. compile gets the
// upper-cased source name and returns 0 when both passes succeeded; save writes
// the program file and returns 0 when it was written completely. A step left
// empty (the default) is the real one: compileSource and writeProgramFile on
// the driver's context. Tests and tools may put other steps in.
struct CompileSteps {
  std::function<int(std::string&)> compile;
  std::function<int(const std::string&)> save;
};
CompileSteps& compileSteps();
// Puts the default steps back.
void resetCompileSteps();

// At most this many contexts are parked while nested compiles run.
inline constexpr std::size_t MaxParkedContexts = 16;

// Compiles sourceName (which is upper-cased in place) and writes its program
// file. 0 when the program file was written; -1 when the compile failed, the
// file was not written or memory ran out; -2 when MaxParkedContexts contexts are
// already parked (nothing is done or printed then).
int runCompile(std::string& sourceName);

// Compiles the source the name as typed stands for, upper-cases the name in
// place and saves the program file under it; message 24 when the save fails.
// 0 on success, non-zero on failure.
int compileAndSave(std::string& sourceName, DriverContext& context);

// Whether a compile is in progress, and how many contexts are parked.
bool hasActiveContext();
std::size_t parkedContextCount();

// "SCRIPT (size/free)": what the out-of-memory message of runCompile names.
std::string insufficientMemoryText(std::size_t objectSize, std::uint64_t freeBytes);
// The available physical memory in bytes (0 when unknown).
std::uint64_t availableMemory();
// Prints the out-of-memory message for an object of objectSize bytes.
void reportInsufficientMemory(std::size_t objectSize);

}  // namespace zolc
