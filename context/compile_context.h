// CompileContext: everything one compilation of one source needs.
//
// The driver creates one per compile; the source passes reset it before each
// pass; every compile routine receives it and works through its operations:
// the code through the one CodeStream, variables and labels through what
// declares, defines and finds them, the blocks through BlockState. Nothing of
// a compile lives outside it or its environment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/code_stream.h"
#include "context/generated_name.h"
#include "context/label_table.h"
#include "context/label_targets.h"
#include "context/model_recorder.h"
#include "context/name_hash.h"
#include "context/variable_table.h"
#include "files/buffered_file.h"

namespace zolc {

class Value;
namespace testing {
struct ContextAccess;
}

// An open IF ('I'), WHILE ('W') or FOR ('F') block and the line that opened it.
struct BlockEntry {
  char kind = 0;
  int line = 0;
};

inline constexpr char IfBlock = 'I';
inline constexpr char WhileBlock = 'W';
inline constexpr char ForBlock = 'F';

// The blocks of a pass, kept by the block statements (IF, ELSEIF, ELSE, ENDIF,
// WHILE, ENDWHILE, FOR, NEXT) and checked by the pass loop at its end: the
// open blocks, the numbers of their generated labels, and the counters that
// number those labels in the same order in both passes. The operations that
// open something throw std::bad_alloc when memory runs out (nothing changed then).
class BlockState {
 public:
  // Starts a pass: no block open, every counter at 0. The FOR steps stay
  // (after a clean pass none is left).
  void restart();

  // The open blocks, innermost last.
  void open(char kind, int line) { blocks_.push_back(BlockEntry{kind, line}); }
  bool anyOpen() const { return blocks_.size() > 0; }
  // Closes the innermost block and gives it; a block of kind 0 when none is open.
  BlockEntry closeInnermost();
  // Gives the innermost block another kind, keeping its line (FOR and NEXT);
  // nothing when none is open.
  void relabelInnermost(char kind);

  // IF branches: ~DEST~d~, where a false condition of the branch continues.
  // Opens the next branch number and gives it.
  int openBranch() { return pushNumber(branches_, ++branchCounter_); }
  bool branchOpen() const { return !branches_.empty(); }
  // Closes the innermost branch and gives its number (0 when none is open).
  int closeBranch() { return popOrZero(branches_); }
  // The number the latest branch got.
  int lastBranch() const { return branchCounter_; }

  // Whole IFs: ~END~m~, the end of an IF ... ENDIF. As for branches.
  int openIf() { return pushNumber(ifs_, ++ifCounter_); }
  bool ifOpen() const { return !ifs_.empty(); }
  int innermostIf() const { return ifs_.empty() ? 0 : ifs_.back(); }
  int closeIf() { return popOrZero(ifs_); }

  // WHILE loops: ~LOOP~k~ at the loop's start, ~ENDLOOP~k~ after it. As for branches.
  int openLoop() { return pushNumber(loops_, ++loopCounter_); }
  int closeLoop() { return popOrZero(loops_); }
  int lastLoop() const { return loopCounter_; }

  // The step statement of every open FOR, kept until its NEXT.
  void keepStep(std::string statement) { steps_.push_back(std::move(statement)); }
  // The step of the innermost FOR, taken off; none when no FOR is open.
  std::optional<std::string> takeStep();

  // The ~LABEL~n~ that begins the next statement text. The pass loop (pass 1)
  // defines the next one whenever a statement asks; a condition jumps to it.
  int nextAutoLabel() { return ++autoLabelCounter_; }
  // A condition (IF, WHILE, ELSEIF) starts and ends; conditions nest on one
  // line through single-line IF and WHILE.
  void enterCondition() { ++conditionDepth_; }
  void leaveCondition() { --conditionDepth_; }
  // The ~LABEL~n~ of the condition now compiled: the next number for an
  // outermost condition, the outermost one's for every condition nested in it.
  int conditionLabel() {
    if (conditionDepth_ == 1) ++conditionLabelCounter_;
    return conditionLabelCounter_;
  }

