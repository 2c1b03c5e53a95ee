// What pass 1 leaves for pass 2.
//
// Pass 2 resolves the label targets that pass 1 wrote as 0; every other word
// comes out of it as pass 1 wrote it, and the only message it can give is
// "Label not found". So pass 2 compiles no line: it keeps pass 1's code,
// moves the code position to where pass 1 ended, writes the labels'
// positions into the targets and reports each target whose label is missing
// at the line of its jump. It still reads every line, for the line numbers,
// the spinner and the check that it reads the same bytes.
//
// One case is not derived: a missing label at a target whose statement then
// stops before it changes the open blocks (LabelTargets' WhenMissing::
// BlocksChange) makes the later block statements number and find their
// labels otherwise than in pass 1, so pass 2 compiles every line for its
// messages. Only sources whose blocks a single-line WHILE has cut across
// (WHILE (A) IF (B) THEN, then ENDWHILE and ELSE) get there, and they fail.
#pragma once

namespace zolc {

struct PassTwoPlan {
  bool recorded = false;  // pass 1 ran and set endPosition
  int endPosition = 0;    // where pass 1 put the END word
};

}  // namespace zolc
