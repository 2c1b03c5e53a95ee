// Recovering the source lines of a decoded program: which statements make up
// one line, and which lines are the block statements the compiler rewrote
// into jumps.
//
// A line is zero or more single-line conditions (IF (c) or WHILE (c), each a
// conditional jump to the end of the line; a WHILE adds a jump back to its
// test after the rest) followed by one core: a plain statement, nothing, or a
// block statement in the shape the compiler gives it:
//
//   IF (c) THEN       11 c ! target(next line)  7 target(DEST)
//   ELSEIF (c) THEN   7 target(END)  then the words of IF (c) THEN, DEST here
//   ELSE              7 target(END), DEST after it
//   ENDIF             nothing; the last DEST and END here
//   WHILE (c) DO      11 c ! target(next line)  7 target(ENDLOOP), LOOP at its 11
//   ENDWHILE          7 target(LOOP), ENDLOOP after it
//   FOR v=a TO b ...  LET v=a, then the WHILE of the loop test
//   NEXT              LET v=v+s, then the words of ENDWHILE
//
// The lines are found left to right while a model of the compiler's block
// stack checks every generated jump against the place its label would take.
// Any jump that no block explains is a GOTO or GOSUB to a label of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "program/program_reader.h"

namespace zolc::zoxdump {

enum class LineKind {
  Plain,      // one statement
  Empty,      // nothing (only after a condition)
  IfOpen,
  ElseIf,
  Else,
  EndIf,
  WhileOpen,
  EndWhile,
  ForOpen,
  Next,
};

struct LinePrefix {
  std::size_t statement = 0;  // its conditional jump
  bool loop = false;          // WHILE (c): a jump back to it ends the line
};

struct StructuredLine {
  LineKind kind = LineKind::Plain;
  std::vector<LinePrefix> prefixes;
  std::size_t first = 0;      // first statement of the line
  std::size_t core = 0;       // first statement of the core
  std::size_t end = 0;        // one past the line's last statement
  int depth = 0;              // open blocks around the line
  std::optional<std::size_t> construct;  // opener of the innermost block the line belongs to
  std::size_t increment = 0;  // ForOpen: the statement of the increment its NEXT writes
};

struct RecoveryChoices {
  std::set<std::size_t> flatOpeners;  // statements read as IF (c) GOTO, not as a block
  std::set<std::size_t> flatLoops;    // FOR starts read as LET and WHILE
};

struct RecoveredStructure {
  std::vector<StructuredLine> lines;
  // Jump targets that need a label of their own, by position.
  std::set<int> labelTargets;
  bool complete = false;
  std::optional<std::size_t> failedConstruct; // opener to read flat on the next try
  std::string failure;
  // Where recovery stopped: the lines above cover the code before it.
  std::optional<int> stoppedAt;
};

RecoveredStructure recoverStructure(const program::ProgramImage& image, const RecoveryChoices& choices);

// The statement index that begins at a code position, or nullopt.
std::optional<std::size_t> statementAt(const program::ProgramImage& image, int position);

}  // namespace zolc::zoxdump
