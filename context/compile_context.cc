/*
 * Holds the state of a compile across its two passes and decides what each pass starts with. reset
 * empties the tables for pass 1 and keeps them for pass 2, while blocks and code position restart
 * in both. Variables get consecutive numbers as they are declared; labels and jump targets
 * collected in pass 1 stay until keepOnlyProgram drops them.
 */
#include "context/compile_context.h"

#include <cstdarg>
#include <new>
#include <utility>

#include "context/variable_creation.h"
#include "values/value.h"

namespace zolc {

void BlockState::restart() {
  blocks_.clear();
  branches_.clear();
  ifs_.clear();
  loops_.clear();
  // The counters have to restart along with the stacks, or the labels generated in pass 2 would
  // get other numbers than those in pass 1.
  branchCounter_ = 0;
  ifCounter_ = 0;
  loopCounter_ = 0;
  autoLabelCounter_ = 0;
  conditionLabelCounter_ = 0;
  conditionDepth_ = 0;
}

BlockEntry BlockState::closeInnermost() {
  if (blocks_.empty()) return BlockEntry{};
  const BlockEntry innermost = blocks_.back();
  blocks_.pop_back();
  return innermost;
}

void BlockState::relabelInnermost(char kind) {
  if (!blocks_.empty()) blocks_.back().kind = kind;
}

std::optional<std::string> BlockState::takeStep() {
  if (steps_.empty()) return std::nullopt;
  std::optional<std::string> step(std::move(steps_.back()));
  steps_.pop_back();
  return step;
}

// The openers raise their counter before pushing it, so the first number is 1 and 0 can mean that
// nothing was open.
int BlockState::popOrZero(std::vector<std::int16_t>& numbers) {
  if (numbers.empty()) return 0;
  const int number = numbers.back();
  numbers.pop_back();
  return number;
}

// Without a code buffer the context still exists; the pass step reports the
// shortage ("SCRIPT BUFFER") and compiles nothing.
CompileContext::CompileContext(Environment& environment, std::size_t codeBufferBytes)
    : environment_(environment), code_(codeBufferBytes) {}

void CompileContext::reportf(int code, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  environment_.diagnostics.vreportf(line_, code, format, arguments);
  va_end(arguments);
}

void CompileContext::reset(int passNumber) {
  pass_ = passNumber;
  line_ = NoLineNumber;
  activeRecorder_ = pass_ == 1 ? recorder_ : nullptr;
  // The recorder hears of both passes, although modelRecorder() hands it out only in pass 1.
  if (recorder_ != nullptr) recorder_->startPass(pass_);
  if (pass_ == 1) {
    labels_.flush();
    jumpTargets_.clear();
    variables_.flush();
    // Cleared together with the table, so that the first variable of the new pass gets number 1
    // again.
    variableCount_ = 0;
  }
  blocks_.restart();
  code_.restart(pass_ == 1);
}

int CompileContext::declareVariable(std::string&& name, std::uint64_t nameHash, int typeCode, int dimensionCount,
                                    const std::array<std::int16_t, 3>& bounds, const Value* initialValue) {
  // Checked before the count rises, so a declaration refused here takes no number.
  if (variableCount_ >= MaxVariableNumber) {
    report(OutOfMemory, "VARIABLE DECLARATION");
    return 1;
  }
  return environment_.work.during("VARIABLE DECLARATION", line_, [&] {
    ++variableCount_;  // taken even when the record cannot be made
    // Tells apart the two reasons for a null record: if the callback ran, it has already reported
    // the shortage and the result is 1; if it never ran, bad_alloc is thrown.
    bool considered = false;
    const VariableRecord* record = variables_.create(
        std::move(name), nameHash, static_cast<std::int16_t>(variableCount_), typeCode,
        static_cast<unsigned>(dimensionCount), bounds[0], bounds[1], bounds[2], [&](VariableRecord& made) {
          considered = true;
          if (!made.hasValues()) {
            report(OutOfMemory, "VARIABLE DECLARATION");
            return false;
          }
          // An initial value given for a variable of another type is ignored without a message.
          if (initialValue != nullptr &&
              (typeCode == static_cast<int>(TypeCode::Integer) || typeCode == static_cast<int>(TypeCode::String))) {
            made.initialElement()->assignFrom(*initialValue, country().info());
          }
          return true;
        });
    // Not considered: the table had no room for the record.
    if (!considered) throw std::bad_alloc();
    return record != nullptr ? 0 : 1;
  });
}

// Has to run after writeJumpTargets, which needs both the labels and the recorded jumps.
void CompileContext::keepOnlyProgram() {
  labels_.flush();
  jumpTargets_.clear();
  variables_.dropNames();
}

}  // namespace zolc