 private:
  static int popOrZero(std::vector<std::int16_t>& numbers);
  static int pushNumber(std::vector<std::int16_t>& numbers, int number) {
    numbers.push_back(static_cast<std::int16_t>(number));
    return number;
  }

  std::vector<BlockEntry> blocks_;
  std::vector<std::int16_t> branches_;  // ~DEST~d~ of every open IF branch
  int branchCounter_ = 0;
  std::vector<std::int16_t> ifs_;  // ~END~m~ of every open IF
  int ifCounter_ = 0;
  std::vector<std::int16_t> loops_;  // ~LOOP~k~ of every open WHILE
  int loopCounter_ = 0;
  std::vector<std::string> steps_;  // step statement of every open FOR
  int autoLabelCounter_ = 0;        // the last ~LABEL~n~ defined (pass 1)
  int conditionLabelCounter_ = 0;   // the ~LABEL~n~ of the latest outermost condition
  int conditionDepth_ = 0;          // conditions in progress
};

// The names of the integer constants met last, by value: most integer
// literals recur, and their names need not be formed and hashed again.
class IntegerConstantNames {
 public:
  const GeneratedName& named(std::int32_t number) {
    Entry& entry = entries_[static_cast<std::uint32_t>(number) % entries_.size()];
    if (!entry.name || entry.number != number) {
      entry.name.emplace(GeneratedNamePrefix("~I~"), number);
      entry.number = number;
    }
    return *entry.name;
  }

 private:
  struct Entry {
    std::int32_t number = 0;
    std::optional<GeneratedName> name;
  };
  std::array<Entry, 32> entries_{};
};

class CompileContext {
 public:
  // A context reports, prints and upper-cases through the environment given,
  // which outlives it. Its code buffer has codeBufferBytes bytes; 0 stands for
  // an allocation that failed (the pass step then reports the shortage).
  explicit CompileContext(Environment& environment, std::size_t codeBufferBytes = CodeBufferSize);
  CompileContext(const CompileContext&) = delete;
  CompileContext& operator=(const CompileContext&) = delete;

  // Prepares pass 1 (empties the tables and zero-fills the code) or pass 2
  // (keeps tables and variables, rewrites the code from its start).
  void reset(int pass);
  // The pass (1 or 2, set by reset).
  int pass() const { return pass_; }
  // The source line whose texts are compiled: set by the pass loop as it
  // reads; generated texts carry the line of the statement that made them.
  int line() const { return line_; }
  void moveToLine(int line) { line_ = line; }

  // The recorder of the script's model while pass 1 compiles; null unless a
  // model is wanted (and in pass 2). recordModelWith hands it over for the
  // compile (null: none); the caller keeps it alive.
  ModelRecorder* modelRecorder() const { return activeRecorder_; }
  void recordModelWith(ModelRecorder* recorder) {
    recorder_ = recorder;
    activeRecorder_ = recorder != nullptr && pass_ == 1 ? recorder : nullptr;
  }

