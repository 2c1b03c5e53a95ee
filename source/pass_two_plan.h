// What pass 1 leaves for pass 2: the lines pass 2 compiles again.
//
// Only statements with label targets or block state (jumps, IF, WHILE, FOR
// and their ends) come out of pass 2 differently from pass 1; the code of
// every other line stays in the code buffer as pass 1 wrote it, and pass 2
// moves the code position over it. When every label pass 1 jumps to exists,
// pass 2 compiles no line at all and writes the label targets that pass 1
// recorded (see LabelTargets). Pass 2 still reads every line, for the line
// numbers, the spinner and the check that it reads the same bytes.
#pragma once

#include <cstddef>
#include <vector>

namespace zolc {

struct PassTwoLine {
  std::size_t line;  // the number of the line in reading order, from 1
  int codePosition;  // where the line's code begins
};

struct PassTwoPlan {
  std::vector<PassTwoLine> lines;  // in source order
  int endPosition = 0;             // where the END word goes
  bool complete = true;            // false: pass 2 compiles every line
};

}  // namespace zolc
