// Writing the recovered lines of a program as source text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program/program_reader.h"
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
};

WrittenSource writeSource(const program::ProgramImage& image, const RecoveredStructure& structure,
                          const VariableNaming& naming);

}  // namespace zolc::zoxdump
