// Writing the recovered lines of a program as source text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program/program_reader.h"
#include "zoxdump/counted_loop_pieces.h"
#include "zoxdump/source_structure.h"
#include "zoxdump/variable_naming.h"

namespace zolc::zoxdump {

struct WrittenSource {
  std::string text;  // lines ended by CR LF
  // For each written line (0-based): the recovered line it shows, or nullopt
  // for declarations and labels.
  std::vector<std::optional<std::size_t>> recoveredLine;
  bool complete = false;  // every statement could be written
  std::string failure;
  std::optional<std::size_t> failedLine;  // recovered line that could not be written
  bool tooLong = false;                   // because it needs more than a line's characters
};

// readings: the FOR pieces found by earlier writes of the same program, kept
// for the next (see counted_loop_pieces.h).
WrittenSource writeSource(const program::ProgramImage& image, const RecoveredStructure& structure,
                          const VariableNaming& naming, CountedLoopReadings& readings);

}  // namespace zolc::zoxdump
