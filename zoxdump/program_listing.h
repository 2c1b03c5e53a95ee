// Readable and JSON listings of a decoded program file.
//
// The text listing shows the header and its check, the variable records, and
// the code one statement per line with its code position; jump targets are
// labels L<position> that also stand before the statements they name. The
// problems the checker found are shown beside the part they concern.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "program/program_reader.h"

namespace zolc::zoxdump {

struct ListingOptions {
  bool words = false;  // show each statement's raw code words beside it
};

std::string formatListing(const program::ProgramImage& image, const std::vector<program::ProgramProblem>& problems,
                          const ListingOptions& options = {});

// The version of the JSON listing's layout, its member "formatVersion": it
// goes up when a member is renamed, removed or changes its meaning (added
// members leave it).
inline constexpr int JsonFormatVersion = 1;

// The same content as one JSON object (the raw words always included), ASCII
// only: bytes above 127 are the characters U+0080..U+00FF.
std::string formatJson(const program::ProgramImage& image, const std::vector<program::ProgramProblem>& problems);
// The same, handed to out piece by piece as it is made, never held whole.
void writeJson(const program::ProgramImage& image, const std::vector<program::ProgramProblem>& problems,
               const std::function<void(std::string_view)>& out);

// An expression or variable reference in infix form with the parentheses it
// needs. Scalar references to variables with a non-default INTEGER or STRING
// initial value (the literals) show that value, except where the reference is
// the variable a statement sets (reference = true).
std::string renderExpression(const program::ProgramImage& image, int node, bool reference = false);

// One statement as the listing shows it, without position and words.
std::string renderStatement(const program::ProgramImage& image, const program::Statement& statement);

}  // namespace zolc::zoxdump
