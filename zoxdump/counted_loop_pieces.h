// The pieces of a FOR line, found from the words its generated texts gave.
//
// FOR v = a TO b STEP s compiles three texts built from its pieces:
//   LET v=a        the loop test (((s<0)&(v>=b))|((s>=0)&(v<=b)))        LET v=v+s (at NEXT)
// The limit and the step are texts, not expressions: 3))|((1 is a limit that
// closes the test's group and opens another, and 1<!I or A!B are steps that
// read differently in each of the texts. So the pieces are found by reading
// the generated texts as the expression converter reads them: a search over
// the tokens of the step (against the increment's words) and of the limit
// (against the loop test's words) that stays on the words at every token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program/program_reader.h"
#include "zoxdump/expression_printer.h"

namespace zolc::zoxdump {

// The words of a FOR line: its start assignment at statement `first`, the
// loop test after it and the increment its NEXT writes.
struct CountedLoopParts {
  int variable = -1;   // node of the loop variable (the start assignment's target)
  int start = -1;      // node of the start value
  int test = -1;       // node of the loop test's condition, with the block's final "!"
  int increment = -1;  // node of the increment's value (v+s)
  int zero = 0;        // number of the variable the loop test compares the step with
};

// The FOR words of a start assignment at statement `first` followed by a
// loop test, with the increment at statement `increment`; nullopt when the
// words do not have that shape.
std::optional<CountedLoopParts> countedLoopParts(const program::ProgramImage& image, std::size_t first,
                                                 std::size_t increment);

struct CountedLoopTexts {
  std::string variable;
  std::string start;
  std::string limit;
  std::string step;
  bool stepWritten = true;  // false: the step is the literal 1 the FOR line may leave out
};

// A token of a piece: an operand's node, or an operator or parenthesis row.
struct PieceToken {
  int node = -1;
  int row = -1;
};

struct CountedLoopReading {
  std::vector<PieceToken> step;
  std::vector<PieceToken> limit;
};

// The readings found, by the node of the FOR's loop test (nullopt: none):
// each FOR is searched once, whatever names its texts are written with.
using CountedLoopReadings = std::map<int, std::optional<CountedLoopReading>>;

// Texts for the pieces whose generated texts give the very words, or nullopt
// when the search finds none (within its budget).
std::optional<CountedLoopTexts> countedLoopTexts(const program::ProgramImage& image,
                                                 const CountedLoopParts& parts,
                                                 const OperandTexts& operands,
                                                 const PrintStyle& style,
                                                 CountedLoopReadings& readings);

}  // namespace zolc::zoxdump