  // The run's environment.
  Environment& environment() { return environment_; }
  Console& console() { return environment_.console; }
  Diagnostics& diagnostics() { return environment_.diagnostics; }
  const Country& country() const { return environment_.country; }
  // Reports at the current line (see Diagnostics::report).
  void report(int code, std::string_view substitution = {}) {
    environment_.diagnostics.report(line_, code, substitution);
  }
  void reportf(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // The source file, open for the whole compile.
  BufferedFile& source() { return source_; }

  // The compiled code of the pass.
  CodeStream& code() { return code_; }
  const CodeStream& code() const { return code_; }

  // The variable of the name (up to its "(", if any), or null.
  VariableRecord* variableNamed(std::string_view name) { return variables_.variableNamed(name); }
  VariableRecord* variableNamed(const HashedName& name) { return variables_.variableNamed(name); }
  // The hidden string constant that holds text, or null.
  VariableRecord* stringConstantHolding(std::string_view text) { return variables_.findStringConstant(text); }
  // The number the next variable declared gets.
  int nextVariableNumber() const { return variableCount_ + 1; }
  // Declares a variable of typeCode with dimensionCount dimensions of the
  // given bounds under the next number; nameHash is hashText(name).
  // initialValue, when given, is assigned to element 0 of an INTEGER or
  // STRING variable. Reports message 1 ("VARIABLE DECLARATION") when the
  // numbers run out or the values cannot be held. Returns 0 or 1. When
  // memory runs out, throws std::bad_alloc with the work named "VARIABLE
  // DECLARATION".
  [[nodiscard]] int declareVariable(std::string&& name, std::uint64_t nameHash, int typeCode, int dimensionCount,
                                    const std::array<std::int16_t, 3>& bounds, const Value* initialValue);
  // Every variable, for the program writer and for readers of the declarations.
  const VariableTable& variables() const { return variables_; }

  // Defines the label at the current code position and line. false (and
  // nothing defined) when the name is taken. Throws std::bad_alloc.
  [[nodiscard]] bool defineLabel(const HashedName& name, bool generated) {
    return labels_.addIfAbsent(name, static_cast<std::int16_t>(code_.position()), line_, generated);
  }
  const LabelEntry* labelNamed(const HashedName& name) const { return labels_.labelNamed(name); }
  const LabelEntry* labelNamed(std::string_view name) const { return labels_.labelNamed(name); }

  // Records that the word appended next is the target of a jump to the
  // label name, written by the current line's statement (pass 1).
  void recordJump(const HashedName& name, WhenMissing whenMissing) {
    jumpTargets_.record(code_.position(), name, line_, whenMissing);
  }
  // Pass 2 from the jumps of pass 1: whether every jump was recorded (memory
  // did not run out), the targets whose label is missing, and the labels'
  // positions written into the targets.
  bool allJumpsRecorded() const { return jumpTargets_.complete(); }
  bool allJumpTargetsFound() { return jumpTargets_.allFoundIn(labels_); }
  std::vector<MissingTarget> missingJumpTargets() const { return jumpTargets_.missingIn(labels_); }
  void writeJumpTargets() { jumpTargets_.writeInto(code_, labels_); }

  // After the passes: only what the program file needs stays (the labels and
  // jumps go, the variables lose their names).
  void keepOnlyProgram();

  // The open blocks and their labels' numbers.
  BlockState& blocks() { return blocks_; }

  // Room reused from one statement to the next by the routines that nest (a
  // conversion inside another for a subscript or an argument): each use takes
  // the part above the parts in use and gives it back as it found it.
  std::vector<std::int16_t>& operatorRows() { return operatorRows_; }           // the converter's waiting rows
  std::vector<std::size_t>& bracketPartners() { return bracketPartners_; }      // the converter's bracket pairs
  std::vector<std::string_view>& argumentItems() { return argumentItems_; }     // a statement's argument list
  IntegerConstantNames& integerConstantNames() { return integerConstantNames_; }

 private:
  // Tests put a context at a pass without resetting it, and at the last variable number.
  friend struct testing::ContextAccess;

  int pass_ = 1;
  int line_ = NoLineNumber;
  ModelRecorder* activeRecorder_ = nullptr;  // recorder_ in pass 1
  ModelRecorder* recorder_ = nullptr;
  Environment& environment_;
  VariableTable variables_;
  int variableCount_ = 0;  // number of the last variable created
  LabelTable labels_;
  LabelTargets jumpTargets_;  // pass 1's label targets
  BufferedFile source_;
  BlockState blocks_;
  CodeStream code_;
  std::vector<std::int16_t> operatorRows_;
  std::vector<std::size_t> bracketPartners_;
  std::vector<std::string_view> argumentItems_;
  IntegerConstantNames integerConstantNames_;
};

}  // namespace zolc
