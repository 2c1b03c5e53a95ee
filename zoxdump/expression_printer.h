// Source text for a decoded expression: infix text that the expression
// converter turns back into the very same code words.
//
// The converter reads left to right with an operator stack: a two-operand
// operator first pops every waiting operator that binds at least as tightly
// (so equal operators group from the left), a one-operand operator is pushed
// without popping and then holds back everything that binds more tightly
// than it. The printer writes the decoded tree with just the parentheses that
// this reading needs, and also writes the forms the converter makes of
// unusual text: an expression that leaves several values (A!B, (A)(B)) and a
// function given surplus arguments (DATE(1), whose 1 stands before DATE).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program/program_reader.h"

namespace zolc::zoxdump {

// How each variable number is written in the source: a name or a literal.
struct OperandTexts {
  std::vector<std::string> byNumber;  // index: variable number; empty: not written
  std::vector<bool> isLiteral;        // a literal is never a statement's variable argument

  const std::string* text(int number) const;
  bool literal(int number) const;
};

struct PrintStyle {
  bool spaced = true;  // blanks around two-operand operators and after commas
};

// Other texts for some literals in one expression, by variable number: a
// predefined constant of the same value (TRUE for 1), which gives the same words.
using LiteralSpellings = std::map<int, std::string>;

// The expression rooted at node, or nullopt when no text gives its words.
// withoutFinalNot: leave out the "!" that a block IF or WHILE adds to its
// condition (the node's last operation must be that "!").
std::optional<std::string> printExpression(const program::ProgramImage& image, int node,
                                           const OperandTexts& operands, const PrintStyle& style,
                                           bool withoutFinalNot = false,
                                           const LiteralSpellings* spellings = nullptr);

// A statement's variable argument: a name (never a literal) with its subscripts.
std::optional<std::string> printReference(const program::ProgramImage& image, int node,
                                          const OperandTexts& operands, const PrintStyle& style);

// True when the expression's last operation is a "!" that can be left out
// (see withoutFinalNot).
bool endsWithNot(const program::ProgramImage& image, int node);

// The shortest written form of an operator opcode (ties: one without "=", else
// the first in the table).
std::string operatorSpelling(int row);

}  // namespace zolc::zoxdump
