// CompileContext: everything one compilation of one source needs.
//
// The driver creates one per compile; the source passes reset it before each
// pass; every compile routine receives it and uses its members directly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/code_stream.h"
#include "context/label_table.h"
#include "context/label_targets.h"
#include "context/stacks.h"
#include "context/variable_table.h"
#include "files/buffered_file.h"

namespace zolc {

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
// number those labels in the same order in both passes.
struct BlockState {
  ValueStack<BlockEntry> blockStack;
  ValueStack<std::int16_t> destStack;  // ~DEST~d~ of every open IF branch
  int destCounter = 0;
  ValueStack<std::int16_t> endStack;  // ~END~m~ of every open IF
  int endCounter = 0;
  ValueStack<std::int16_t> loopStack;  // ~LOOP~k~ of every open WHILE
  int loopCounter = 0;
  OwningStack<std::string> forIncrementStack;  // step statement of every open FOR
  int autoLabelCounter = 0;                    // the last ~LABEL~n~ defined (pass 1)
  int conditionLabelCounter = 0;               // the ~LABEL~n~ of the latest outermost condition
  // Conditional calls in progress (nested single-line IF/WHILE on one line).
  int conditionDepth = 0;

  // Starts a pass: no block open, every counter at 0. The FOR steps stay
  // (after a clean pass none is left).
  void restart();
};

class CompileContext {
 public:
  // A context reports, prints and upper-cases through the environment given,
  // which outlives it.
  explicit CompileContext(Environment& environment);
  ~CompileContext();
  CompileContext(const CompileContext&) = delete;
  CompileContext& operator=(const CompileContext&) = delete;

  // Prepares pass 1 (empties the tables and zero-fills the code) or pass 2
  // (keeps tables and variables, rewrites the code from its start).
  void reset(int pass);

  // Where the compile stands, for every routine to read: the pass (1 or 2,
  // set by reset) and the source line whose texts are compiled (set by the
  // pass loop; generated texts carry the line of the statement that made them).
  int pass = 1;
  int line = NoLineNumber;

  Environment& environment;
  // Reports at the current line (see Diagnostics::report).
  void report(int code, std::string_view substitution = {}) {
    environment.diagnostics.report(line, code, substitution);
  }
  void reportf(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  Diagnostics& diagnostics() { return environment.diagnostics; }
  const Country& country() const { return environment.country; }

  VariableTable variables;
  LabelTable labels;
  LabelTargets labelTargets;  // pass 1's label targets
  BufferedFile source;
  int variableCount = 0;  // number of the last variable created

  // The expression converter's waiting operator rows, top last. A conversion
  // started inside another one (a subscript, an argument) works above the
  // rows of its caller and leaves them as they were.
  std::vector<std::int16_t> operatorStack;

  // Work stacks of the constant-expression evaluator.
  OwningStack<std::int32_t> constValueStack;
  OwningStack<char> constOperatorStack;

  BlockState blocks;
  CodeStream code;
};

}  // namespace zolc
