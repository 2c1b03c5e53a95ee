// What pass 1 leaves for pass 2.
//
// Pass 2 resolves the label targets that pass 1 wrote as 0; every other word
// comes out of it as pass 1 wrote it. So when every label pass 1 jumps to
// exists (LabelTargets::allFoundIn), pass 2 compiles no line: it keeps pass
// 1's code, moves the code position to where pass 1 ended and writes the
// labels' positions into the targets. It still reads every line, for the line
// numbers, the spinner and the check that it reads the same bytes. A missing
// label makes pass 2 compile every line, for its messages.
#pragma once

namespace zolc {

struct PassTwoPlan {
  bool recorded = false;  // pass 1 ran and set endPosition
  int endPosition = 0;    // where pass 1 put the END word
};

}  // namespace zolc
